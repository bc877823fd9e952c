// The cleanup step: what it deletes, the batch it writes and how it starts it.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

#include "installer/product/CleanupBatch.h"
#include "platform/ScopedHandles.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using CleanUpTest = MachineTest;

TEST_F(CleanUpTest, InstallCleanupWritesAndStartsTheBatch) {
  ::DeleteFileA((machine.package + "\\LICENSE").c_str());
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string batch = machine.package + "\\TXDELSU.BAT";
  // The system's own interpreter by its full path; the batch by its name in
  // its own folder: the folder's name never reaches the command line, and
  // the Command Processor keys' AutoRun and delayed expansion are off.
  const std::string interpreter = SystemDirectory() + "\\cmd.exe";
  EXPECT_EQ(interpreter, machine.batch.program);
  EXPECT_EQ("\"" + interpreter + "\" /D /V:OFF /E:ON /C .\\TXDELSU.BAT", machine.batch.commandLine);
  EXPECT_EQ(machine.package, machine.batch.directory);
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | IDLE_PRIORITY_CLASS), machine.batch.flags);
  EXPECT_EQ(static_cast<DWORD>(sizeof(STARTUPINFOW)), machine.batch.startup.cb);
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.batch.startup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.batch.startup.wShowWindow);
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "ResumeThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls);
  // The person's rights: the delivery folder is the person's, and the batch
  // deletes only what the person may delete anyway.
  EXPECT_TRUE(machine.batch.withToken);
  EXPECT_TRUE(machine.batch.administratorsDenyOnly) << "what Wine's restricted token shows faithfully";
  EXPECT_EQ(static_cast<DWORD>(DISABLE_MAX_PRIVILEGE), machine.restrictedTokenFlags);
  EXPECT_EQ("S-1-16-8192", machine.tokenIntegrity) << "medium integrity asked for";
  // Nothing there is deleted with this program's rights: the batch deletes
  // it all, the program's own file last.
  EXPECT_TRUE(machine.Exists(machine.package + "\\NovraApplet.jar"));
  EXPECT_TRUE(machine.Exists(machine.package + "\\unzip.exe"));
  EXPECT_TRUE(machine.Exists(machine.package + "\\DAZizarud.exe"));
  const std::string text = machine.Read(batch);
  EXPECT_EQ(0u, text.find("@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nset tries=0\r\n:Pass\r\nset left=0\r\n"
                          "if exist \"unzip.exe\\*\" goto Next1\r\n"));
  EXPECT_TRUE(Contains(text, "if exist \"NovraApplet.jar\" del \"NovraApplet.jar\"\r\nif exist \"NovraApplet.jar\" goto Done\r\n"));
  EXPECT_TRUE(Contains(text, "if exist \"LICENSE\" del \"LICENSE\"\r\n"));
  EXPECT_TRUE(Contains(text, "if exist \"DAZizarud.exe\" del \"DAZizarud.exe\"\r\nif exist \"DAZizarud.exe\" set left=1\r\n"));
  EXPECT_TRUE(Contains(text, "\"" + SystemDirectory() + "\\ping.exe\" -n 2 127.0.0.1 >nul\r\n"))
      << "the wait by the system folder's path the program resolved";
  EXPECT_TRUE(Contains(text, ":Done\r\ndel \"TXDELSU.BAT\"\r\nexit\r\n"));
  EXPECT_FALSE(Contains(text, machine.package)) << "no folder name in the batch";
}

TEST_F(CleanUpTest, TheBatchDeletesTheRunningProgramByItsOwnName) {
  machine.programName = "DAZizarud (1).exe";
  WriteFile(machine.package + "\\DAZizarud (1).exe", "the running program");
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string text = machine.Read(machine.package + "\\TXDELSU.BAT");
  EXPECT_TRUE(Contains(text, "if exist \"DAZizarud (1).exe\" del \"DAZizarud (1).exe\"\r\n"));
  EXPECT_FALSE(Contains(text, "\"DAZizarud.exe\"")) << "another program's file is not the batch's";

  machine.programName = "DUDeruzadav.exe";
  auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
  ASSERT_TRUE(uninstaller->CleanUp());
  EXPECT_TRUE(Contains(machine.Read(machine.package + "\\TXDELSU.BAT"),
                       "if exist \"DUDeruzadav.exe\" del \"DUDeruzadav.exe\"\r\n"));
}

// The uninstaller's batch removes its own folder last: its interpreter
// starts in the parent folder and enters the product folder itself, so that
// the console it makes never holds the folder it removes.
TEST_F(CleanUpTest, TheUninstallersBatchStartsFromTheParentFolder) {
  machine.programName = "DUDeruzadav.exe";
  auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
  ASSERT_TRUE(uninstaller->CleanUp());
  const std::string interpreter = SystemDirectory() + "\\cmd.exe";
  EXPECT_EQ("\"" + interpreter + "\" /D /V:OFF /E:ON /C cd Novra&&.\\TXDELSU.BAT", machine.batch.commandLine);
  EXPECT_EQ(machine.package.substr(0, machine.package.rfind('\\')), machine.batch.directory);
  EXPECT_FALSE(machine.batch.withToken) << "Program Files is the administrators'";
  EXPECT_TRUE(Contains(machine.Read(machine.package + "\\TXDELSU.BAT"), "del \"TXDELSU.BAT\" & cd .. & start \"\" /b "));
}

TEST_F(CleanUpTest, InstallCleanupNeverForcesADeletion) {
  // Copied from a CD: the delivered LICENSE is read-only.
  const std::string license = machine.package + "\\LICENSE";
  ASSERT_TRUE(::SetFileAttributesA(license.c_str(), FILE_ATTRIBUTE_READONLY));
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_TRUE(machine.Exists(license)) << "a read-only file is left, not forced";
  EXPECT_FALSE(Contains(machine.Read(machine.package + "\\TXDELSU.BAT"), "LICENSE")) << "nor tried by the batch";
  installer.reset();
  EXPECT_TRUE(Contains(Log(), license + " is read-only; it stays\r\n"));
  ::SetFileAttributesA(license.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Without the person's rights no batch is started in the person's folder:
// the delivered files stay.
TEST_F(CleanUpTest, WithoutThePersonsRightsNoBatchStarts) {
  FailCall<&Win32Calls::CreateRestrictedToken> refused(FALSE, ERROR_ACCESS_DENIED);
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_EQ(1, refused.Calls());
  EXPECT_TRUE(machine.batch.program.empty());
  EXPECT_TRUE(machine.calls.empty()) << "priorities stay as they were";
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't make the person's rights for the clean up batch\r\n"));
  // The uninstaller's batch, in Program Files, keeps the program's rights.
  auto uninstaller = NewUninstaller(true);
  EXPECT_TRUE(uninstaller->CleanUp());
  EXPECT_FALSE(machine.batch.withToken);
}

TEST_F(CleanUpTest, InstallCleanupWithoutAnApplicationDirectory) {
  auto installer = NewInstaller();
  {
    FailCall<&Win32Calls::GetModuleFileNameW> unknown(DWORD{0}, ERROR_ACCESS_DENIED);
    installer->CleanUp();
  }
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't get kApplication dir\r\nFailure: invalid handle value\r\n"));
  EXPECT_TRUE(machine.batch.program.empty());
  EXPECT_TRUE(machine.Exists(machine.package + "\\NovraApplet.jar")) << "nothing is deleted without the directory";
}

// The folder refuses the batch file (and only it: the log is written).
HANDLE WINAPI RefuseTheBatch(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                             DWORD flags, HANDLE templateFile) {
  const std::wstring path = name;
  if (path.size() >= 11 && path.compare(path.size() - 11, 11, L"TXDELSU.BAT") == 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

TEST_F(CleanUpTest, CleanupWhoseBatchCannotBeMade) {
  ScopedCall denied(Win32().CreateFileW, &RefuseTheBatch);
  auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
  EXPECT_FALSE(uninstaller->CleanUp());
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_TRUE(machine.batch.program.empty()) << "no process without a batch";
  installer.reset();
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: invalid handle value\r\n"));
}

TEST_F(CleanUpTest, CleanupWhoseBatchCannotStart) {
  for (const bool noInterpreter : {false, true}) {
    SCOPED_TRACE(noInterpreter ? "no system directory to find the interpreter in" : "the system refuses");
    FailCall<&Win32Calls::CreateProcessW> refused(FALSE, ERROR_ACCESS_DENIED);
    std::optional<FailCall<&Win32Calls::GetSystemDirectoryW>> noSystem;
    if (noInterpreter) noSystem.emplace(UINT{0}, ERROR_ACCESS_DENIED);
    ::DeleteFileA((machine.package + "\\TXDELSU.BAT").c_str());
    auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
    EXPECT_FALSE(uninstaller->CleanUp());
    EXPECT_EQ(0, refused.Calls() - (noInterpreter ? 0 : 1)) << "nothing is started by a bare name";
    EXPECT_TRUE(machine.calls.empty()) << "priorities stay as they were";
    uninstaller.reset();
    // Without the system folder there is no batch to name its waits by.
    EXPECT_EQ(!noInterpreter, machine.Exists(machine.package + "\\TXDELSU.BAT")) << "the batch stays behind";
    EXPECT_TRUE(Contains(Log(), noInterpreter ? "Failure: no name for the system folder in the clean up batch\r\n"
                                              : "Failure: couldn't create process for bat file\r\n"));
    EXPECT_FALSE(Contains(Log(), "successfully started"));
  }
}

TEST_F(CleanUpTest, CleanupWhoseBatchCannotResumeEndsIt) {
  FailCall<&Win32Calls::ResumeThread> refused(static_cast<DWORD>(-1), ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
  EXPECT_FALSE(uninstaller->CleanUp()) << "a batch that never runs deletes nothing";
  EXPECT_EQ(1, refused.Calls());
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "TerminateThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls)
      << "the suspended batch is ended, not left for ever";
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't create process for bat file\r\n"));
  EXPECT_FALSE(Contains(Log(), "successfully started"));
}

// A write that reports success for part of the bytes, as a full disk or a
// network folder may: half the batch reaches the file.
BOOL WINAPI HalfWrite(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
  return ::WriteFile(file, buffer, count / 2, written, overlapped);
}

TEST_F(CleanUpTest, ABatchWrittenShortIsNeverStarted) {
  for (const bool reportsSuccess : {false, true}) {
    SCOPED_TRACE(reportsSuccess ? "the write says it succeeded" : "the write fails");
    // A full disk: the write stops half way.
    FailCall<&Win32Calls::WriteFile> full(FALSE, ERROR_DISK_FULL);
    std::optional<ScopedCall<decltype(Win32Calls::WriteFile)>> half;
    if (reportsSuccess) half.emplace(Win32().WriteFile, &HalfWrite);
    auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
    EXPECT_FALSE(uninstaller->CleanUp());
    auto installer = NewInstaller();
    installer->CleanUp();
    EXPECT_EQ(reportsSuccess ? 0 : 2, full.Calls());
    EXPECT_TRUE(machine.batch.program.empty()) << "no process for a batch cut short";
    EXPECT_FALSE(machine.Exists(machine.package + "\\TXDELSU.BAT")) << "the cut batch is removed";
    uninstaller.reset();
    installer.reset();
    EXPECT_TRUE(Contains(Log(), "Failure: invalid handle value\r\n"));
    EXPECT_FALSE(Contains(Log(), "successfully started"));
  }
}

// The interpreter's names for a file: its own when the OEM code page holds
// it, else its short name; none when neither converts. Here the program's
// own long name counts as one the OEM code page lacks.
int WINAPI NoExactOem(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                      LPBOOL usedDefault) {
  const int result = ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
  if (usedDefault != nullptr && std::wcsncmp(text, L"DAZizarud", 9) == 0) *usedDefault = TRUE;
  return result;
}
DWORD WINAPI ShortName(LPCWSTR, LPWSTR out, DWORD size) {
  const wchar_t name[] = L"C:\\DL\\DAZIZA~1.EXE";
  if (size < sizeof name / sizeof name[0]) return sizeof name / sizeof name[0];
  std::wcscpy(out, name);
  return sizeof name / sizeof name[0] - 1;
}

TEST_F(CleanUpTest, BatchNamesAreOwnOemOrShortOrNone) {
  Vantu::CFSPath file;
  file.SetLocal("C:\\dl\\DAZizarud.exe");
  CString name;
  ASSERT_TRUE(NameForBatch(file, name));
  EXPECT_STREQ("DAZizarud.exe", name.GetText());

  {
    ScopedCall oem(Win32().WideCharToMultiByte, &NoExactOem);
    ScopedCall shortName(Win32().GetShortPathNameW, &ShortName);
    ASSERT_TRUE(NameForBatch(file, name));
  }
  EXPECT_STREQ("DAZIZA~1.EXE", name.GetText()) << "the short name when the own one has no OEM form";

  CString kept("kept");
  {
    ScopedCall oem(Win32().WideCharToMultiByte, &NoExactOem);
    FailCall<&Win32Calls::GetShortPathNameW> none(DWORD{0}, ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(NameForBatch(file, kept));
  }
  EXPECT_STREQ("kept", kept.GetText());
}

TEST_F(CleanUpTest, AFileTheBatchCannotNameStaysAndIsLogged) {
  // The OEM code page does not hold the uninstaller's name; the ANSI one does.
  ScopedCall oem(Win32().WideCharToMultiByte,
                 +[](UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                     LPBOOL usedDefault) WINAPI -> int {
                   if (codePage != CP_OEMCP || std::wcsstr(text, L"DUDeruzadav") == nullptr) {
                     return ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
                   }
                   if (usedDefault != nullptr) *usedDefault = TRUE;
                   return 0;
                 });
  FailCall<&Win32Calls::GetShortPathNameW> none(DWORD{0}, ERROR_INVALID_PARAMETER);
  machine.programName = "DUDeruzadav.exe";
  auto uninstaller = NewUninstaller(true);  // the placed uninstaller runs
  EXPECT_TRUE(uninstaller->CleanUp()) << "the batch still starts, and deletes itself";
  const std::string text = machine.Read(machine.package + "\\TXDELSU.BAT");
  EXPECT_FALSE(Contains(text, "DUDeruzadav.exe")) << "no loop that could never succeed";
  EXPECT_TRUE(Contains(text, "del \"TXDELSU.BAT\""));
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "no name for " + machine.package + "\\DUDeruzadav.exe in the clean up batch; it stays\r\n"));
}

// Runs the batch the step wrote in folder with the system's interpreter and
// the given arguments, as the interpreter of that machine would, and waits
// for it (at most half a minute).
void RunBatch(const std::string& folder, const std::string& arguments) {
  const std::string interpreter = SystemDirectory() + "\\cmd.exe";
  std::string line = "\"" + interpreter + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  Require(::CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           folder.c_str(), &startup, &started) != FALSE,
          "cannot start " + line);
  const Platform::ScopedProcessInformation batch(started);
  Require(::WaitForSingleObject(batch.process.Get(), 30000) == WAIT_OBJECT_0, "the batch did not end: " + line);
}

// A program saved as "Setup!x!.exe" beside an unrelated "Setup.exe": where
// delayed expansion is on (the machine's Command Processor key can turn it on
// for every batch), "!x!" would read as an empty variable and name the other
// file. The batch deletes its own files only, with the interpreter started
// as the program starts it and with delayed expansion forced on.
TEST_F(CleanUpTest, TheBatchDeletesItsOwnFilesUnderEitherExpansion) {
  const std::string unrelated = machine.package + "\\Setup.exe";
  machine.programName = "Setup!x!.exe";
  std::string arguments;
  for (const wchar_t* c = kBatchArguments; *c != 0; ++c) arguments += static_cast<char>(*c);
  for (const std::string& how : {arguments, std::string("/D /V:ON /C .\\TXDELSU.BAT")}) {
    SCOPED_TRACE(how);
    WriteFile(machine.package + "\\Setup!x!.exe", "this program");
    WriteFile(unrelated, "someone else's");
    auto installer = NewInstaller();
    installer->CleanUp();
    installer.reset();
    RunBatch(machine.package, how);
    EXPECT_EQ("someone else's", ReadFile(unrelated));
    EXPECT_EQ((std::vector<std::string>{"DAZizarud.exe", "Setup.exe"}), SortedList(machine.package))
        << "the program and the batch went, and nothing else the batch names";
  }
}

}  // namespace
}  // namespace Vantu::Testing
