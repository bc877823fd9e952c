// The one-run guard: another run in progress changes nothing; only a run of ours is one.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "installer/run/Drivers.h"
#include "installer/run/ExitCodes.h"
#include "installer/run/RunGuard.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using RunGuardTest = MachineTest;

// Holds an object of the run guard's name from another thread: another run's
// guard, or one that anyone could make with the system's default security.
class OtherRun {
 public:
  explicit OtherRun(bool ours = true) {
    thread_ = std::thread([this, ours] {
      if (ours) {
        const CRunGuard guard;
        held = guard.GetState() == CRunGuard::State::kHeld;
        ::SetEvent(held_);
        ::WaitForSingleObject(done_, INFINITE);
        return;
      }
      HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"Global\\Novra Browser Controls Setup");
      held = mutex != nullptr;
      ::SetEvent(held_);
      ::WaitForSingleObject(done_, INFINITE);
      ::ReleaseMutex(mutex);
      ::CloseHandle(mutex);
    });
    ::WaitForSingleObject(held_, INFINITE);
  }
  bool held = false;
  ~OtherRun() {
    ::SetEvent(done_);
    thread_.join();
    ::CloseHandle(held_);
    ::CloseHandle(done_);
  }

 private:
  HANDLE held_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread thread_;
};

TEST_F(RunGuardTest, AnotherRunInProgressChangesNothing) {
  machine.AddMicrosoftVM("lib");
  const std::string copy = machine.Folder("log copies") + "\\busy.log";
  {
    const OtherRun other;
    ASSERT_TRUE(other.held);
    EXPECT_EQ(ExitCode::kAnotherRunInProgress, RunRequested(Request(RunKind::Install, false)));
    EXPECT_EQ(ExitCode::kAnotherRunInProgress, RunRequested(Request(RunKind::Uninstall, true, copy)));
  }
  ASSERT_EQ(1u, machine.boxes.size()) << "only the interactive run says so";
  EXPECT_EQ("Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_TRUE(Contains(machine.boxes[0].text, "Another installation or removal")) << machine.boxes[0].text;
  EXPECT_TRUE(machine.unzip.program.empty());
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_EQ(kDelivery, SortedList(machine.package));
  EXPECT_TRUE(EndsWith(ReadFile(copy),
                       "version 3.5.0.1\r\n\r\nFailure: another run of this program is in progress; nothing was "
                       "changed\r\n\r\nResult: not run (exit code 1618: another installation in progress)\r\n"))
      << ReadFile(copy);

  // Once the other run has ended, a run goes ahead.
  EXPECT_EQ(ExitCode::kSuccess, RunRequested(Request(RunKind::Install, true)));
}

// The owner a run without administrator rights gives an object it makes:
// its own user.
DWORD WINAPI UserOwned(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID* owner, PSID*, PACL*, PACL*,
                       PSECURITY_DESCRIPTOR* descriptor) {
  static PSID user = [] {
    PSID sid = nullptr;
    ::ConvertStringSidToSidW(L"S-1-5-21-1004336348-1177238915-682003330-1001", &sid);
    return sid;
  }();
  *owner = user;
  *descriptor = ::LocalAlloc(LMEM_FIXED, 16);
  return ERROR_SUCCESS;
}

// What the guard asked CreateMutexExW for, passed on to the system.
std::wstring gGuardSecurity;
DWORD gGuardAccess = 0;
HANDLE WINAPI RecordingCreateMutex(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access) {
  LPWSTR text = nullptr;
  gGuardSecurity = attributes != nullptr && ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                                                attributes->lpSecurityDescriptor, SDDL_REVISION_1,
                                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)
                       ? text
                       : L"(none)";
  ::LocalFree(text);
  gGuardAccess = access;
  return ::CreateMutexExW(attributes, name, flags, access);
}

TEST_F(RunGuardTest, TheGuardIsMadeForAdministratorsOnly) {
  ScopedCall record(Win32().CreateMutexExW, &RecordingCreateMutex);
  const CRunGuard guard;
  EXPECT_EQ(CRunGuard::State::kHeld, guard.GetState());
  EXPECT_EQ(L"O:BAD:(A;;GA;;;BA)(A;;GA;;;SY)", gGuardSecurity);
  EXPECT_EQ(static_cast<DWORD>(SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL), gGuardAccess) << "no more than it uses";
}

// No one without administrator rights can keep the runs waiting: an object
// of the guard's name that is not a run's of ours, or that cannot be
// opened, is no run in progress.
TEST_F(RunGuardTest, AGuardThatIsNotOursBlocksNoRun) {
  const struct {
    const char* what;
    bool squatter;        // another user's object of the name, held
    DWORD mutexError;     // CreateMutexExW fails with it (0: it does not)
    bool ownerUnreadable;
    bool noDescriptor;
  } rows[] = {
      {"another user's object, owned by that user", true, 0, false, false},
      {"another user's object whose owner cannot be read", true, 0, true, false},
      {"an object this run may not open", false, ERROR_ACCESS_DENIED, false, false},
      {"no guard can be made", false, ERROR_NOT_ENOUGH_MEMORY, false, false},
      {"no security descriptor can be made", false, 0, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::optional<OtherRun> squatter;
    if (row.squatter) {
      squatter.emplace(false);
      ASSERT_TRUE(squatter->held);
    }
    std::optional<ScopedCall<decltype(Win32Calls::GetSecurityInfo)>> owner;
    std::optional<FailCall<&Win32Calls::GetSecurityInfo>> unreadable;
    if (row.ownerUnreadable) {
      unreadable.emplace(DWORD{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
    } else {
      owner.emplace(Win32().GetSecurityInfo, &UserOwned);
    }
    std::optional<FailCall<&Win32Calls::CreateMutexExW>> noMutex;
    if (row.mutexError != 0) noMutex.emplace(static_cast<HANDLE>(nullptr), row.mutexError);
    std::optional<FailCall<&Win32Calls::ConvertStringSecurityDescriptorToSecurityDescriptorW>> noDescriptor;
    if (row.noDescriptor) noDescriptor.emplace(FALSE, ERROR_NOT_ENOUGH_MEMORY);
    // The run goes ahead: with no Java VM an install ends in 1603.
    EXPECT_EQ(ExitCode::kFatalError, RunRequested(Request(RunKind::Install, true)));
    EXPECT_TRUE(Contains(Log(), "Result: Fatal Error!")) << Log();
  }
}

}  // namespace
}  // namespace Vantu::Testing
