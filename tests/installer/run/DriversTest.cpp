// The install and uninstall drivers: the steps in order and the final box.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <thread>

#include "installer/run/ExitCodes.h"
#include "installer/run/Drivers.h"
#include "tests/installer/MachineFixture.h"

using namespace std::string_literals;

namespace Vantu::Testing {
namespace {

using DriversTest = MachineTest;

TEST_F(DriversTest, InstallRunWithBothVMsAndAnOutOfDatePlugin) {
  machine.AddMicrosoftVM("lib");
  machine.AddSunRuntime(kRuntime14, "0");
  EXPECT_EQ(ExitCode::kSuccess, RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\tSun Java VM version 1.4.0\n\n" + kOutOfDateNotice, machine.boxes[0].text);
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), machine.boxes[0].type);
  EXPECT_FALSE(machine.boxes[0].logClosed) << "an install keeps its log open while the box shows";
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
}

TEST_F(DriversTest, InstallRunWithoutAnyVM) {
  EXPECT_EQ(ExitCode::kFatalError, RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("", machine.boxes[0].text);
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
}

// Without its uninstaller nothing could remove the product: what the run
// made where nothing was goes again (the package folders and org's folders
// it made, the archive it put where there was none, the entry holding only
// its record), the box says why, and the exit code is 1603. What was there
// before the run stays.
TEST_F(DriversTest, AnInstallWhoseUninstallerCannotBePlacedTakesBackWhatItMade) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "a person's run");
    RenewMachine();
    machine.AddMicrosoftVM("lib");
    const std::string lib = machine.windows + "\\JAVA\\lib";
    MakeDirectories(lib + "\\org\\w3c");
    const std::string home = machine.AddSunRuntime(kRuntime14, "2");
    const std::string earlierHome = machine.AddSunRuntime(kRuntime13, "1");
    MakeDirectories(earlierHome + "\\lib\\applet");  // there before; the run makes the other
    WriteFile(machine.programFiles + "\\Novra", "a file where the product's folder should be");
    EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, silent)));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Failure: Copying uninstaller\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Create registry entries"));
    EXPECT_FALSE(Exists(lib + "\\novra3"));
    EXPECT_FALSE(Exists(lib + "\\novra"));
    EXPECT_FALSE(Exists(lib + "\\org\\novra"));
    EXPECT_TRUE(Exists(lib + "\\org\\w3c")) << "there before the run";
    EXPECT_FALSE(Exists(home + "\\lib\\applet")) << "the folder the run made, empty again";
    EXPECT_TRUE(IsDirectory(home + "\\lib"));
    EXPECT_FALSE(Exists(earlierHome + "\\lib\\applet\\NovraApplet.jar"));
    EXPECT_TRUE(IsDirectory(earlierHome + "\\lib\\applet")) << "there before the run";
    EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey)) << "nothing is left for an uninstall to look for";
    EXPECT_EQ(silent ? 0u : 1u, machine.boxes.size());
    if (!silent) {
      EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
      EXPECT_EQ("Novra Browser Controls could not be installed: the uninstaller could not be placed under Program "
                "Files.\n",
                machine.boxes[0].text);
      EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
    }
  }

  // Over an earlier install: its archive and its folders were there before,
  // and stay, with its entry.
  RenewMachine();
  machine.AddMicrosoftVM("lib");
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  RemoveTree(machine.programFiles + "\\Novra");
  WriteFile(machine.programFiles + "\\Novra", "a file where the product's folder should be");
  EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_TRUE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_EQ("<missing>", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
}

// The machine's package folder as a name the ANSI code page lacks and the
// volume keeps no short name for.
int WINAPI PackageNotInAnsi(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                            LPBOOL usedDefault) {
  const int result = ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
  if (codePage == CP_ACP && usedDefault != nullptr && std::wcsstr(text, L"Novra Setup") != nullptr) *usedDefault = TRUE;
  return result;
}

TEST_F(DriversTest, AnInstallFromAFolderItCannotNameChangesNothing) {
  machine.AddMicrosoftVM("lib");
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  ScopedCall ansi(Win32().WideCharToMultiByte, &PackageNotInAnsi);
  FailCall<&Win32Calls::GetShortPathNameW> noShortNames(DWORD{0}, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ExitCode::kFatalError, RunInstall());

  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_TRUE(Contains(machine.boxes[0].text, "were not installed")) << machine.boxes[0].text;
  EXPECT_TRUE(machine.unzip.program.empty()) << "no tool was started";
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_FALSE(Exists(home + "\\lib\\applet"));
  EXPECT_FALSE(Exists(machine.programFiles + "\\Novra"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_EQ((std::vector<std::string>{"DAZizarud.exe", "LICENSE", "NovraApplet.jar", "unzip.exe"}),
            SortedList(machine.package))
      << "the delivery is left as it was, without a batch";
  EXPECT_TRUE(machine.batch.program.empty());
  EXPECT_TRUE(Contains(Log(), "Failure (E_BadName, 0x80000205): the folder this program runs from has no name it can "
                              "use; nothing was changed\r\n"));
}

TEST_F(DriversTest, UninstallRunWithAFailingStepClosesItsLogFirst) {
  machine.AddSunRuntime(kRuntime14, "2");
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall()) << "nothing of the product was there";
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
  EXPECT_TRUE(Contains(log, "\r\nthis program is not the placed uninstaller; it stays where it is\r\n"));
}


TEST_F(DriversTest, SilentInstallShowsNoBoxAndLeavesTheDeliveryAsItWas) {
  machine.AddMicrosoftVM("lib");
  machine.AddSunRuntime(kRuntime14, "2");
  EXPECT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(machine.boxes.empty());
  EXPECT_EQ(kDelivery, SortedList(machine.package));
  EXPECT_TRUE(machine.batch.program.empty()) << "no batch";
  EXPECT_TRUE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
  const std::string log = Log();
  EXPECT_FALSE(Contains(log, "Cleaning up")) << log;
  EXPECT_TRUE(EndsWith(log, "Success: Create registry entries\r\n\r\nResult: Success! (exit code 0: success)\r\n"))
      << log;
}

TEST_F(DriversTest, SilentInstallWithoutAWindowsDirectoryShowsNoErrorBox) {
  FailCall<&Win32Calls::GetWindowsDirectoryW> noWindows(UINT{0}, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(machine.boxes.empty());
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Fatal Error! (exit code 1603: fatal error)\r\n")) << Log();
}

// The registry refuses the entry's values, but not the record written
// before anything was placed.
LONG WINAPI NoDisplayName(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (name != nullptr && std::strcmp(name, "DisplayName") == 0) return ERROR_ACCESS_DENIED;
  return ::RegSetValueExA(key, name, reserved, type, data, size);
}

LONG WINAPI NoInstalledVersion(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (name != nullptr && std::strcmp(name, "InstalledVersion") == 0) return ERROR_ACCESS_DENIED;
  return ::RegSetValueExA(key, name, reserved, type, data, size);
}

TEST_F(DriversTest, AnInstallWithoutItsEntryFailsWhateverTheBoxSays) {
  machine.AddMicrosoftVM("lib");
  {
    ScopedCall noEntry(Win32().RegSetValueExA, &NoDisplayName);
    EXPECT_EQ(ExitCode::kFatalError, RunInstall());
  }
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Success!", machine.boxes[0].caption) << "the box is as it always was";
  EXPECT_TRUE(Contains(Log(), "Failure: Create registry entries\r\n"));

  // Where not even the record can be written, nothing is placed that no
  // uninstall could find.
  RemoveTree(machine.windows + "\\JAVA\\lib\\novra3");
  FailCall<&Win32Calls::RegSetValueExA> noValues(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ExitCode::kFatalError, RunInstall());
  EXPECT_EQ("Fatal Error!", machine.boxes.back().caption);
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't record what is about to be placed\r\nFailure: Unpacking Novra JAR file\r\n"));
  EXPECT_EQ("<missing>", machine.GetMachineString(kUninstallKey, "InstalledVersion")) << "no whole install";
}

TEST_F(DriversTest, SilentUninstallRemovesEverythingAndItsOwnCopy) {
  machine.AddMicrosoftVM("lib");
  machine.AddSunRuntime(kRuntime14, "2");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.RunAsPlacedUninstaller();
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall(Request(RunKind::Uninstall, true)));
  EXPECT_TRUE(machine.boxes.empty());
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_FALSE(machine.batch.program.empty()) << "the batch removes the uninstaller";
  EXPECT_TRUE(EndsWith(Log(), "successfully started clean up subprocess\r\n\r\nResult: Success! (exit code 0: success)\r\n"))
      << Log();
}

// What is in use at an uninstall (a browser holds the archive, a running VM
// a class file, someone runs the placed uninstaller) goes at restart, 3010,
// and the entry goes; where no restart may take it, it stays, and so do the
// entry and the uninstaller: 1603. Whatever can go goes now.
TEST_F(DriversTest, WhatIsInUseAtTheUninstall) {
  enum class Held { kLibClass, kTrustlibClass, kArchive, kPlacedUninstaller };
  const struct {
    const char* what;
    Held held;
  } rows[] = {
      {"a class file under lib\\org", Held::kLibClass},
      {"a class file under trustlib\\novra3", Held::kTrustlibClass},
      {"the archive", Held::kArchive},
      {"the placed uninstaller, removed from the delivery", Held::kPlacedUninstaller},
  };
  for (const auto& row : rows) {
    for (const bool refused : {true, false}) {
      SCOPED_TRACE(testing::Message() << row.what << (refused ? ", no restart deletes" : ", deleted at restart"));
      RenewMachine();
      const std::string lib = machine.windows + "\\JAVA\\lib";
      const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
      const std::string uninstallerFolder = machine.programFiles + "\\Novra";
      std::string held;
      std::vector<std::string> scheduled;  // in order, when a restart may take them
      std::string refusedLine;             // the step's line when nothing may wait for the restart
      std::string home;
      switch (row.held) {
        case Held::kLibClass:
          machine.AddMicrosoftVM("lib");
          held = lib + "\\org\\novra\\held.class";
          // The file first, then its folder, then org when nothing else is in it by then.
          scheduled = {held, lib + "\\org\\novra", lib + "\\org"};
          refusedLine = "Cannot remove Java/lib/org directory";
          break;
        case Held::kTrustlibClass:
          machine.AddMicrosoftVM("trustlib");
          held = trustlib + "\\novra3\\held.class";
          scheduled = {held, trustlib + "\\novra3"};
          refusedLine = "Cannot remove Java/trustlib/novra3 directory";
          break;
        case Held::kArchive:
          home = machine.AddSunRuntime(kRuntime14, "2");
          held = home + "\\lib\\applet\\NovraApplet.jar";
          scheduled = {held};
          refusedLine = "couldn't remove " + held;
          break;
        case Held::kPlacedUninstaller:
          machine.AddMicrosoftVM("lib");
          held = uninstallerFolder + "\\DUDeruzadav.exe";
          scheduled = {held, uninstallerFolder};
          refusedLine = "couldn't remove " + held;
          break;
      }
      ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
      if (row.held != Held::kPlacedUninstaller) machine.RunAsPlacedUninstaller();
      if (row.held == Held::kLibClass || row.held == Held::kTrustlibClass) {
        WriteFile(held, "in use");
        WriteFile(held.substr(0, held.rfind('\\')) + "\\free.class", "not in use");
      }
      machine.refuseRestartDeletes = refused;
      {
        const auto holder = HoldFile(held);
        EXPECT_EQ(refused ? ExitCode::kFatalError : ExitCode::kRestartRequired,
                  RunUninstall(Request(RunKind::Uninstall, true)));
      }
      EXPECT_EQ(refused, machine.MachineKeyExists(kUninstallKey)) << "the uninstall can be run again";
      EXPECT_EQ(refused ? std::vector<std::string>() : scheduled, machine.deletedAtRestart);
      if (row.held == Held::kLibClass || row.held == Held::kTrustlibClass) {
        EXPECT_FALSE(Exists(held.substr(0, held.rfind('\\')) + "\\free.class")) << "what can go goes now";
      }
      if (row.held == Held::kLibClass) {
        EXPECT_FALSE(Exists(lib + "\\novra3"));
      }
      if (row.held != Held::kPlacedUninstaller) {
        EXPECT_EQ(!refused, !machine.batch.program.empty()) << "the uninstaller goes with the entry, and only then";
      }
      const std::string log = Log();
      if (refused) {
        EXPECT_TRUE(Contains(log, "\r\n" + refusedLine + "\r\n")) << log;
        EXPECT_TRUE(EndsWith(log, "(exit code 1603: fatal error)\r\n")) << log;
      } else {
        EXPECT_TRUE(Contains(log, "scheduled for removal at restart: " + held + "\r\n")) << log;
        EXPECT_TRUE(EndsWith(log, "(exit code 3010: restart required)\r\n")) << log;
      }
    }
  }
}

// The list of operations for the next start as Windows keeps it: another
// program's replacement, the deletions of paths (MoveFileEx's form), then
// another program's deletion.
constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const std::u16string kOthersBefore = u"\\??\\C:\\Other\\new.dll\0!\\??\\C:\\Other\\old.dll\0"s;
const std::u16string kOthersAfter = u"\\??\\C:\\Other\\gone.txt\0\0"s;
std::u16string PendingList(const std::vector<std::string>& deleted) {
  std::u16string list = kOthersBefore;
  for (const std::string& path : deleted) list += std::u16string(path.begin(), path.end()).insert(0, u"\\??\\") + u"\0\0"s;
  return list + kOthersAfter + u"\0"s;
}

// An uninstall left what was in use to the restart; an install before that
// restart cancels those removals (and only those), so that the restart
// leaves the product whole.
TEST_F(DriversTest, AReinstallBeforeTheRestartCancelsWhatWaitsForIt) {
  const struct {
    const char* what;
    const char* classFolder;  // null: the archive of a Sun runtime
    const char* held;         // below the class folder, JavaHome or Program Files
  } rows[] = {
      {"a class file under lib\\org", "lib", "org\\novra\\held.class"},
      {"a class file under trustlib\\novra3", "trustlib", "novra3\\held.class"},
      {"the archive", nullptr, "lib\\applet\\NovraApplet.jar"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RenewMachine();
    const std::string base =
        row.classFolder != nullptr ? machine.windows + "\\JAVA\\" + row.classFolder : machine.AddSunRuntime(kRuntime14, "2");
    if (row.classFolder != nullptr) machine.AddMicrosoftVM(row.classFolder);
    const std::string held = base + "\\" + row.held;
    ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
    if (row.classFolder != nullptr) WriteFile(held, "in use");
    {
      const auto holder = HoldFile(held);
      ASSERT_EQ(ExitCode::kRestartRequired, RunUninstall(Request(RunKind::Uninstall, true)));
    }
    ASSERT_FALSE(machine.deletedAtRestart.empty());
    machine.SetMachineUnits(kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ,
                            PendingList(machine.deletedAtRestart));

    EXPECT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
    DWORD type = REG_NONE;
    std::u16string list;
    ASSERT_TRUE(machine.GetMachineUnits(kSessionManager, "PendingFileRenameOperations", type, list));
    EXPECT_TRUE(list == kOthersBefore + kOthersAfter + u"\0"s) << "another program's operations stay, in order";
    const std::string log = Log();
    for (const std::string& path : machine.deletedAtRestart) {
      EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + path + "\r\n")) << log;
    }
    if (row.classFolder != nullptr && std::strcmp(row.classFolder, "lib") == 0) {
      EXPECT_EQ("lib\\novra|", machine.GetMachineString(kUninstallKey, "OrgPackages"))
          << "org\\novra, there before the install, is still the product's";
    }
  }
}

// A list that cannot be checked leaves the install to the restart's mercy:
// it goes on and says 3010; one that cannot be written keeps the steps from
// placing what the restart would remove.
TEST_F(DriversTest, PendingOperationsThatCannotBeCancelled) {
  machine.AddMicrosoftVM("lib");
  machine.SetMachineUnits(kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ, u"\\??\\C:\\x\0"s);
  EXPECT_EQ(ExitCode::kRestartRequired, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(Contains(Log(), "Failure: a pending restart operation could not be checked")) << Log();
  EXPECT_TRUE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));

  RenewMachine();
  machine.AddMicrosoftVM("lib");
  const std::string novra3 = machine.windows + "\\JAVA\\lib\\novra3";
  const std::u16string list = PendingList({novra3});
  machine.SetMachineUnits(kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ, list);
  {
    FailCall<&Win32Calls::RegSetValueExW> refused(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
    EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, true)));
  }
  EXPECT_TRUE(machine.unzip.program.empty()) << "nothing is extracted that the restart would remove";
  DWORD type = REG_NONE;
  std::u16string kept;
  ASSERT_TRUE(machine.GetMachineUnits(kSessionManager, "PendingFileRenameOperations", type, kept));
  EXPECT_TRUE(kept == list) << "the list stays whole";
}

// The product's Windows Installer package is installed (as Windows
// Installer records it): an install changes nothing and fails; an
// uninstall removes only the program's own entry and uninstaller.
TEST_F(DriversTest, WhereThePackageIsInstalledTheProgramKeepsToItsOwn) {
  const std::string upgradeCode = "Software\\Classes\\Installer\\UpgradeCodes\\8CE065D223D202D58B7ACA8172A8CD02";
  const std::string text =
      "Novra Browser Controls are installed by their Windows Installer package.\nRemove them in Add/Remove Programs "
      "before running this program.\n";
  machine.AddMicrosoftVM("lib");
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // Both on one machine, as the program's install over the package left it.
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.SetMachineString(upgradeCode, "723727B57BA93A75390F38FCE7E1D642", "");
  const std::string uninstaller = machine.programFiles + "\\Novra\\DUDeruzadav.exe";
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  WriteFile(archive, "the package's archive");
  machine.boxes.clear();

  EXPECT_EQ(ExitCode::kFatalError, RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(text, machine.boxes[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_TRUE(Contains(Log(), "\r\n" + text.substr(0, text.find('\n')) + "\r\nRemove them")) << Log();
  EXPECT_TRUE(machine.batch.program.empty()) << "the delivery folder is left as it is";
  EXPECT_EQ("the package's archive", machine.Read(archive));

  machine.boxes.clear();
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(text, machine.boxes[0].text);
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey)) << "the program's own entry goes";
  EXPECT_FALSE(Exists(uninstaller)) << "and its uninstaller";
  EXPECT_EQ("the package's archive", machine.Read(archive)) << "the package's files stay";
  EXPECT_TRUE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_TRUE(Exists(machine.windows + "\\JAVA\\lib\\org\\novra"));
  EXPECT_TRUE(Contains(Log(), text.substr(0, text.find('\n')))) << Log();
}

// A runtime whose JavaHome is longer than a path can be never held
// anything of ours: it leaves nothing that keeps the entry.
TEST_F(DriversTest, AJavaHomeNoPathCanNameHoldsNothingOfOurs) {
  machine.AddMicrosoftVM("lib");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.SetMachineString(kRuntime13, "JavaHome", "C:\\" + std::string(300, 'j'));
  machine.SetMachineString(kRuntime14, "JavaHome", machine.windows + "\\" + std::string(250, 'j'));
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall(Request(RunKind::Uninstall, true))) << Log();
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}

// The detection rule (the entry's InstalledVersion is 3.5.0.1) says
// "installed" after every run that exits 0 or 3010, and after no other: run
// by run, on each failure path; a silent first install that fails leaves no
// entry at all, a person's keeps the entry as it always was.
TEST_F(DriversTest, TheDetectionValueSaysInstalledOnlyAfterAWholeInstall) {
  // Of the machine of the moment (each row renews it).
  const auto uninstallerPlaced = [&] { return Exists(machine.programFiles + "\\Novra\\DUDeruzadav.exe"); };
  const struct {
    const char* what;
    void (*prepare)(FakeMachine&);
    bool silent;
    int exitCode;
    bool entry;  // the entry is there after the run
  } rows[] = {
      {"a person's whole install", [](FakeMachine& m) { m.AddMicrosoftVM("lib"); }, false, ExitCode::kSuccess, true},
      {"a silent whole install", [](FakeMachine& m) { m.AddMicrosoftVM("lib"); }, true, ExitCode::kSuccess, true},
      {"a person's install for no Java VM", [](FakeMachine&) {}, false, ExitCode::kFatalError, true},
      {"a silent install for no Java VM", [](FakeMachine&) {}, true, ExitCode::kFatalError, false},
      {"a silent install whose uninstaller cannot be placed",
       [](FakeMachine& m) {
         m.AddMicrosoftVM("lib");
         ::DeleteFileA((m.package + "\\DAZizarud.exe").c_str());
       },
       true, ExitCode::kFatalError, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RenewMachine();
    row.prepare(machine);
    EXPECT_EQ(row.exitCode, RunInstall(Request(RunKind::Install, row.silent)));
    const bool whole = row.exitCode != ExitCode::kFatalError;
    EXPECT_EQ(whole ? "3.5.0.1" : "<missing>", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
    EXPECT_EQ(row.entry, machine.MachineKeyExists(kUninstallKey));
    if (row.entry && !row.silent) {
      EXPECT_EQ("3.5", machine.GetMachineString(kUninstallKey, "DisplayVersion")) << "the entry as it always was";
    }
    if (!row.entry) {
      EXPECT_FALSE(uninstallerPlaced());
      EXPECT_FALSE(Exists(machine.programFiles + "\\Novra")) << "the folder this run made goes too";
    }
  }

  // Whole but for the value itself: no whole install, and, silent, it takes
  // back what it made.
  RenewMachine();
  machine.AddMicrosoftVM("lib");
  {
    ScopedCall noValue(Win32().RegSetValueExA, &NoInstalledVersion);
    EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, true)));
  }
  EXPECT_EQ("<missing>", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_FALSE(uninstallerPlaced());
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_TRUE(Contains(Log(), "Failure: Create InstalledVersion registry key.\r\n")) << Log();

  // A whole install, then one that fails (the Java VM has gone): the entry
  // stays for the uninstall, and no longer says "installed".
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  ASSERT_EQ("3.5.0.1", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
  RemoveTree(machine.windows + "\\JAVA");
  EXPECT_EQ(ExitCode::kFatalError, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_EQ("<missing>", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
  EXPECT_TRUE(uninstallerPlaced());
}

// The unzip tool says a class file in use waits for the restart (its
// status 1): the install is whole and asks for the restart, silent or not;
// a person's box keeps its text and adds a sentence.
TEST_F(DriversTest, ClassFilesInUseAreInstalledAtTheRestart) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "a person's run");
    RenewMachine();
    machine.AddMicrosoftVM("lib");
    machine.unzipExitCode = 1;
    EXPECT_EQ(ExitCode::kRestartRequired, RunInstall(Request(RunKind::Install, silent)));
    EXPECT_EQ("3.5.0.1", machine.GetMachineString(kUninstallKey, "InstalledVersion"));
    EXPECT_TRUE(Contains(Log(), "class files in use are replaced when Windows restarts\r\n")) << Log();
    if (!silent) {
      ASSERT_EQ(1u, machine.boxes.size());
      EXPECT_EQ("Success!", machine.boxes[0].caption);
      EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\nThe rest is installed when Windows restarts.\n",
                machine.boxes[0].text);
    }
  }
}

// What is left outweighs what waits for the restart: a damaged record (it
// may name something of ours) keeps the uninstall at 1603 though a file was
// scheduled.
TEST_F(DriversTest, WhatIsLeftOutweighsWhatWaitsForTheRestart) {
  machine.AddMicrosoftVM("lib");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.RunAsPlacedUninstaller();
  machine.SetMachineValue(kUninstallKey, "OrgPackages", REG_BINARY, "lib\\novra|");
  const std::string held = machine.windows + "\\JAVA\\lib\\novra3\\held.class";
  WriteFile(held, "in use");
  {
    const auto holder = HoldFile(held);
    EXPECT_EQ(ExitCode::kFatalError, RunUninstall(Request(RunKind::Uninstall, true)));
  }
  ASSERT_FALSE(machine.deletedAtRestart.empty());
  EXPECT_EQ(held, machine.deletedAtRestart.front()) << "something does wait for the restart";
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
}

// A file that can be neither removed nor scheduled (the system refuses that
// one) keeps its folder where it is, unscheduled, and the entry: 1603.
TEST_F(DriversTest, AFileThatCanNeitherGoNorWaitKeepsItsFolderAndTheEntry) {
  machine.AddMicrosoftVM("lib");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.RunAsPlacedUninstaller();
  const std::string novra3 = machine.windows + "\\JAVA\\lib\\novra3";
  const std::string held = novra3 + "\\held.class";
  WriteFile(held, "in use");
  WriteFile(novra3 + "\\free.class", "not in use");
  machine.refuseRestartDeleteOf = held;
  {
    const auto holder = HoldFile(held);
    EXPECT_EQ(ExitCode::kFatalError, RunUninstall(Request(RunKind::Uninstall, true)));
  }
  EXPECT_TRUE(Exists(held));
  EXPECT_FALSE(Exists(novra3 + "\\free.class")) << "what can go goes";
  EXPECT_EQ(std::vector<std::string>(), machine.deletedAtRestart) << "its folder would go with it at restart";
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_TRUE(Contains(Log(), "Cannot remove Java/lib/novra3 directory\r\n"));
}

// The box follows the steps' results and says what waits for the restart;
// the exit code follows what is left.
TEST_F(DriversTest, TheUninstallBoxSaysWhatWaitsForTheRestart) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.RunAsPlacedUninstaller();
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  {
    const auto held = HoldFile(archive);
    EXPECT_EQ(ExitCode::kRestartRequired, RunUninstall());
  }
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.\n\n"
            "The rest is removed when Windows restarts.",
            machine.boxes[0].text);
  EXPECT_TRUE(Contains(Log(), "couldn't remove " + archive + "\r\nscheduled for removal at restart: " + archive +
                                  "\r\n"));

  // Nothing is left now, though the Microsoft VM step (there is none) fails
  // and the box says "Warning!".
  ::DeleteFileA(archive.c_str());
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall());
  ASSERT_EQ(2u, machine.boxes.size());
  EXPECT_EQ("Warning!", machine.boxes[1].caption);
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.", machine.boxes[1].text);
}

TEST_F(DriversTest, ASilentInstallOverAnArchiveInUseAsksForARestart) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  const Platform::ScopedHandle held = HoldFile(machine.PlaceArchive(home));
  EXPECT_EQ(ExitCode::kRestartRequired, RunInstall(Request(RunKind::Install, true)));
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Success! (exit code 3010: restart required)\r\n")) << Log();
  EXPECT_EQ(1u, machine.replacedAtRestart.size());
}

// Run from the delivery folder ("DAZizarud.exe -u"), the uninstall removes
// the placed uninstaller and its folder itself, and leaves its own file.
TEST_F(DriversTest, AnUninstallFromTheDeliveryRemovesThePlacedUninstaller) {
  machine.AddMicrosoftVM("lib");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  const std::string folder = machine.programFiles + "\\Novra";
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall(Request(RunKind::Uninstall, true)));
  EXPECT_FALSE(Exists(folder)) << "the uninstaller, then its empty folder";
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  EXPECT_TRUE(machine.batch.program.empty()) << "no batch: this program is not ours to delete";
  EXPECT_EQ(kDelivery, SortedList(machine.package));

  // A file someone put beside the uninstaller keeps the folder.
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  WriteFile(folder + "\\notes.txt", "someone's");
  EXPECT_EQ(ExitCode::kSuccess, RunUninstall(Request(RunKind::Uninstall, true)));
  EXPECT_EQ((std::vector<std::string>{"notes.txt"}), SortedList(folder));
}

TEST_F(DriversTest, UninstallFailsWhenItsBatchCannotStart) {
  machine.AddMicrosoftVM("lib");
  ASSERT_EQ(ExitCode::kSuccess, RunInstall(Request(RunKind::Install, true)));
  machine.RunAsPlacedUninstaller();
  FailCall<&Win32Calls::CreateProcessW> noBatch(FALSE, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ExitCode::kFatalError, RunUninstall(Request(RunKind::Uninstall, true)))
      << "the uninstaller itself stays";
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}

// A person double-clicks the uninstaller in its folder (or runs it with "-u "
// or "-u -u", which install): the run installs as the dispatch says, but the
// uninstaller and everything beside it stay, and the entry still starts it.
TEST_F(DriversTest, AnInstallFromTheProductFolderKeepsTheUninstaller) {
  machine.AddMicrosoftVM("lib");
  const std::string folder = machine.programFiles + "\\Novra";
  MakeDirectories(folder);
  const std::string uninstaller = folder + "\\DUDeruzadav.exe";
  WriteFile(uninstaller, "the placed uninstaller");
  WriteFile(folder + "\\notes.txt", "someone's");
  // The program's own name as the system gives it may differ in case.
  machine.package = machine.programFiles + "\\NOVRA";
  machine.programName = "dudeRUZADAV.EXE";
  EXPECT_EQ(ExitCode::kFatalError, RunInstall()) << "nothing to unpack beside it: installed for no Java VM";
  EXPECT_EQ("the placed uninstaller", ReadFile(uninstaller));
  EXPECT_EQ((std::vector<std::string>{"DUDeruzadav.exe", "notes.txt"}), SortedList(folder));
  EXPECT_TRUE(machine.batch.program.empty()) << "no batch";
  EXPECT_EQ("\"" + uninstaller + "\" -u", machine.GetMachineString(kUninstallKey, "UninstallString"));
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "this program is the uninstaller; it stays as it is\r\nSuccess: Copying uninstaller\r\n"))
      << log;
  EXPECT_TRUE(EndsWith(log, "\nCleaning up...\r\n--------------\r\n\r\n"
                            "this program runs from the product folder; nothing there is deleted\r\n"))
      << log;
}

TEST_F(DriversTest, WhatCannotBeLookedAtCountsAsLeft) {
  EXPECT_FALSE(ProductRemains(OrgRecord())) << "a clean machine";
  OrgRecord damaged;
  damaged.state = OrgRecord::State::kDamaged;
  EXPECT_TRUE(ProductRemains(damaged)) << "a record that cannot be used may stand for packages of ours";
  for (const char* text : {"novra||", "../x|", "novra"}) {
    OrgRecord record;
    record.state = OrgRecord::State::kRead;
    record.text = text;
    EXPECT_TRUE(ProductRemains(record)) << "an element that is not a plain name: " << text;
  }
  {
    FailCall<&Win32Calls::RegOpenKeyExA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ProductRemains(OrgRecord())) << "an entry this run may not open";
  }
  FailCall<&Win32Calls::GetWindowsDirectoryW> noWindows(UINT{0}, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ProductRemains(OrgRecord())) << "packages that cannot be looked for";
}


TEST_F(DriversTest, HelpAndAnUnknownCommandLineChangeNothing) {
  machine.AddMicrosoftVM("lib");
  const struct {
    RunKind kind;
    bool silent;
    int expected;
    const char* caption;  // nullptr: no box
    const char* textStart;
  } rows[] = {
      {RunKind::Help, false, ExitCode::kSuccess, "Novra Browser Controls", "Installs Novra Browser Controls"},
      {RunKind::Help, true, ExitCode::kSuccess, nullptr, nullptr},
      {RunKind::BadCommandLine, false, ExitCode::kBadCommandLine, "Error!", "The command line was not understood."},
      {RunKind::BadCommandLine, true, ExitCode::kBadCommandLine, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(row.kind) << (row.silent ? " silent" : ""));
    machine.boxes.clear();
    EXPECT_EQ(row.expected, RunRequested(Request(row.kind, row.silent)));
    if (row.caption == nullptr) {
      EXPECT_TRUE(machine.boxes.empty());
    } else {
      ASSERT_EQ(1u, machine.boxes.size());
      EXPECT_EQ(row.caption, machine.boxes[0].caption);
      EXPECT_EQ(0u, machine.boxes[0].text.find(row.textStart)) << machine.boxes[0].text;
      for (const char* needle : {"/S, /quiet", "/LOG=path", "\n0\tsuccess\n", "\n1603\t", "\n1618\t", "\n1639\t"}) {
        EXPECT_TRUE(Contains(machine.boxes[0].text, needle)) << needle;
      }
    }
    EXPECT_FALSE(Exists(machine.temp + "\\DAZizarud.log")) << "not even a log";
    EXPECT_TRUE(machine.unzip.program.empty());
    EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
    EXPECT_EQ(kDelivery, SortedList(machine.package));
  }
}


}  // namespace
}  // namespace Vantu::Testing
