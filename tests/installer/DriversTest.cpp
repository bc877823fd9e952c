// The install and uninstall drivers: the steps in order and the final box.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

// With both VMs present and runtime 1.4 at level "0", the box lists both VMs and then the
// out-of-date notice, under a warning icon.
TEST_F(Steps, InstallRunWithBothVMsAndAnOutOfDatePlugin) {
  machine.AddMicrosoftVM("lib");
  machine.AddSunRuntime(kRuntime14, "0");
  EXPECT_TRUE(RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\tSun Java VM version 1.4.0\n\n" + kOutOfDateNotice, machine.boxes[0].text);
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), machine.boxes[0].type);
  // The log is still open when the box appears; the uninstall run below closes it first.
  EXPECT_FALSE(machine.boxes[0].logClosed) << "an install keeps its log open while the box shows";
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
}

// With no VM, RunInstall still returns true, but the box is empty under a fatal caption and hand
// icon.
TEST_F(Steps, InstallRunWithoutAnyVM) {
  EXPECT_TRUE(RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("", machine.boxes[0].text);
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
}

// A failed copy of the uninstaller logs its error code and skips the registry step, so no
// uninstall key is created. The final box still reports success with MB_OK.
TEST_F(Steps, FailedPlacementSkipsTheRegistryButNotTheMessage) {
  machine.AddMicrosoftVM("lib");
  ::DeleteFileA((machine.package + "\\DAZizarud.exe").c_str());
  EXPECT_TRUE(RunInstall());
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure (E_NotFound, 0x80000202): copying uninstaller\r\nFailure: Copying uninstaller\r\n"));
  EXPECT_FALSE(Contains(log, "Create registry entries"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Success!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK), machine.boxes[0].type);
}

// The machine's package folder as a name the ANSI code page lacks and the
// volume keeps no short name for.
int WINAPI PackageNotInAnsi(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                            LPBOOL usedDefault) {
  // Any ANSI conversion of a text containing the package folder's name is marked lossy, so the
  // folder's long name is unusable in ANSI.
  const int result = ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
  if (codePage == CP_ACP && usedDefault != nullptr && std::wcsstr(text, L"Novra Setup") != nullptr) *usedDefault = TRUE;
  return result;
}

// With no short names either, the install refuses at the start. It shows the fatal box, starts no
// tool, places nothing in the VM folders or under program files, and writes no key and no batch.
TEST_F(Steps, AnInstallFromAFolderItCannotNameChangesNothing) {
  machine.AddMicrosoftVM("lib");
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  ScopedCall ansi(Win32().WideCharToMultiByte, &PackageNotInAnsi);
  FailCall<&Win32Calls::GetShortPathNameW> noShortNames(DWORD{0}, ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(RunInstall());

  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_TRUE(Contains(machine.boxes[0].text, "were not installed")) << machine.boxes[0].text;
  EXPECT_TRUE(machine.unzipParameters.empty()) << "no tool was started";
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_FALSE(Exists(home + "\\lib\\applet"));
  EXPECT_FALSE(Exists(machine.programFiles + "\\Novra"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  // List's order isn't relied on, so the names are sorted before they are compared.
  EXPECT_EQ((std::vector<std::string>{"DAZizarud.exe", "LICENSE", "NovraApplet.jar", "unzip.exe"}), [&] {
    auto names = List(machine.package);
    std::sort(names.begin(), names.end());
    return names;
  }()) << "the delivery is left as it was, without a batch";
  EXPECT_TRUE(machine.processCommandLine.empty());
  EXPECT_TRUE(Contains(Log(), "Failure (E_BadName, 0x80000205): the folder this program runs from has no name it can "
                              "use; nothing was changed\r\n"));
}

// With runtime 1.4 at level "2", one uninstall step fails. The run still returns true, closes its
// log before the box, and warns with MB_OK.
TEST_F(Steps, UninstallRunWithAFailingStepClosesItsLogFirst) {
  machine.AddSunRuntime(kRuntime14, "2");
  EXPECT_TRUE(RunUninstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.", machine.boxes[0].text);
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK), machine.boxes[0].type);
  EXPECT_TRUE(machine.boxes[0].logClosed);
  // Each step opens its section with its heading, whole: the blank line
  // before it, the dashes and the blank line after.
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "\r\nIE uninstallation\r\n---------------\r\n\r\n"));
  EXPECT_TRUE(Contains(log, "\r\nSun uninstallation\r\n------------------------\r\n\r\nattempting 1.4 uninstall\r\n"));
  EXPECT_TRUE(Contains(log, "\r\nCleaning up...\r\n--------------\r\n\r\n"));
  EXPECT_TRUE(Contains(log, "opening uninstall reg path"));
  EXPECT_TRUE(Contains(log, "successfully started clean up subprocess"));
}

}  // namespace
}  // namespace Vantu::Testing
