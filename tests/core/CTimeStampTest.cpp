/*
 * Checks CTimeStamp: building a time from calendar parts or seconds, reading it back as local
 * time, and formatting it with strftime patterns in which %c has a short month/day/two-digit-year
 * form of its own. Every failure must return false and leave its output as it was. Failures
 * covered are invalid seconds, out-of-range parts, empty or oversized results, null arguments, and
 * a clock, zone or mktime that fails. The platform seam lets a test replace time, localtime and
 * mktime for the length of one scope.
 */
#include "library/core/CTimeStamp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Seam.h"

using Vantu::CString;
using Vantu::CTimeStamp;
using Vantu::Platform::ScopedCall;

namespace {

TEST(CTimeStampTest, FormatsTheLogAndRegistryPatterns) {
  const CTimeStamp stamp(2003, 8, 1, 14, 5, 9);
  ASSERT_TRUE(stamp.IsValid());
  CString text;
  EXPECT_TRUE(stamp.FormatTime("%Y%m%d", text));
  EXPECT_STREQ("20030801", text.GetText());
  EXPECT_TRUE(stamp.FormatTime("%c", text));
  // Here %c gives month and day without leading zeros, a two-digit year and a 24-hour clock.
  EXPECT_STREQ("8/1/03 14:05:09", text.GetText());
}

TEST(CTimeStampTest, ShortDateTimeTable) {
  const struct {
    int y, mo, d, h, mi, s;
    const char* format;
    const char* expected;
  } rows[] = {
      {2003, 8, 1, 14, 5, 9, "%c", "8/1/03 14:05:09"},
      {1999, 12, 31, 23, 59, 58, "%c", "12/31/99 23:59:58"},
      {2000, 1, 2, 0, 0, 0, "%c", "1/2/00 0:00:00"},
      {2010, 10, 10, 9, 8, 7, "[%c] %c", "[10/10/10 9:08:07] 10/10/10 9:08:07"},
      {2003, 8, 1, 14, 5, 9, "%%c", "%c"},
      {2003, 8, 1, 14, 5, 9, "%%%c", "%8/1/03 14:05:09"},
      {2003, 8, 1, 14, 5, 9, "%H:%M %Y", "14:05 2003"},
  };
  // The rows show several rules: %c puts no leading zero on month, day or hour (midnight is
  // 0:00:00) but pads minutes and seconds, every %c in a pattern is expanded, and %% stays a
  // literal percent even before a c. Other directives behave as in strftime.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.format << " for " << row.y);
    CString text;
    EXPECT_TRUE(CTimeStamp(row.y, row.mo, row.d, row.h, row.mi, row.s).FormatTime(row.format, text));
    EXPECT_STREQ(row.expected, text.GetText());
  }
}

TEST(CTimeStampTest, SecondsRoundTripThroughLocalTime) {
  const CTimeStamp stamp(2003, 8, 1, 14, 5, 9);
  std::tm local{};
  // The seconds of a stamp built from parts go into a second stamp, so the parts constructor and
  // the seconds constructor are checked together.
  ASSERT_TRUE(CTimeStamp(stamp.GetSeconds()).ToLocalTime(local));
  // tm_year counts from 1900 and tm_mon from zero, so 103 and 7 are 2003 and August.
  EXPECT_EQ(103, local.tm_year);
  EXPECT_EQ(7, local.tm_mon);
  EXPECT_EQ(1, local.tm_mday);
  EXPECT_EQ(14, local.tm_hour);
  EXPECT_EQ(5, local.tm_min);
  EXPECT_EQ(9, local.tm_sec);
}

TEST(CTimeStampTest, InvalidTimesFailAndLeaveOutputsAlone) {
  const CTimeStamp invalid(-1);
  EXPECT_FALSE(invalid.IsValid());

  std::tm sentinel{};
  sentinel.tm_year = 77;
  // The sentinel year shows that ToLocalTime writes nothing when it fails.
  EXPECT_FALSE(invalid.ToLocalTime(sentinel));
  EXPECT_EQ(77, sentinel.tm_year);
  // Other negative second counts are refused as well, not only -1.
  EXPECT_FALSE(CTimeStamp(-5000).ToLocalTime(sentinel));

  char buffer[32];
  std::memset(buffer, 'S', sizeof buffer);
  EXPECT_FALSE(invalid.FormatTime("%Y", buffer, sizeof buffer));
  EXPECT_EQ('S', buffer[0]);

  CString old("old");
  EXPECT_FALSE(invalid.FormatTime("%c", old));
  EXPECT_STREQ("old", old.GetText());
  // A failed format must also release any buffer lock it took on the string.
  EXPECT_FALSE(old.IsBufferLocked());

  // Years that 32-bit seconds cannot hold are invalid, not wrapped.
  EXPECT_FALSE(CTimeStamp(2040, 1, 1, 0, 0, 0).IsValid());
  // Parts at the ends of their range name no time either.
  const struct {
    // Each row sets one part (two in the last row) to an int32_t limit while the rest form a real
    // date, so only the extreme part can make the time invalid.
    int32_t year, month, day, hour, minute, second;
  } extremes[] = {
      {INT32_MIN, 1, 1, 0, 0, 0},          {INT32_MAX, 1, 1, 0, 0, 0},          {2003, INT32_MIN, 1, 0, 0, 0},
      {2003, INT32_MAX, 1, 0, 0, 0},       {2003, 1, INT32_MAX, 0, 0, 0},       {2003, 1, 1, INT32_MIN, 0, 0},
      {2003, 1, 1, 0, INT32_MAX, INT32_MAX},
  };
  for (const auto& t : extremes) {
    SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
                                    << ":" << t.second);
    EXPECT_FALSE(CTimeStamp(t.year, t.month, t.day, t.hour, t.minute, t.second).IsValid());
  }
}

TEST(CTimeStampTest, EmptyOrOversizedResultsFail) {
  const CTimeStamp stamp(2003, 8, 1, 14, 5, 9);
  CString empty;
  // An empty pattern gives empty text, which counts as a failure; the string stays empty.
  EXPECT_FALSE(stamp.FormatTime("", empty));
  EXPECT_STREQ("", empty.GetText());

  char tiny[4];
  // "20030801" plus its terminator needs nine chars, so four must fail rather than truncate.
  EXPECT_FALSE(stamp.FormatTime("%Y%m%d", tiny, sizeof tiny));

  // Null or empty places to write into are refused before strftime sees them.
  char buffer[16] = "sentinel";
  EXPECT_FALSE(stamp.FormatTime(nullptr, buffer, sizeof buffer));
  EXPECT_FALSE(stamp.FormatTime("%Y", buffer, 0));
  EXPECT_STREQ("sentinel", buffer);
  EXPECT_FALSE(stamp.FormatTime("%Y", nullptr, 16));
  CString kept("kept");
  EXPECT_FALSE(stamp.FormatTime(nullptr, kept));
  EXPECT_STREQ("kept", kept.GetText());
}

TEST(CTimeStampTest, ClockAndZoneComeThroughTheSeam) {
  auto& runtime = Vantu::Platform::Runtime();
  {
    // The unary plus turns the captureless lambda into a plain function pointer for the seam slot.
    ScopedCall clock(runtime.time, +[](std::time_t* out) -> std::time_t {
      if (out != nullptr) *out = 1059746709;
      return 1059746709;
    });
    EXPECT_EQ(1059746709, CTimeStamp().GetSeconds());
  }
  {
    // With localtime returning null, both ToLocalTime and FormatTime must fail, which shows that
    // FormatTime goes through local time.
    ScopedCall noZone(runtime.localtime, +[](const std::time_t*) -> std::tm* { return nullptr; });
    std::tm out{};
    out.tm_mday = 17;
    EXPECT_FALSE(CTimeStamp(1059746709).ToLocalTime(out));
    EXPECT_EQ(17, out.tm_mday) << "a failed conversion leaves the output alone";
    CString keep("keep");
    EXPECT_FALSE(CTimeStamp(1059746709).FormatTime("%c", keep));
    EXPECT_STREQ("keep", keep.GetText());
  }
  {
    ScopedCall unrepresentable(runtime.mktime, +[](std::tm*) -> std::time_t { return -1; });
    // With mktime returning -1, the parts constructor stores kInvalid.
    EXPECT_EQ(CTimeStamp::kInvalid, CTimeStamp(2003, 8, 1, 14, 5, 9).GetSeconds());
  }
  // Each override ended with its scope.
  EXPECT_TRUE(CTimeStamp(2003, 8, 1, 14, 5, 9).IsValid());
}

}  // namespace
