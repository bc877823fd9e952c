/*
 * Checks CWideString's conversion from multibyte text. An empty source holds the shared empty
 * buffer and allocates nothing, capacity grows in the steps shown, and reassigning reuses the
 * block while it fits. A failed MultiByteToWideChar leaves the text empty.
 */
#include "library/core/CWideString.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Win32Fakes.h"

using Vantu::CWideString;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;

namespace {

TEST(CWideStringTest, EmptyTextAllocatesNothing) {
  CWideString s("");
  EXPECT_TRUE(s.HoldsSharedEmpty());
  EXPECT_EQ(0, s.GetLength());
  EXPECT_EQ(0, s.GetCapacity());
  EXPECT_EQ(0, s.GetBuffer()[0]);
}

TEST(CWideStringTest, ConvertsFromTheAnsiCodePage) {
  CWideString s("abc");
  ASSERT_EQ(3, s.GetLength());
  EXPECT_EQ(0x61, s.GetBuffer()[0]);
  EXPECT_EQ(0x62, s.GetBuffer()[1]);
  EXPECT_EQ(0x63, s.GetBuffer()[2]);
  EXPECT_EQ(0, s.GetBuffer()[3]);
  // Every capacity seen here is a multiple of 100: 3 units get 100, while 150 units and a reserve
  // of 101 both get 200.
  EXPECT_EQ(100, s.GetCapacity());

  // Reassigning replaces the text and keeps the block.
  const wchar_t* block = s.GetBuffer();
  s.AssignMultiByte("z");
  EXPECT_EQ(std::wstring(L"z"), s.GetBuffer());
  EXPECT_EQ(block, s.GetBuffer());
  s.AssignMultiByte("");
  EXPECT_EQ(0, s.GetLength());

  const std::string longText(150, 'q');
  s.AssignMultiByte(longText.c_str());
  EXPECT_EQ(150, s.GetLength());
  EXPECT_EQ(200, s.GetCapacity());
  EXPECT_EQ(std::wstring(150, L'q'), s.GetBuffer());
}

TEST(CWideStringTest, ReserveAndLockCountInUnits) {
  CWideString s;
  s.Reserve(101);
  EXPECT_EQ(200, s.GetCapacity());
  // Writing three units after LockBuffer(0) relies on the 200 already reserved; UnlockBuffer then
  // takes the length from the terminator, giving 2.
  wchar_t* buffer = s.LockBuffer(0);
  buffer[0] = L'h';
  buffer[1] = L'i';
  buffer[2] = 0;
  s.UnlockBuffer();
  EXPECT_EQ(2, s.GetLength());
  s.Empty();
  EXPECT_EQ(0, s.GetLength());
  EXPECT_EQ(200, s.GetCapacity());
}

TEST(CWideStringTest, FailedConversionLeavesItEmpty) {
  // The fake makes MultiByteToWideChar return 0 with that last error, and counts its calls.
  FailCall<&Win32Calls::MultiByteToWideChar> fail(0, ERROR_NO_UNICODE_TRANSLATION);
  CWideString s("abc");
  EXPECT_EQ(1, fail.Calls());
  EXPECT_EQ(0, s.GetLength());
  EXPECT_EQ(0, s.GetBuffer()[0]);
}

}  // namespace
