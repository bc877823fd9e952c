// The cleanup step: what it deletes, the batch it writes and how it starts it.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include <cwchar>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

// Removing LICENSE first makes one of the files cleanup deletes directly already missing, so the
// failed deletion must be logged without stopping the step.
TEST_F(Steps, InstallCleanupWritesAndStartsTheBatch) {
  ::DeleteFileA((machine.package + "\\LICENSE").c_str());
  // NewInstaller builds an installer on the fixture's fake machine, which records the process it
  // starts and the calls around it.
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string batch = machine.package + "\\TXDELSU.BAT";
  // By its bare name in its own folder: the folder's name never reaches the
  // command interpreter.
  EXPECT_EQ("TXDELSU.BAT", machine.processCommandLine);
  EXPECT_EQ(machine.package, machine.processDirectory);
  // Created suspended and at idle priority, the batch can't run before the priority calls below
  // are made and it is resumed.
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | IDLE_PRIORITY_CLASS), machine.processFlags);
  // The startup block must carry its size and ask for the window to be hidden, so no console
  // shows.
  EXPECT_EQ(68u, machine.processStartup.cb);
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.processStartup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.processStartup.wShowWindow);
  // The order is checked exactly. Both priorities are set before anything is released, the process
  // handle is closed, and only then is the thread resumed and its handle closed.
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "ResumeThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls);
  // The jar and unzip.exe are deleted directly. The running program's file stays and is left for
  // the batch.
  EXPECT_FALSE(machine.Exists(machine.package + "\\NovraApplet.jar"));
  EXPECT_FALSE(machine.Exists(machine.package + "\\unzip.exe"));
  EXPECT_TRUE(machine.Exists(machine.package + "\\DAZizarud.exe"));
  const std::string text = machine.Read(batch);
  // find returning 0 places the prologue at the very start of the file.
  EXPECT_EQ(0u, text.find("@echo off\r\nset tries=0\r\n:Pass\r\nset left=0\r\n"
                          "if exist \"unzip.exe\\*\" goto Next1\r\n"));
  EXPECT_TRUE(Contains(text, "if exist \"NovraApplet.jar\" del \"NovraApplet.jar\"\r\n"));
  EXPECT_TRUE(Contains(text, "if exist \"DAZizarud.exe\" del \"DAZizarud.exe\"\r\n"));
  EXPECT_TRUE(Contains(text, ":Done\r\ndel \"TXDELSU.BAT\"\r\nexit\r\n"));
  // This is checked over the whole text: files are named relative to the working directory checked
  // above.
  EXPECT_FALSE(Contains(text, machine.package)) << "no folder name in the batch";
  // Each test here destroys its drivers before reading the log, and these log checks rely on that
  // order.
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "couldn't delete file " + machine.package + "\\LICENSE\r\n"));
}

// The batch names the running program by machine.programName, here with a space and parentheses,
// which the quotes keep in one argument.
TEST_F(Steps, TheBatchDeletesTheRunningProgramByItsOwnName) {
  machine.programName = "DAZizarud (1).exe";
  WriteFile(machine.package + "\\DAZizarud (1).exe", "the running program");
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string text = machine.Read(machine.package + "\\TXDELSU.BAT");
  EXPECT_TRUE(Contains(text, "if exist \"DAZizarud (1).exe\" del \"DAZizarud (1).exe\"\r\n"));
  EXPECT_FALSE(Contains(text, "\"DAZizarud.exe\"")) << "another program's file is not the batch's";

  // The uninstaller writes the same kind of line for its own file name. Unlike the installer's,
  // its CleanUp reports success.
  machine.programName = "DUDeruzadav.exe";
  auto uninstaller = NewUninstaller();
  ASSERT_TRUE(uninstaller->CleanUp());
  EXPECT_TRUE(Contains(machine.Read(machine.package + "\\TXDELSU.BAT"),
                       "if exist \"DUDeruzadav.exe\" del \"DUDeruzadav.exe\"\r\n"));
}

// A read-only file is not made writable to delete it. It is logged, and the other files are still
// removed.
TEST_F(Steps, InstallCleanupNeverForcesADeletion) {
  // Copied from a CD: the delivered LICENSE is read-only.
  const std::string license = machine.package + "\\LICENSE";
  ASSERT_TRUE(::SetFileAttributesA(license.c_str(), FILE_ATTRIBUTE_READONLY));
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_TRUE(machine.Exists(license)) << "a read-only file is left, not forced";
  EXPECT_FALSE(machine.Exists(machine.package + "\\NovraApplet.jar"));
  EXPECT_FALSE(machine.Exists(machine.package + "\\unzip.exe"));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "couldn't delete file " + license + "\r\n"));
  ::SetFileAttributesA(license.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Without the application directory, two failures are logged in this order, no process is started,
// and nothing is deleted.
TEST_F(Steps, InstallCleanupWithoutAnApplicationDirectory) {
  auto installer = NewInstaller();
  {
    // The failure lasts only for this block, so NewInstaller above still sees the working call.
    FailCall<&Win32Calls::GetModuleFileNameW> unknown(DWORD{0}, ERROR_ACCESS_DENIED);
    installer->CleanUp();
  }
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't get kApplication dir\r\nFailure: invalid handle value\r\n"));
  EXPECT_TRUE(machine.processCommandLine.empty());
  EXPECT_TRUE(machine.Exists(machine.package + "\\NovraApplet.jar")) << "nothing is deleted without the directory";
}

// With CreateFileA failing, neither driver can create the batch. The uninstaller returns false,
// and the installer starts nothing.
TEST_F(Steps, CleanupWhoseBatchCannotBeMade) {
  FailCall<&Win32Calls::CreateFileA> denied(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller();
  EXPECT_FALSE(uninstaller->CleanUp());
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_TRUE(machine.processCommandLine.empty()) << "no process without a batch";
  installer.reset();
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: invalid handle value\r\n"));
}

// A failed CreateProcessA returns before any priority is changed, so machine.calls stays empty,
// and the written batch is left in place.
TEST_F(Steps, CleanupWhoseBatchCannotStart) {
  FailCall<&Win32Calls::CreateProcessA> refused(FALSE, ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller();
  EXPECT_FALSE(uninstaller->CleanUp());
  EXPECT_TRUE(machine.calls.empty()) << "priorities stay as they were";
  EXPECT_TRUE(machine.Exists(machine.package + "\\TXDELSU.BAT")) << "the batch stays behind";
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't create process for bat file\r\n"));
  EXPECT_FALSE(Contains(Log(), "successfully started"));
}

// (DWORD)-1 is ResumeThread's failure value.
TEST_F(Steps, CleanupWhoseBatchCannotResumeEndsIt) {
  FailCall<&Win32Calls::ResumeThread> refused(static_cast<DWORD>(-1), ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller();
  EXPECT_FALSE(uninstaller->CleanUp()) << "a batch that never runs deletes nothing";
  // Resuming is tried exactly once, with no retry.
  EXPECT_EQ(1, refused.Calls());
  // The sequence matches a successful run up to the resume, which becomes a TerminateThread. The
  // thread handle is still closed afterwards.
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "TerminateThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls)
      << "the suspended batch is ended, not left for ever";
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't create process for bat file\r\n"));
  EXPECT_FALSE(Contains(Log(), "successfully started"));
}

// With WriteFile failing, each driver writes once, two calls in all, and deletes the partial batch
// instead of starting it.
TEST_F(Steps, ABatchWrittenShortIsNeverStarted) {
  // A full disk: the write stops half way.
  FailCall<&Win32Calls::WriteFile> full(FALSE, ERROR_DISK_FULL);
  auto uninstaller = NewUninstaller();
  EXPECT_FALSE(uninstaller->CleanUp());
  auto installer = NewInstaller();
  installer->CleanUp();
  EXPECT_EQ(2, full.Calls());
  EXPECT_TRUE(machine.processCommandLine.empty()) << "no process for a batch cut short";
  EXPECT_FALSE(machine.Exists(machine.package + "\\TXDELSU.BAT")) << "the cut batch is removed";
  uninstaller.reset();
  installer.reset();
  // A failed write is logged with the same message as a batch file that couldn't be created.
  EXPECT_TRUE(Contains(Log(), "Failure: invalid handle value\r\n"));
  EXPECT_FALSE(Contains(Log(), "successfully started"));
}

// The interpreter's names for a file: its own when the OEM code page holds
// it, else its short name; none when neither converts. Here the program's
// own long name counts as one the OEM code page lacks.
int WINAPI NoExactOem(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                      LPBOOL usedDefault) {
  // Other texts convert normally. Any text starting with the 9-character program name is reported
  // as needing the default character.
  const int result = ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
  if (usedDefault != nullptr && std::wcsncmp(text, L"DAZizarud", 9) == 0) *usedDefault = TRUE;
  return result;
}
// This follows GetShortPathNameW: when the buffer is too small it returns the size needed
// including the NUL, otherwise it copies and returns the length without it. For example, 18
// characters means 19 needed and 18 returned.
DWORD WINAPI ShortName(LPCWSTR, LPWSTR out, DWORD size) {
  const wchar_t name[] = L"C:\\DL\\DAZIZA~1.EXE";
  if (size < sizeof name / sizeof name[0]) return sizeof name / sizeof name[0];
  std::wcscpy(out, name);
  return sizeof name / sizeof name[0] - 1;
}

TEST_F(Steps, BatchNamesAreOwnOemOrShortOrNone) {
  Vantu::CFSPath file;
  file.SetLocal("C:\\dl\\DAZizarud.exe");
  CString name;
  // A name the OEM code page holds is used as it is.
  ASSERT_TRUE(NameForBatch(file, name));
  EXPECT_STREQ("DAZizarud.exe", name.GetText());

  {
    ScopedCall oem(Win32().WideCharToMultiByte, &NoExactOem);
    ScopedCall shortName(Win32().GetShortPathNameW, &ShortName);
    // Only the last part of the short path, DAZIZA~1.EXE, becomes the name, not the whole path.
    ASSERT_TRUE(NameForBatch(file, name));
  }
  EXPECT_STREQ("DAZIZA~1.EXE", name.GetText()) << "the short name when the own one has no OEM form";

  CString kept("kept");
  {
    ScopedCall oem(Win32().WideCharToMultiByte, &NoExactOem);
    FailCall<&Win32Calls::GetShortPathNameW> none(DWORD{0}, ERROR_INVALID_PARAMETER);
    // When neither name converts, NameForBatch returns false and leaves its output as it was.
    EXPECT_FALSE(NameForBatch(file, kept));
  }
  EXPECT_STREQ("kept", kept.GetText());
}

// Only OEM conversions fail. ANSI ones still work, so the files can still be found and the batch
// written.
TEST_F(Steps, AFileTheBatchCannotNameStaysAndIsLogged) {
  // The OEM code page holds none of the names; the ANSI one holds all.
  ScopedCall oem(Win32().WideCharToMultiByte,
                 +[](UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int size, LPCCH fallback,
                     LPBOOL usedDefault) WINAPI -> int {
                   if (codePage != CP_OEMCP) {
                     return ::WideCharToMultiByte(codePage, flags, text, length, out, size, fallback, usedDefault);
                   }
                   if (usedDefault != nullptr) *usedDefault = TRUE;
                   return 0;
                 });
  FailCall<&Win32Calls::GetShortPathNameW> none(DWORD{0}, ERROR_INVALID_PARAMETER);
  machine.programName = "DUDeruzadav.exe";
  auto uninstaller = NewUninstaller();
  // The program's file is left out of the batch, but the batch still starts and still deletes
  // itself.
  EXPECT_TRUE(uninstaller->CleanUp()) << "the batch still starts, and deletes itself";
  const std::string text = machine.Read(machine.package + "\\TXDELSU.BAT");
  EXPECT_FALSE(Contains(text, "DUDeruzadav.exe")) << "no loop that could never succeed";
  EXPECT_TRUE(Contains(text, "del \"TXDELSU.BAT\""));
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "no name for " + machine.package + "\\DUDeruzadav.exe in the clean up batch; it stays\r\n"));
}

}  // namespace
}  // namespace Vantu::Testing
