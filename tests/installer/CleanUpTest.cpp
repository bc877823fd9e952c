// The cleanup step: what it deletes, the batch it writes and how it starts it.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

TEST_F(Steps, InstallCleanupWritesAndStartsTheBatch) {
  ::DeleteFileA((machine.package + "\\LICENSE").c_str());
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string batch = machine.package + "\\TXDELSU.BAT";
  EXPECT_EQ("\"" + batch + "\"", machine.processCommandLine);
  EXPECT_EQ(machine.package, machine.processDirectory);
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | IDLE_PRIORITY_CLASS), machine.processFlags);
  EXPECT_EQ(68u, machine.processStartup.cb);
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.processStartup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.processStartup.wShowWindow);
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "ResumeThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls);
  EXPECT_FALSE(machine.Exists(machine.package + "\\NovraApplet.jar"));
  EXPECT_FALSE(machine.Exists(machine.package + "\\unzip.exe"));
  EXPECT_TRUE(machine.Exists(machine.package + "\\DAZizarud.exe"));
  const std::string text = machine.Read(batch);
  EXPECT_EQ(0u, text.find("@echo off\r\nset tries=0\r\n:Repeat1\r\ndel \"" + machine.package + "\\unzip.exe\"\r\n"));
  EXPECT_TRUE(Contains(text, ":Done\r\ndel \"" + batch + "\"\r\nexit\r\n"));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "couldn't delete file " + machine.package + "\\LICENSE\r\n"));
}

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

TEST_F(Steps, InstallCleanupWithoutAnApplicationDirectory) {
  auto installer = NewInstaller();
  {
    FailCall<&Win32Calls::GetModuleFileNameA> unknown(DWORD{0}, ERROR_ACCESS_DENIED);
    installer->CleanUp();
  }
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't get kApplication dir\r\nFailure: invalid handle value\r\n"));
  EXPECT_TRUE(machine.processCommandLine.empty());
  EXPECT_TRUE(machine.Exists(machine.package + "\\NovraApplet.jar")) << "nothing is deleted without the directory";
}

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

TEST_F(Steps, CleanupWhoseBatchCannotResumeIsAFailure) {
  FailCall<&Win32Calls::ResumeThread> refused(static_cast<DWORD>(-1), ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller();
  EXPECT_FALSE(uninstaller->CleanUp()) << "a batch that never runs deletes nothing";
  EXPECT_EQ(1, refused.Calls());
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't resume bat file process\r\n"));
}

}  // namespace
}  // namespace Vantu::Testing
