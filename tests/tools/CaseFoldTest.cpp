// Names compared as Windows compares them without regard to case.
#include "tools/unzip/CaseFold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CaseFoldTest, NamesThatWindowsTakesForOne) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } rows[] = {
      {"novra", "NOVRA", true},
      {"\xC3\x89", "\xC3\xA9", true},                      // É é
      {"\xCE\xA3", "\xCF\x83", true},                      // Σ σ
      {"\xCE\xA3", "\xCF\x82", true},                      // Σ ς
      {"\xCF\x83", "\xCF\x82", true},                      // σ ς
      {"\xC7\x84", "\xC7\x85", true},                      // Ǆ ǅ
      {"\xC7\x84", "\xC7\x86", true},                      // Ǆ ǆ
      {"\xC4\xB1", "I", true},                             // ı I
      {"\xC4\xB0", "i", false},                            // İ i
      {"\xC4\xB0", "I", false},                            // İ I
      {"\xC3\x9F", "SS", false},                           // ß is one letter, not two
      {"\xE1\xBE\xB3", "\xE1\xBE\xBC", true},              // ᾳ ᾼ (its simple upper case)
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},     // 𐐨 𐐀: beyond the first plane, itself only
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8", true},
      {"a\\b", "A\\B", true},
      {"a\\b", "a/b", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << " / " << row.b);
    EXPECT_EQ(row.same, Unzip::FoldedName(row.a) == Unzip::FoldedName(row.b));
  }
}

TEST(CaseFoldTest, EveryUnitMapsWithinItsRun) {
  // The table's edges: the first and last of a run, a unit between two
  // alternating ones, and units no run holds.
  EXPECT_EQ(u'A', Unzip::UpperCaseUnit(u'a'));
  EXPECT_EQ(u'Z', Unzip::UpperCaseUnit(u'z'));
  EXPECT_EQ(u'`', Unzip::UpperCaseUnit(u'`'));
  EXPECT_EQ(u'{', Unzip::UpperCaseUnit(u'{'));
  EXPECT_EQ(u'\u0100', Unzip::UpperCaseUnit(u'\u0101'));
  EXPECT_EQ(u'\u0100', Unzip::UpperCaseUnit(u'\u0100'));
  EXPECT_EQ(u'\u039C', Unzip::UpperCaseUnit(u'\u00B5'));  // µ
  EXPECT_EQ(u'\u0000', Unzip::UpperCaseUnit(u'\u0000'));
  EXPECT_EQ(u'\uFF21', Unzip::UpperCaseUnit(u'\uFF41'));  // full-width a
  EXPECT_EQ(u'\uFFFF', Unzip::UpperCaseUnit(u'\uFFFF'));
  EXPECT_EQ(char16_t{0xD801}, Unzip::UpperCaseUnit(char16_t{0xD801})) << "a surrogate is itself";
  // Upper case is upper case already: mapping twice changes nothing.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const char16_t upper = Unzip::UpperCaseUnit(static_cast<char16_t>(unit));
    ASSERT_EQ(upper, Unzip::UpperCaseUnit(upper)) << std::hex << static_cast<unsigned>(unit);
  }
}

}  // namespace
