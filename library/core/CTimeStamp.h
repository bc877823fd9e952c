// CTimeStamp: a calendar time as seconds since 1970-01-01 00:00:00 UTC, held
// in 32 bits; -1 means "no valid time". Built from the clock, from local-time
// parts, or (Windows build) from SYSTEMTIME and FILETIME records, and turned
// into text with strftime patterns in the "C" locale.
//
//   CTimeStamp(2003, 8, 1, 14, 5, 9).FormatTime("%Y%m%d", s)  => "20030801"
//   CTimeStamp(2003, 8, 1, 14, 5, 9).FormatTime("%c", s)      => "8/1/03 14:05:09"
//
// "%c" always gives M/d/yy H:mm:ss, whatever the C run-time's own "%c" does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "library/core/CString.h"

struct _SYSTEMTIME;
struct _FILETIME;

namespace Vantu {

class CTimeStamp {
 public:
  static constexpr int32_t kInvalid = -1;

  // The current time.
  CTimeStamp();
  explicit CTimeStamp(int32_t seconds) : when(seconds) {}
  // Local-time parts; month 1..12. Daylight saving time is decided by the
  // C run-time. A time that 32-bit seconds cannot hold gives kInvalid.
  CTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
  // Windows build only: a local-time SYSTEMTIME (day of week and
  // milliseconds are ignored), and a UTC FILETIME (kInvalid when the
  // conversion to local time fails).
  explicit CTimeStamp(const _SYSTEMTIME& local);
  explicit CTimeStamp(const _FILETIME& utc);
  static CTimeStamp FileTimeToTime(const _FILETIME& utc);

  int32_t GetSeconds() const { return when; }
  bool IsValid() const { return when >= 0; }

  // Local time of the stamp; false (out untouched) for a negative stamp or
  // when the C run-time cannot convert it.
  bool ToLocalTime(std::tm& out) const;

  // strftime of the local time into buffer. False, with the buffer untouched,
  // when the time cannot be converted or format or buffer is null or size 0;
  // false also when the result is empty or does not fit.
  bool FormatTime(const char* format, char* buffer, size_t size) const;
  // The same into a string, in a buffer of the format's length plus 100
  // bytes. On a conversion failure the destination keeps its text.
  bool FormatTime(const char* format, CString& destination) const;

 private:
  int32_t when;
};

}  // namespace Vantu
