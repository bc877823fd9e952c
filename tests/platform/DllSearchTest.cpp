// Where the program's DLLs come from: System32 only where the system can
// say so, else at least not the current folder; what could be done is
// remembered for the log.
#include "platform/DllSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Seam.h"
#include "tests/support/Win32Fakes.h"

namespace Vantu::Testing {
namespace {

using Platform::DllSearch;
using Platform::ScopedCall;
using Platform::Win32;
using Platform::Win32Calls;

std::vector<std::string> gCalls;
BOOL gSetDefaultResult = TRUE;

BOOL WINAPI FakeSetDefault(DWORD flags) {
  gCalls.push_back("SetDefaultDllDirectories(" + std::to_string(flags) + ")");
  return gSetDefaultResult;
}
FARPROC WINAPI FindFake(HMODULE, LPCSTR name) {
  gCalls.push_back(std::string("GetProcAddress(") + name + ")");
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeSetDefault));
}
FARPROC WINAPI FindNothing(HMODULE, LPCSTR name) {
  gCalls.push_back(std::string("GetProcAddress(") + name + ")");
  ::SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}
BOOL WINAPI RecordSetDllDirectory(LPCWSTR path) {
  gCalls.push_back(std::string("SetDllDirectoryW(") + (path != nullptr && *path == 0 ? "\"\"" : "?") + ")");
  return TRUE;
}

TEST(DllSearchTest, System32OnlyElseNotTheCurrentFolder) {
  ScopedCall directory(Win32().SetDllDirectoryW, &RecordSetDllDirectory);
  {
    gCalls.clear();
    gSetDefaultResult = TRUE;
    ScopedCall find(Win32().GetProcAddress, &FindFake);
    EXPECT_EQ(DllSearch::kSystem32Only, Platform::RestrictDllSearch());
    EXPECT_EQ((std::vector<std::string>{"GetProcAddress(SetDefaultDllDirectories)",
                                        "SetDefaultDllDirectories(" + std::to_string(LOAD_LIBRARY_SEARCH_SYSTEM32) + ")"}),
              gCalls);
    EXPECT_EQ(DllSearch::kSystem32Only, Platform::DllSearchRestriction());
  }
  {
    // An older Windows: no SetDefaultDllDirectories.
    gCalls.clear();
    ScopedCall find(Win32().GetProcAddress, &FindNothing);
    EXPECT_EQ(DllSearch::kWithoutCurrentFolder, Platform::RestrictDllSearch());
    EXPECT_EQ((std::vector<std::string>{"GetProcAddress(SetDefaultDllDirectories)", "SetDllDirectoryW(\"\")"}), gCalls);
  }
  {
    // It is there but refuses: the current folder goes all the same.
    gCalls.clear();
    gSetDefaultResult = FALSE;
    ScopedCall find(Win32().GetProcAddress, &FindFake);
    EXPECT_EQ(DllSearch::kWithoutCurrentFolder, Platform::RestrictDllSearch());
    EXPECT_EQ("SetDllDirectoryW(\"\")", gCalls.back());
  }
  {
    FailCall<&Win32Calls::GetProcAddress> none(static_cast<FARPROC>(nullptr), ERROR_PROC_NOT_FOUND);
    FailCall<&Win32Calls::SetDllDirectoryW> refused(FALSE, ERROR_ACCESS_DENIED);
    EXPECT_EQ(DllSearch::kUnrestricted, Platform::RestrictDllSearch());
    EXPECT_EQ(DllSearch::kUnrestricted, Platform::DllSearchRestriction());
  }
}

}  // namespace
}  // namespace Vantu::Testing
