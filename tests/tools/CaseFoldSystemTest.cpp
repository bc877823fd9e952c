// The tool's folding against the running Windows' own comparison
// (CompareStringOrdinal with case ignored): every pair of units the system
// takes for one name, the tool takes for one too, so no clash the file
// system would see goes unseen. The tool may fold more (Unicode's simple
// upper case maps "ς", "ǅ", "ı", "ſ" and "µ", where Wine's comparison does
// not); that only refuses archives no one writes. Windows build only.
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "tools/unzip/CaseFold.h"

namespace {

TEST(CaseFoldSystemTest, WhatTheSystemTakesForOneTheToolDoesToo) {
  int checked = 0;
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    wchar_t a = static_cast<wchar_t>(unit);
    wchar_t upper = a;
    CharUpperBuffW(&upper, 1);
    if (upper == a || CompareStringOrdinal(&a, 1, &upper, 1, TRUE) != CSTR_EQUAL) continue;
    ++checked;
    ASSERT_EQ(Unzip::UpperCaseUnit(static_cast<char16_t>(a)), Unzip::UpperCaseUnit(static_cast<char16_t>(upper)))
        << std::hex << unit << " and " << static_cast<unsigned>(upper);
  }
  EXPECT_GT(checked, 900) << "the system folds the Latin, Greek and Cyrillic letters at least";
}

}  // namespace
