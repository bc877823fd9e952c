// Installing for the Microsoft VM: the unzip tool's start and the wait for its packages.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

// With both lib and trustlib present, the install targets lib. The default unzipRunsFor of 0 makes
// the first check end the tool, hence "after 0 checks" in the log.
TEST_F(Steps, MicrosoftVMStartsItsOwnUnzipToolHidden) {
  machine.AddMicrosoftVM("lib");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string tool = machine.package + "\\unzip.exe";
  // StartProcess compares against the exact path, so a bare "unzip.exe" or a search path would
  // fail here.
  EXPECT_EQ(tool, machine.unzip.program) << "by its full path as the program itself, never searched for";
  EXPECT_EQ("\"" + tool + "\" -o NovraApplet.jar -d " + lib + " -x META-INF/*", machine.unzip.commandLine);
  EXPECT_EQ(machine.package, machine.unzip.directory);
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | CREATE_NO_WINDOW), machine.unzip.flags);
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.unzip.startup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.unzip.startup.wShowWindow);
  // In a job that ends it with this program, before it runs; the step keeps
  // its process until the tool has ended.
  EXPECT_EQ((std::vector<std::string>{"AssignProcessToJobObject(unzip process)", "ResumeThread(unzip thread)",
                                      "CloseHandle(unzip thread)", "CloseHandle(unzip process)"}),
            machine.calls);
  // The log is read only after the installer is destroyed.
  installer.reset();
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Success (Ok, 0x00000200): " + lib + "\r\nSuccess: Unpacking Novra JAR file\r\n"
                            "novra3 appearred after 0 checks\r\n"));
  EXPECT_FALSE(Contains(log, "trustlib")) << "with lib present, trustlib is not tested";
}

TEST_F(Steps, MicrosoftVMQuotesADirectoryWithBlanks) {
  // Folder makes "My Windows" in the scratch area, and the fake Windows-directory query then
  // reports this path with a blank.
  machine.windows = machine.Folder("My Windows");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  EXPECT_TRUE(EndsWith(machine.unzip.commandLine,
                       "\" -o NovraApplet.jar -d \"" + machine.windows + "\\JAVA\\trustlib\" -x META-INF/*"))
      << machine.unzip.commandLine;
  // The quoted -d was parsed by StartUnzip, and EndUnzip created novra3 in the directory that the
  // quotes enclose.
  EXPECT_TRUE(machine.Exists(machine.windows + "\\JAVA\\trustlib\\novra3"));
}

TEST_F(Steps, MicrosoftVMWhoseToolCannotStart) {
  const std::string tool = machine.package + "\\unzip.exe";
  const struct {
    const char* what;
    void (*prepare)(FakeMachine&, const std::string&);
    bool asked;
  } rows[] = {
      {"the system refuses", [](FakeMachine& m, const std::string&) { m.unzipStarts = false; }, true},
      {"no unzip.exe was delivered", [](FakeMachine&, const std::string& t) { ::DeleteFileA(t.c_str()); }, false},
      {"a folder is named unzip.exe",
       [](FakeMachine&, const std::string& t) {
         ::DeleteFileA(t.c_str());
         ::CreateDirectoryA(t.c_str(), nullptr);
       },
       false},
  };
  // Each row starts from a blank unzip record and an empty log on the same machine; AddMicrosoftVM
  // again is harmless.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeMachine::current->unzip = StartedProgram();
    WriteFile(machine.temp + "\\DAZizarud.log", "");
    machine.AddMicrosoftVM("lib");
    row.prepare(machine, tool);
    auto installer = NewInstaller();
    EXPECT_FALSE(installer->InstallForMicrosoftVM());
    // StartProcess records the tool before it refuses, so only the refused row sets the program. A
    // missing tool or a folder named unzip.exe never reaches CreateProcessW.
    EXPECT_EQ(row.asked, !machine.unzip.program.empty()) << "a tool that is not a file is never started";
    EXPECT_EQ("Unable to install Novra for Microsoft VM.\n\n", std::string(installer->summary.GetText()));
    EXPECT_EQ("", std::string(installer->vmList.GetText()));
    installer.reset();
    EXPECT_TRUE(Contains(Log(), "Failure: Unpacking Novra JAR file\r\n"));
  }
}

TEST_F(Steps, MicrosoftVMGivesUpAfterTheBound) {
  machine.AddMicrosoftVM("lib");
  // With -1 the tool never ends, so the installer keeps waiting until its own bound.
  machine.unzipRunsFor = -1;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  EXPECT_EQ(150u, machine.unzipWaits.size());
  EXPECT_EQ("Unable to extract Novra files for Microsoft VM installation.\n\n", std::string(installer->summary.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "novra3 didn't appear after 15 seconds\r\n"));
}

TEST_F(Steps, MicrosoftVMCountsTheChecksUntilTheToolEnds) {
  machine.AddMicrosoftVM("lib");
  // WaitFor ends the tool on the check after 150 waits, the last one the installer makes.
  machine.unzipRunsFor = 150;  // ends at the last check
  {
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForMicrosoftVM());
  }
  EXPECT_TRUE(Contains(Log(), "novra3 appearred after 150 checks\r\n"));
  EXPECT_EQ(150u, machine.unzipWaits.size());
}

TEST_F(Steps, AnOldPackageDoesNotHideADamagedArchive) {
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((machine.windows + "\\JAVA\\lib\\novra3").c_str(), nullptr);  // an earlier version's
  // A novra3 folder from before this run exists, but the tool creates nothing and exits with 2
  // after three waits; the install must still fail.
  machine.unzipExtracts = false;
  machine.unzipExitCode = 2;  // damaged archive
  machine.unzipRunsFor = 3;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  EXPECT_EQ("", std::string(installer->vmList.GetText()));
  EXPECT_EQ("Unable to extract Novra files for Microsoft VM installation.\n\n", std::string(installer->summary.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "unzip.exe failed with exit code 2\r\nnovra3 didn't appear after 15 seconds\r\n"));
  EXPECT_FALSE(Contains(Log(), "appearred"));
}

TEST_F(Steps, AToolStillRunningAfterTheBoundIsEnded) {
  machine.AddMicrosoftVM("lib");
  machine.unzipRunsFor = -1;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // After the bound, TerminateProcess on the tool comes before its process handle is closed.
  EXPECT_EQ((std::vector<std::string>{"AssignProcessToJobObject(unzip process)", "ResumeThread(unzip thread)",
                                      "CloseHandle(unzip thread)", "TerminateProcess(unzip process)",
                                      "CloseHandle(unzip process)"}),
            machine.calls);
}

TEST_F(Steps, TheExtractionRecordsOnlyTheFoldersItMadeUnderOrg) {
  machine.AddMicrosoftVM("lib");
  const std::string org = machine.windows + "\\JAVA\\lib\\org";
  // The org folder already exists, so only org\novra is new, and only it is recorded.
  MakeDirectories(org + "\\w3c");  // another vendor's
  {
    auto installer = NewInstaller();
    ASSERT_TRUE(installer->InstallForMicrosoftVM());
    EXPECT_EQ("lib\\novra|", std::string(installer->orgPackages.GetText()));
  }
  // Installed again: org\novra was there before this run, so this run made nothing.
  auto again = NewInstaller();
  ASSERT_TRUE(again->InstallForMicrosoftVM());
  EXPECT_EQ("", std::string(again->orgPackages.GetText()));
}

TEST_F(Steps, MicrosoftVMWaitsOnTheToolTenthsOfASecond) {
  machine.AddMicrosoftVM("lib");
  machine.unzipRunsFor = -1;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // Every wait on the tool is 100 ms; the fake returns at once, so the test does not sleep.
  EXPECT_EQ(std::vector<DWORD>(150, 100u), machine.unzipWaits) << "150 waits of 100 ms on the tool: 15 seconds";
}

TEST_F(Steps, MicrosoftVMWithoutAWindowsDirectory) {
  // GetWindowsDirectoryW is made to fail with access denied, so the installer shows an error box
  // and reports failure before any tool starts.
  FailCall<&Win32Calls::GetWindowsDirectoryW> unknown(0u, ERROR_ACCESS_DENIED);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Unable to get Windows directory location", machine.boxes[0].text);
  EXPECT_EQ("Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_EQ("", std::string(installer->summary.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure (E_NoAccess, 0x80000203): Unable to get Windows system dir\r\n"));
}

}  // namespace
}  // namespace Vantu::Testing
