#include "library/core/CTimeStamp.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/Seam.h"

namespace Vantu {

namespace {

int32_t ToStamp(std::time_t t) {
  // 32-bit seconds cannot hold times past January 2038 (or before 1901):
  // report them as invalid rather than as a wrapped, wrong date.
  if (t < 0 || t > INT32_MAX) return CTimeStamp::kInvalid;
  return static_cast<int32_t>(t);
}

// Rewrites every "%c" of format into the fixed short form M/d/yy H:mm:ss,
// leaving every other conversion ("%%" included) for strftime. The C
// run-times disagree on "%c", and the log's first line must not.
CString ExpandShortDateTime(const char* format, const std::tm& t) {
  CString shortForm;
  shortForm.Format("%d/%d/%02d %d:%02d:%02d", t.tm_mon + 1, t.tm_mday, ((t.tm_year % 100) + 100) % 100, t.tm_hour,
                   t.tm_min, t.tm_sec);
  CString result;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 'c') {
      result.Append(shortForm.GetText());
      ++p;
    } else if (p[0] == '%' && p[1] != '\0') {
      result.Append(p, 2);
      ++p;
    } else {
      result.Append(p, 1);
    }
  }
  return result;
}

}  // namespace

CTimeStamp::CTimeStamp() : when(ToStamp(Platform::Runtime().time(nullptr))) {}

CTimeStamp::CTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    : when(kInvalid) {
  // The broken-down time counts years from 1900 and months from 0; a year or
  // month whose shifted value an int cannot hold names no representable time.
  if (year < INT32_MIN + 1900 || month == INT32_MIN) return;
  std::tm parts{};
  parts.tm_sec = second;
  parts.tm_min = minute;
  parts.tm_hour = hour;
  parts.tm_mday = day;
  parts.tm_mon = month - 1;
  parts.tm_year = year - 1900;
  parts.tm_isdst = -1;
  when = ToStamp(Platform::Runtime().mktime(&parts));
}

bool CTimeStamp::ToLocalTime(std::tm& out) const {
  if (when < 0) return false;
  const std::time_t t = when;
  const std::tm* local = Platform::Runtime().localtime(&t);
  if (local == nullptr) return false;
  out = *local;
  return true;
}

bool CTimeStamp::FormatTime(const char* format, char* buffer, size_t size) const {
  if (format == nullptr || buffer == nullptr || size == 0) return false;
  std::tm local{};
  if (!ToLocalTime(local)) return false;
  const CString expanded = ExpandShortDateTime(format, local);
  return std::strftime(buffer, size, expanded.GetText(), &local) != 0;
}

bool CTimeStamp::FormatTime(const char* format, CString& destination) const {
  if (format == nullptr) return false;
  const size_t formatLength = std::strlen(format);
  if (formatLength > static_cast<size_t>(CString::kMaxCapacity - 100)) return false;
  const int32_t size = static_cast<int32_t>(formatLength) + 100;
  CStringBufferGuard guard(destination, size);
  return guard.Get() != nullptr && FormatTime(format, guard.Get(), static_cast<size_t>(size));
}

}  // namespace Vantu
