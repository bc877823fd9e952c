/*
 * Tests the Win32 seam, in which the code calls the API through the function table returned by
 * Win32(). ScopedCall swaps one entry of that table for a fake for as long as it lives; overrides
 * nest, and the innermost one wins. FailCall makes an entry return a given value and set a given
 * last error, and counts how often it was called. RStatus::FromLastError reads the last error
 * through the seam. The owner types release their handles through the seam's CloseHandle,
 * FindClose and RegCloseKey, which OwnerTest replaces with recorders.
 */
#include "platform/Seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/core/RStatus.h"
#include "platform/ScopedHandles.h"
#include "tests/support/Win32Fakes.h"

using Vantu::RStatus;
using Vantu::Platform::ScopedCall;
using Vantu::Platform::ScopedFind;
using Vantu::Platform::ScopedHandle;
using Vantu::Platform::ScopedKey;
using Vantu::Platform::ScopedProcessInformation;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;

namespace {

// With no override in place, the real thread last error is read: ERROR_SHARING_VIOLATION maps to
// E_NoAccess and ERROR_SUCCESS maps to Ok.
TEST(SeamTest, FromLastErrorReadsTheRealLastError) {
  ::SetLastError(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Vantu::E_NoAccess, RStatus::FromLastError());
  ::SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(Vantu::Ok, RStatus::FromLastError());
}

TEST(SeamTest, AnOverrideLastsForItsScopeOnly) {
  // The production pointer is saved so that the test can show that the entry is put back once both
  // scopes have ended.
  const auto production = Win32().GetLastError;
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  {
    // The real last error is ERROR_FILE_NOT_FOUND, so getting E_NoAccess here shows that the value
    // came through the seam.
    FailCall<&Win32Calls::GetLastError> denied(static_cast<DWORD>(ERROR_ACCESS_DENIED), 0);
    EXPECT_EQ(Vantu::E_NoAccess, RStatus::FromLastError());
    // FromLastError reads the last error exactly once per call.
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

// Records what the owner types release, without releasing anything real.
std::vector<std::string> gReleased;
BOOL WINAPI RecordClose(HANDLE handle) {
  gReleased.push_back("CloseHandle " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
  ::SetLastError(ERROR_INVALID_HANDLE);  // a release that disturbs the last error
  return TRUE;
}
BOOL WINAPI RecordFindClose(HANDLE handle) {
  gReleased.push_back("FindClose " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
  return TRUE;
}
LONG WINAPI RecordRegClose(HKEY key) {
  gReleased.push_back("RegCloseKey " + std::to_string(reinterpret_cast<uintptr_t>(key)));
  return ERROR_SUCCESS;
}

class OwnerTest : public ::testing::Test {
 protected:
  OwnerTest() { gReleased.clear(); }
  // These are fixture members, so the owners inside each test body are destroyed first and release
  // into the recorders. Only after that is the real table restored.
  ScopedCall<decltype(Win32Calls::CloseHandle)> close{Win32().CloseHandle, &RecordClose};
  ScopedCall<decltype(Win32Calls::FindClose)> findClose{Win32().FindClose, &RecordFindClose};
  ScopedCall<decltype(Win32Calls::RegCloseKey)> regClose{Win32().RegCloseKey, &RecordRegClose};
};

HANDLE FakeHandle(uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

TEST_F(OwnerTest, ReleasesOnceThroughTheSeamAndOnlyWhatItHolds) {
  {
    ScopedHandle file(FakeHandle(7));
    // Neither INVALID_HANDLE_VALUE nor a null handle counts as held, so neither of them is closed.
    ScopedHandle none;                        // INVALID_HANDLE_VALUE
    ScopedHandle nullProcess(FakeHandle(0));  // what a failed CreateProcessA leaves
    ScopedFind search(FakeHandle(8));
    ScopedFind noSearch;
    EXPECT_TRUE(file.IsValid());
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(nullProcess.IsValid());
    EXPECT_FALSE(noSearch.IsValid());
    ScopedKey key;
    *key.Receive() = reinterpret_cast<HKEY>(9);
    // The predefined root key reports as valid, yet it is absent from the released list.
    ScopedKey root(HKEY_LOCAL_MACHINE);  // predefined: held, never closed
    EXPECT_TRUE(root.IsValid());
  }
  // The list is sorted because the test checks what was released, not the order in which
  // destruction released it.
  std::sort(gReleased.begin(), gReleased.end());
  EXPECT_EQ((std::vector<std::string>{"CloseHandle 7", "FindClose 8", "RegCloseKey 9"}), gReleased);
}

TEST_F(OwnerTest, ResetKeepsTheLastErrorAndReleaseGivesUp) {
  ScopedHandle file(FakeHandle(11));
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  // Reset closes handle 11, and the recorder overwrites the last error while doing so. The
  // ERROR_FILE_NOT_FOUND set before the call still survives.
  file.Reset(INVALID_HANDLE_VALUE);  // as after a failed CreateFileA
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError()) << "the close did not overwrite it";
  EXPECT_EQ((std::vector<std::string>{"CloseHandle 11"}), gReleased);

  ScopedHandle kept(FakeHandle(12));
  // Release hands the handle back without closing it, so 12 never appears in the list.
  EXPECT_EQ(FakeHandle(12), kept.Release());
  EXPECT_FALSE(kept.IsValid());

  ScopedHandle moved(FakeHandle(13));
  ScopedHandle target(FakeHandle(14));
  // Move assignment closes the target's own handle 14 and takes over 13, which leaves the source
  // empty.
  target = std::move(moved);
  EXPECT_EQ(FakeHandle(13), target.Get());
  EXPECT_FALSE(moved.IsValid());
  // 13 is closed only when target is destroyed, after this check.
  target.Reset(target.Get());  // the same value again: nothing released
  EXPECT_EQ((std::vector<std::string>{"CloseHandle 11", "CloseHandle 14"}), gReleased);
}

TEST_F(OwnerTest, ProcessInformationOwnsBothHandles) {
  {
    PROCESS_INFORMATION started{};
    started.hProcess = FakeHandle(21);
    started.hThread = FakeHandle(22);
    // The owner takes both handles from the structure. Resetting the process handle early closes
    // 21 alone, and at scope end only the thread handle 22 is left to close, so 21 is not closed
    // twice.
    ScopedProcessInformation process(started);
    process.process.Reset();
    EXPECT_EQ((std::vector<std::string>{"CloseHandle 21"}), gReleased);
  }
  EXPECT_EQ((std::vector<std::string>{"CloseHandle 21", "CloseHandle 22"}), gReleased);
}

}  // namespace
