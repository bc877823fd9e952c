/*
 * Builds CTimeStamp values from Win32 times: a UTC FILETIME is turned into local time, split into
 * SYSTEMTIME fields, and passed to the field-wise constructor.
 */
#include "library/core/CTimeStamp.h"
#include "platform/Seam.h"

namespace Vantu {

CTimeStamp::CTimeStamp(const SYSTEMTIME& local)
    : CTimeStamp(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond) {}

CTimeStamp::CTimeStamp(const FILETIME& utc) : when(kInvalid) {
  FILETIME localFile;
  SYSTEMTIME localSystem;
  // If either conversion fails, the early return leaves when at kInvalid.
  if (!Platform::Win32().FileTimeToLocalFileTime(&utc, &localFile)) return;
  if (!Platform::Win32().FileTimeToSystemTime(&localFile, &localSystem)) return;
  when = CTimeStamp(localSystem).when;
}

CTimeStamp CTimeStamp::FileTimeToTime(const FILETIME& utc) { return CTimeStamp(utc); }

}  // namespace Vantu
