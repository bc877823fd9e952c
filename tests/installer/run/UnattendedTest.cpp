// A run no one watches: an invisible window station makes it silent; its log is copied where asked.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "installer/run/Drivers.h"
#include "installer/run/ExitCodes.h"
#include "installer/run/Unattended.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using UnattendedTest = MachineTest;

// The station's flags as a service or a run as SYSTEM sees them, or a call
// that fails.
BOOL WINAPI InvisibleStation(HANDLE, int index, PVOID info, DWORD size, LPDWORD needed) {
  if (index != UOI_FLAGS || size < sizeof(USEROBJECTFLAGS)) return FALSE;
  *static_cast<USEROBJECTFLAGS*>(info) = USEROBJECTFLAGS{FALSE, FALSE, 0};
  if (needed != nullptr) *needed = sizeof(USEROBJECTFLAGS);
  return TRUE;
}

TEST_F(UnattendedTest, AnInvisibleWindowStationMakesEveryRunSilent) {
  ASSERT_TRUE(WindowStationIsVisible()) << "the tests run on a visible desktop";
  machine.AddMicrosoftVM("lib");
  {
    ScopedCall invisible(Win32().GetUserObjectInformationA, &InvisibleStation);
    EXPECT_FALSE(WindowStationIsVisible());
    EXPECT_EQ(ExitCode::kSuccess, RunRequested(Request(RunKind::Install, false)));
    EXPECT_EQ(ExitCode::kSuccess, RunRequested(Request(RunKind::Help, false)));
  }
  EXPECT_TRUE(machine.boxes.empty());
  EXPECT_EQ(kDelivery, SortedList(machine.package)) << "as silent as /S";
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Success! (exit code 0: success)\r\n")) << Log();

  // A station whose flags cannot be read counts as visible.
  FailCall<&Win32Calls::GetUserObjectInformationA> unknown(FALSE, ERROR_INVALID_HANDLE);
  EXPECT_TRUE(WindowStationIsVisible());
  FailCall<&Win32Calls::GetProcessWindowStation> none(static_cast<HWINSTA>(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(WindowStationIsVisible());
}

TEST_F(UnattendedTest, TheLogIsCopiedWhereTheCallerAsks) {
  machine.AddMicrosoftVM("lib");
  const std::string folder = machine.Folder("deployment logs");
  // Onto a file (replacing it), into a folder as DAZizarud.log, with or
  // without its closing separator.
  const struct {
    std::string destination;
    std::string copy;
  } rows[] = {
      {folder + "\\novra install.log", folder + "\\novra install.log"},
      {folder, folder + "\\DAZizarud.log"},
      {folder + "\\", folder + "\\DAZizarud.log"},
      // The machine's own variables, as a tool without a shell passes them;
      // the run's own environment (planted below) is never asked.
      {"%SystemRoot%\\novra.log", machine.windows + "\\novra.log"},
      {"%WINDIR%\\..\\deployment logs\\%NOSUCH%.log", folder + "\\%NOSUCH%.log"},
  };
  const ScopedVariable plantedRoot("SystemRoot", "C:\\planted");
  const ScopedVariable plantedWindir("WINDIR", "C:\\planted");
  const ScopedVariable plantedOther("NOSUCH", "planted");
  WriteFile(folder + "\\novra install.log", "an older log, longer than nothing");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.destination);
    ::DeleteFileA((folder + "\\DAZizarud.log").c_str());
    machine.DeleteMachineKey(kUninstallKey);
    EXPECT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true, row.destination)));
    const std::string log = Log();
    EXPECT_TRUE(EndsWith(log, "(exit code 0: success)\r\n"));
    EXPECT_EQ(log, ReadFile(row.copy)) << "the whole log, closing line included";
  }

  // A copy that cannot be made is told in the closing line, which stays
  // the last; the result stands.
  EXPECT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true, machine.temp + "\\missing\\x.log")));
  EXPECT_TRUE(EndsWith(Log(), "Success: Create registry entries\r\n\r\nResult: Success! (exit code 0: success); "
                              "couldn't copy this log to the /LOG path (error 3)\r\n"))
      << Log();
  EXPECT_EQ(Log().find("Result:"), Log().rfind("Result:")) << "one closing line";

  // An interactive install copies its log once the box is closed (the
  // last run here: it cleans the delivery up).
  EXPECT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, false, folder + "\\after box.log")));
  ASSERT_FALSE(machine.boxes.empty());
  EXPECT_FALSE(machine.boxes.back().logClosed);
  EXPECT_EQ(Log(), ReadFile(folder + "\\after box.log"));
  EXPECT_FALSE(Contains(Log(), "Result:")) << "the closing line is for silent runs";
}

}  // namespace
}  // namespace Vantu::Testing
