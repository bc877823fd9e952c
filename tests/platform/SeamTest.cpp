#include "platform/Seam.h"

#include <gtest/gtest.h>

#include "library/core/RStatus.h"
#include "tests/support/Win32Fakes.h"

using Vantu::RStatus;
using Vantu::Platform::ScopedCall;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;

namespace {

TEST(SeamTest, FromLastErrorReadsTheRealLastError) {
  ::SetLastError(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Vantu::E_NoAccess, RStatus::FromLastError());
  ::SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(Vantu::Ok, RStatus::FromLastError());
}

TEST(SeamTest, AnOverrideLastsForItsScopeOnly) {
  const auto production = Win32().GetLastError;
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  {
    FailCall<&Win32Calls::GetLastError> denied(static_cast<DWORD>(ERROR_ACCESS_DENIED), 0);
    EXPECT_EQ(Vantu::E_NoAccess, RStatus::FromLastError());
    EXPECT_EQ(1, denied.Calls());
    {
      // The innermost override wins, and gives way to the outer one.
      ScopedCall inner(Win32().GetLastError, +[]() WINAPI -> DWORD { return ERROR_DIR_NOT_EMPTY; });
      EXPECT_EQ(Vantu::E_DirNotEmpty, RStatus::FromLastError());
    }
    EXPECT_EQ(Vantu::E_NoAccess, RStatus::FromLastError());
  }
  EXPECT_EQ(production, Win32().GetLastError);
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Vantu::E_NotFound, RStatus::FromLastError());
}

}  // namespace
