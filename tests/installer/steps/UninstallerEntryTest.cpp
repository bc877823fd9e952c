// The uninstaller's copy and its Add/Remove Programs entry.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using UninstallerEntryTest = MachineTest;

TEST_F(UninstallerEntryTest, RegistersTheUninstallerWithAQuotedCommand) {
  auto installer = NewInstaller();
  ASSERT_TRUE(installer->PlaceUninstaller());
  ASSERT_TRUE(installer->RegisterUninstall());
  const std::string uninstaller = machine.programFiles + "\\Novra\\DUDeruzadav.exe";
  EXPECT_TRUE(machine.Exists(uninstaller));
  EXPECT_EQ("\"" + uninstaller + "\" -u", machine.GetMachineString(kUninstallKey, "UninstallString"));
  EXPECT_EQ("\"" + uninstaller + "\" -u /S", machine.GetMachineString(kUninstallKey, "QuietUninstallString"));
  EXPECT_EQ(uninstaller, machine.GetMachineString(kUninstallKey, "DisplayIcon"));
}

TEST_F(UninstallerEntryTest, TheUninstallerIsACopyOfTheRunningProgram) {
  // A second download, saved beside someone else's DAZizarud.exe.
  machine.programName = "DAZizarud (1).exe";
  WriteFile(machine.package + "\\DAZizarud (1).exe", "the running program");
  WriteFile(machine.package + "\\DAZizarud.exe", "another program");
  auto installer = NewInstaller();
  ASSERT_TRUE(installer->PlaceUninstaller());
  EXPECT_EQ("the running program", machine.Read(machine.programFiles + "\\Novra\\DUDeruzadav.exe"));
  EXPECT_EQ("another program", machine.Read(machine.package + "\\DAZizarud.exe"));
}

// Held from the start of the run: the program's own file cannot be renamed
// away, replaced or written while the run lasts, and the uninstaller is a
// copy of the very bytes it was started from.
TEST_F(UninstallerEntryTest, TheUninstallerIsTheFileThisRunStartedFrom) {
  const std::string own = machine.package + "\\DAZizarud.exe";
  WriteFile(own, "the running program");
  auto installer = NewInstaller();
  EXPECT_FALSE(::MoveFileA(own.c_str(), (own + ".aside").c_str())) << "renamed away while the run lasts";
  EXPECT_FALSE(::DeleteFileA(own.c_str()));
  const Platform::ScopedHandle writer(
      ::CreateFileA(own.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.IsValid()) << "written while the run lasts";
  ASSERT_TRUE(installer->PlaceUninstaller());
  EXPECT_EQ("the running program", machine.Read(machine.programFiles + "\\Novra\\DUDeruzadav.exe"));
}

// The file named like the program is not the one the image runs from (it
// was swapped before the run could hold it): no uninstaller is placed.
DWORD WINAPI MappedFromElsewhere(HANDLE, LPVOID, LPWSTR name, DWORD size) {
  const std::wstring other = L"\\??\\C:\\windows\\system32\\kernel32.dll";
  if (size <= other.size()) return static_cast<DWORD>(other.size() + 1);
  std::wcscpy(name, other.c_str());
  return static_cast<DWORD>(other.size());
}
FARPROC WINAPI FindMappedFromElsewhere(HMODULE module, LPCSTR name) {
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && std::string(name) == "K32GetMappedFileNameW") {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&MappedFromElsewhere));
  }
  return ::GetProcAddress(module, name);
}

TEST_F(UninstallerEntryTest, AnotherFileUnderTheProgramsNameIsNoUninstaller) {
  ScopedCall elsewhere(Win32().GetProcAddress, &FindMappedFromElsewhere);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->PlaceUninstaller());
  EXPECT_FALSE(machine.Exists(machine.programFiles + "\\Novra\\DUDeruzadav.exe"));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "this program's own file could not be held as the file it runs from; no uninstaller is "
                              "placed\r\nFailure (E_NotOpen, 0x80000207): copying uninstaller\r\n"))
      << Log();
}

TEST_F(UninstallerEntryTest, AFolderNamedLikeTheUninstallerIsAFailedPlacement) {
  const std::string folder = machine.programFiles + "\\Novra\\DUDeruzadav.exe";
  MakeDirectories(folder);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->PlaceUninstaller());
  EXPECT_TRUE(List(folder).empty()) << "nothing was copied into it";
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure (E_FSNotFile, 0x80000404): copying uninstaller\r\n"));
}

TEST_F(UninstallerEntryTest, TheEntryKeepsTheRecordOfEveryInstallsOrgPackages) {
  const struct {
    const char* before;  // nullptr: no record yet
    const char* thisRun;
    const char* after;
  } rows[] = {
      {nullptr, "novra|", "novra|"},
      {nullptr, "", ""},
      {"older|", "novra|older|", "older|novra|"},
      {"novra|", "", "novra|"},
      // What an earlier record holds that names no plain folder is dropped.
      {"..|older|novra||x/y|", "novra|", "older|novra|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.before ? row.before : "(none)") << " + " << row.thisRun);
    FakeMachine::current->DeleteMachineKey(kUninstallKey);
    if (row.before != nullptr) machine.SetMachineString(kUninstallKey, "OrgPackages", row.before);
    auto installer = NewInstaller();
    installer->NotePlacedOrgPackages(row.thisRun);
    ASSERT_TRUE(installer->RegisterUninstall());
    EXPECT_EQ(row.after, machine.GetMachineString(kUninstallKey, "OrgPackages"));
  }
  // An earlier record of another type gives no names.
  FakeMachine::current->DeleteMachineKey(kUninstallKey);
  machine.SetMachineValue(kUninstallKey, "OrgPackages", REG_BINARY, "older|");
  auto installer = NewInstaller();
  installer->NotePlacedOrgPackages("novra|");
  ASSERT_TRUE(installer->RegisterUninstall());
  EXPECT_EQ("novra|", machine.GetMachineString(kUninstallKey, "OrgPackages"));
  EXPECT_FALSE(Contains(Log(), "OrgPackages")) << "a normal run logs nothing more";
}

TEST_F(UninstallerEntryTest, NoProgramFilesDirectory) {
  machine.DeleteMachineValue("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->PlaceUninstaller());
  EXPECT_FALSE(installer->RegisterUninstall());
  installer.reset();
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure: couldn't read Program Files dir\r\n"));
  EXPECT_FALSE(Contains(log, "Create DisplayIcon")) << "only DisplayName is written";
}

TEST_F(UninstallerEntryTest, RegistryThatDeniesAccess) {
  FailCall<&Win32Calls::RegCreateKeyExA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  {
    auto installer = NewInstaller();
    EXPECT_FALSE(installer->RegisterUninstall());
  }
  EXPECT_TRUE(Contains(Log(), "Failure: Open Novra Browser Controls uninstall registry key.\r\n"));
  {
    auto uninstaller = NewUninstaller();
    EXPECT_FALSE(uninstaller->UnregisterUninstall());
  }
  EXPECT_TRUE(Contains(Log(), "Failure: opening uninstall reg path\r\n"));
}

// An uninstall that has just ended leaves its batch in the product folder; on
// its third pass during the install's wait it deletes the uninstaller by
// name, then itself (passes < 0: never).
std::string gBatchFolder;
int gPassesUntilDone = 0;
int gPasses = 0;
DWORD WINAPI BatchPassesDuringTheWait(DWORD, const HANDLE*, DWORD, DWORD, DWORD) {
  if (++gPasses == gPassesUntilDone) {
    ::DeleteFileA((gBatchFolder + "\\DUDeruzadav.exe").c_str());
    ::DeleteFileA((gBatchFolder + "\\TXDELSU.BAT").c_str());
  }
  return WAIT_TIMEOUT;  // the period is over at once
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(UninstallerEntryTest, AnEarlierUninstallsBatchDoesNotTakeTheNewUninstaller) {
  gBatchFolder = machine.programFiles + "\\Novra";
  const struct {
    bool batch;
    bool folder;  // a folder of the batch's name, not a batch
    int passesUntilDone;
    int expectedWaits;
    size_t expectedCopies;
  } rows[] = {
      {false, false, 0, 0, 1},    // no batch: no wait
      {true, false, 3, 3, 2},     // the batch took the copy: it is placed again
      {true, false, -1, 150, 1},  // a batch that stays (a machine stopped mid-way): 15 s, then on
      {false, true, -1, 0, 1},    // only a batch file is an earlier cleanup
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.batch << " " << row.folder << " " << row.passesUntilDone);
    MakeDirectories(gBatchFolder);
    if (row.batch) WriteFile(gBatchFolder + "\\TXDELSU.BAT", "@echo off\r\n");
    if (row.folder) MakeDirectories(gBatchFolder + "\\TXDELSU.BAT");
    gPassesUntilDone = row.passesUntilDone;
    gPasses = 0;
    ScopedCall waits(Win32().MsgWaitForMultipleObjectsEx, &BatchPassesDuringTheWait);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->PlaceUninstaller());
    installer.reset();
    EXPECT_EQ(row.expectedWaits, gPasses);
    EXPECT_TRUE(machine.Exists(gBatchFolder + "\\DUDeruzadav.exe"));
    EXPECT_EQ(row.expectedCopies, CountOf(Log(), "Success (Ok, 0x00000200): copying uninstaller\r\n"));
    RemoveTree(gBatchFolder);
  }
}

// Removal.

TEST_F(UninstallerEntryTest, UnregisteringAMissingEntrySucceeds) {
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UnregisterUninstall());
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Success: opening uninstall reg path\r\nSuccess: deleting uninstall reg keys\r\n"
                              "removed uninstal registry entries\r\n"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}


}  // namespace
}  // namespace Vantu::Testing
