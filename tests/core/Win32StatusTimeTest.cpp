// Time stamps from the Win32 time records.
#include <gtest/gtest.h>

#include "library/core/CTimeStamp.h"
#include "tests/support/Win32Fakes.h"

using Vantu::CString;
using Vantu::CTimeStamp;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;

namespace {

// A stamp built from a SYSTEMTIME must have the same seconds as one built from the same parts, so
// weekday and milliseconds play no part.
TEST(Win32TimeStampTest, FromSystemTimeIgnoresWeekdayAndMilliseconds) {
  SYSTEMTIME local{};
  local.wYear = 2003;
  local.wMonth = 8;
  local.wDay = 1;
  local.wHour = 14;
  local.wMinute = 5;
  local.wSecond = 9;
  local.wDayOfWeek = 6;  // wrong on purpose: 1 August 2003 was a Friday
  local.wMilliseconds = 999;
  const CTimeStamp stamp(local);
  EXPECT_EQ(CTimeStamp(2003, 8, 1, 14, 5, 9).GetSeconds(), stamp.GetSeconds());
  CString text;
  EXPECT_TRUE(stamp.FormatTime("%c", text));
  EXPECT_STREQ("8/1/03 14:05:09", text.GetText());
}

TEST(Win32TimeStampTest, FromFileTimeMatchesTheSameMomentInSeconds) {
  // 2003-08-01 14:05:09 UTC is 1059746709 seconds after 1970.
  const ULONGLONG ticks = (1059746709ULL + 11644473600ULL) * 10000000ULL;
  FILETIME utc;
  // The 64-bit tick count is split into its low and high 32-bit halves.
  utc.dwLowDateTime = static_cast<DWORD>(ticks);
  utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  EXPECT_EQ(1059746709, CTimeStamp::FileTimeToTime(utc).GetSeconds());
}

TEST(Win32TimeStampTest, RejectedFileTimeIsInvalid) {
  FILETIME utc{0, 0x80000000u};  // beyond what Windows converts
  const CTimeStamp rejected(utc);
  EXPECT_EQ(CTimeStamp::kInvalid, rejected.GetSeconds());
  CString text("old");
  EXPECT_FALSE(rejected.FormatTime("%c", text));
  EXPECT_STREQ("old", text.GetText());

  // The same through the seam, for each of the two conversions.
  FILETIME fine{0x2AC18000u, 0x01C357D8u};
  {
    // Failing either Win32 conversion gives kInvalid; FileTimeToLocalFileTime is called exactly
    // once.
    FailCall<&Win32Calls::FileTimeToLocalFileTime> fail(FALSE, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CTimeStamp::kInvalid, CTimeStamp(fine).GetSeconds());
    EXPECT_EQ(1, fail.Calls());
  }
  {
    FailCall<&Win32Calls::FileTimeToSystemTime> fail(FALSE, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CTimeStamp::kInvalid, CTimeStamp(fine).GetSeconds());
  }
  // Once the fakes have ended with their scopes, the same FILETIME converts again.
  EXPECT_TRUE(CTimeStamp(fine).IsValid());
}

}  // namespace
