// Installing for the Microsoft VM: the unzip tool's start and the wait for its packages.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using MicrosoftVMTest = MachineTest;

// Both a lib and a trustlib layout are registered, so the test can show that lib is chosen and
// trustlib is never examined. The expected start is precise: a full program path, a working folder
// in the package, a suspended and windowless process, and a hidden startup window. Before the tool
// can resume, the expected call order puts it in a job.
TEST_F(MicrosoftVMTest, MicrosoftVMStartsItsOwnUnzipToolHidden) {
  machine.AddMicrosoftVM("lib");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  // lib is the expected target. Its path has no blanks here, so it appears unquoted in the command
  // line below.
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string tool = machine.package + "\\unzip.exe";
  EXPECT_EQ(tool, machine.unzip.program) << "by its full path as the program itself, never searched for";
  // Only the program path is quoted. The -d target stays bare because it holds no blank, unlike
  // the next test. The -x pattern keeps the META-INF entries from being unpacked.
  EXPECT_EQ("\"" + tool + "\" -o -R NovraApplet.jar -d " + lib + " -x META-INF/*", machine.unzip.commandLine);
  EXPECT_EQ(machine.package, machine.unzip.directory);
  // CREATE_SUSPENDED lets the job assignment happen before the tool executes any instruction.
  // CREATE_NO_WINDOW keeps a console window from appearing.
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | CREATE_NO_WINDOW), machine.unzip.flags);
  // STARTF_USESHOWWINDOW is what makes Windows honour wShowWindow. Without it, SW_HIDE would be
  // ignored.
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.unzip.startup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.unzip.startup.wShowWindow);
  // In a job that ends it with this program, before it runs; the step keeps
  // its process until the tool has ended.
  EXPECT_EQ((std::vector<std::string>{"AssignProcessToJobObject(unzip process)", "ResumeThread(unzip thread)",
                                      "CloseHandle(unzip thread)", "CloseHandle(unzip process)"}),
            machine.calls);
  // The installer is released before the log is read, as the tests here do before their log
  // checks.
  installer.reset();
  const std::string log = Log();
  // The three lines are adjacent: the target folder, the unpacking success, then the wait finding
  // novra3 after 0 checks, because the fake tool by default ends at once.
  EXPECT_TRUE(Contains(log, "Success (Ok, 0x00000200): " + lib + "\r\nSuccess: Unpacking Novra JAR file\r\n"
                            "novra3 appearred after 0 checks\r\n"));
  EXPECT_FALSE(Contains(log, "trustlib")) << "with lib present, trustlib is not tested";
}

// When the Windows folder name holds a blank, the whole -d argument must be quoted. Only trustlib
// exists here, so it is the target.
TEST_F(MicrosoftVMTest, MicrosoftVMQuotesADirectoryWithBlanks) {
  // Folder gives a fresh Windows root whose name contains a blank.
  machine.windows = machine.Folder("My Windows");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  // EndsWith skips the quoted program path, which the first test already checks in full.
  EXPECT_TRUE(EndsWith(machine.unzip.commandLine,
                       "\" -o -R NovraApplet.jar -d \"" + machine.windows + "\\JAVA\\trustlib\" -x META-INF/*"))
      << machine.unzip.commandLine;
  // The fake tool really extracts, so novra3 under trustlib shows that the quoted path reached the
  // right folder.
  EXPECT_TRUE(machine.Exists(machine.windows + "\\JAVA\\trustlib\\novra3"));
}

// Three ways the tool fails to start. Each must fail the step with the same summary, an empty VM
// list and the same log line. Only the first row ever asks the system to start the tool.
TEST_F(MicrosoftVMTest, MicrosoftVMWhoseToolCannotStart) {
  const std::string tool = machine.package + "\\unzip.exe";
  // prepare damages the machine before the installer exists. asked is whether the fake machine
  // should end up holding a start request.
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
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The start recorded in the previous row is cleared. Otherwise the rows with asked false would
    // still see the earlier program path.
    FakeMachine::current->unzip = StartedProgram();
    // The log file is emptied, so the failure line found at the end belongs to this row alone.
    WriteFile(machine.temp + "\\DAZizarud.log", "");
    // The machine is not renewed between rows, so the layout is added again on each pass.
    machine.AddMicrosoftVM("lib");
    // prepare runs after the layout is added and before the installer is built, so the installer
    // meets the damaged state from its start.
    row.prepare(machine, tool);
    auto installer = NewInstaller();
    EXPECT_FALSE(installer->InstallForMicrosoftVM());
    // program is non-empty exactly when a start was requested. In the refusal row the request is
    // made and the fake system turns it down.
    EXPECT_EQ(row.asked, !machine.unzip.program.empty()) << "a tool that is not a file is never started";
    // A tool that never ran yields the general install summary. It does not yield the extraction
    // summary that later rows in this file expect.
    EXPECT_EQ("Unable to install Novra for Microsoft VM.\n\n", std::string(installer->GetSummary().GetText()));
    // A failed step adds no VM line.
    EXPECT_EQ("", std::string(installer->GetVmList().GetText()));
    installer.reset();
    EXPECT_TRUE(Contains(Log(), "Failure: Unpacking Novra JAR file\r\n"));
  }
}

// The wait on the tool: one wait of 100 ms per period, at most 150 (15
// seconds), ending the moment the tool does; a tool still running after the
// bound is ended.
TEST_F(MicrosoftVMTest, TheWaitOnTheToolIsBounded) {
  // The rows are a tool ending at once, a short run, a run ending exactly at the bound, and one
  // that never ends. installed is the step's expected result, and line is the wait's log line.
  const struct {
    int runsFor;  // periods the tool runs; -1: for ever
    bool installed;
    const char* line;
    bool ended;  // ended by the step
  } rows[] = {
      {0, true, "novra3 appearred after 0 checks\r\n", false},
      {3, true, "novra3 appearred after 3 checks\r\n", false},
      {150, true, "novra3 appearred after 150 checks\r\n", false},  // ends at the last check
      {-1, false, "novra3 didn't appear after 15 seconds\r\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.runsFor);
    // Each row gets a fresh machine, so recorded waits and calls do not pile up across rows.
    RenewMachine();
    machine.AddMicrosoftVM("lib");
    machine.unzipRunsFor = row.runsFor;
    auto installer = NewInstaller();
    EXPECT_EQ(row.installed, installer->InstallForMicrosoftVM());
    // There is one wait per period the tool runs, capped at 150. For example, runsFor 3 gives
    // three waits, 150 gives 150 and still succeeds, and -1 gives the full 150 before the step
    // gives up.
    const size_t waits = row.runsFor < 0 ? 150u : static_cast<size_t>(row.runsFor);
    // Every wait must be exactly 100 ms. The same total made of other periods would fail this
    // comparison.
    EXPECT_EQ(std::vector<DWORD>(waits, 100u), machine.unzipWaits);
    // Only the timeout row fails, and it carries the extraction summary, not the install one.
    EXPECT_EQ(row.installed ? "" : "Unable to extract Novra files for Microsoft VM installation.\n\n",
              std::string(installer->GetSummary().GetText()));
    // These calls come in every row: the job assignment, the resume, then the thread handle closed
    // right after resuming.
    std::vector<std::string> calls = {"AssignProcessToJobObject(unzip process)", "ResumeThread(unzip thread)",
                                      "CloseHandle(unzip thread)"};
    // TerminateProcess appears only for the tool that never ends. It comes before the process
    // handle is closed, since ending the process needs that handle.
    if (row.ended) calls.push_back("TerminateProcess(unzip process)");
    calls.push_back("CloseHandle(unzip process)");
    EXPECT_EQ(calls, machine.calls);
    installer.reset();
    EXPECT_TRUE(Contains(Log(), row.line)) << Log();
  }
}

// What an install is about to place is written down before the tool runs:
// a record that cannot be written means no tool at all.
TEST_F(MicrosoftVMTest, WithoutTheRecordTheToolNeverStarts) {
  machine.AddMicrosoftVM("lib");
  // Every registry value write made while refused lives is turned into an access-denied failure.
  FailCall<&Win32Calls::RegSetValueExA> refused(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // At least one write was tried, so the failure comes from the refused record and not from a
  // skipped one.
  EXPECT_LT(0, refused.Calls());
  EXPECT_TRUE(machine.unzip.program.empty()) << "nothing is placed that no record names";
  // Nothing was extracted under lib either.
  EXPECT_FALSE(Exists(machine.windows + "\\JAVA\\lib\\novra3"));
  EXPECT_EQ("Unable to install Novra for Microsoft VM.\n\n", std::string(installer->GetSummary().GetText()));
  installer.reset();
  // The record failure is logged directly before the unpacking failure.
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't record what is about to be placed\r\nFailure: Unpacking Novra JAR file\r\n"))
      << Log();
}

// The record says "placing" until the whole install is done: an extraction
// that fails leaves it so, and the next uninstall or install knows.
TEST_F(MicrosoftVMTest, AFailedExtractionLeavesTheRecordPlacing) {
  machine.AddMicrosoftVM("lib");
  // With unzipExtracts false the fake tool produces no files, and exit code 2 makes it report
  // failure.
  machine.unzipExtracts = false;
  machine.unzipExitCode = 2;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // InstallState in the uninstall key still reads placing after the failed step.
  EXPECT_EQ("placing", machine.GetMachineString(kUninstallKey, "InstallState"));
}

// Only the tool and the archive delivered with the program: anything else
// is neither started nor unpacked, and nothing is placed.
TEST_F(MicrosoftVMTest, FilesNotDeliveredWithTheProgramAreNeverUsed) {
  // Each row swaps one delivered file for other content. The step must refuse it before anything
  // runs.
  const struct {
    const char* file;
    const char* line;
    const char* summary;
  } rows[] = {
      {"unzip.exe", "Failure: unzip.exe is not the one delivered with this program\r\nFailure: Unpacking Novra JAR file\r\n",
       "Unable to install Novra for Microsoft VM.\n\n"},
      {"NovraApplet.jar", "Failure: NovraApplet.jar is not the one delivered with this program\r\n",
       "Unable to extract Novra files for Microsoft VM installation.\n\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    RenewMachine();
    machine.AddMicrosoftVM("lib");
    // The name and place stay those of the delivered file, so the step must judge it by more than
    // its name.
    WriteFile(machine.package + "\\" + row.file, "someone else's");
    auto installer = NewInstaller();
    EXPECT_FALSE(installer->InstallForMicrosoftVM());
    // Neither row starts the tool: a foreign archive is also refused before unzip.exe runs.
    EXPECT_TRUE(machine.unzip.program.empty()) << "nothing started";
    EXPECT_FALSE(machine.Exists(machine.windows + "\\JAVA\\lib\\novra3"));
    // The summary tells the two apart. A foreign tool gives the install summary, and a foreign
    // archive gives the extraction one.
    EXPECT_EQ(row.summary, std::string(installer->GetSummary().GetText()));
    installer.reset();
    EXPECT_TRUE(Contains(Log(), row.line)) << Log();
  }
}

// An earlier version's novra3 already sitting in lib must not pass for a successful extraction
// when the tool reports failure.
TEST_F(MicrosoftVMTest, AnOldPackageDoesNotHideADamagedArchive) {
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((machine.windows + "\\JAVA\\lib\\novra3").c_str(), nullptr);  // an earlier version's
  machine.unzipExtracts = false;
  machine.unzipExitCode = 2;  // damaged archive
  // The tool runs three periods and then ends with exit code 2.
  machine.unzipRunsFor = 3;
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  EXPECT_EQ("", std::string(installer->GetVmList().GetText()));
  EXPECT_EQ("Unable to extract Novra files for Microsoft VM installation.\n\n", std::string(installer->GetSummary().GetText()));
  installer.reset();
  // The exit code is logged, followed by the timeout line, even though novra3 exists from before.
  EXPECT_TRUE(Contains(Log(), "unzip.exe failed with exit code 2\r\nnovra3 didn't appear after 15 seconds\r\n"));
  // No wait success line is logged at all.
  EXPECT_FALSE(Contains(Log(), "appearred"));
}

// After an extraction, GetOrgPackages lists only the folders this run created under lib\org.
TEST_F(MicrosoftVMTest, TheExtractionRecordsOnlyTheFoldersItMadeUnderOrg) {
  machine.AddMicrosoftVM("lib");
  const std::string org = machine.windows + "\\JAVA\\lib\\org";
  // w3c exists beforehand, so org itself is not new. The record must then list novra alone.
  MakeDirectories(org + "\\w3c");  // another vendor's
  {
    auto installer = NewInstaller();
    ASSERT_TRUE(installer->InstallForMicrosoftVM());
    // An entry is the class folder and the package joined by a backslash and ended by a bar. The
    // removal tests below feed this same form back through OrgPackages.
    EXPECT_EQ("lib\\novra|", std::string(installer->GetOrgPackages().GetText()));
  }
  // Installed again: org\novra was there before this run, so this run made nothing.
  auto again = NewInstaller();
  // The second run on the same machine finds org\novra already present.
  ASSERT_TRUE(again->InstallForMicrosoftVM());
  EXPECT_EQ("", std::string(again->GetOrgPackages().GetText()));
}

TEST_F(MicrosoftVMTest, MicrosoftVMWithoutAWindowsDirectory) {
  // GetWindowsDirectoryW returns 0 with access denied, so no Windows folder is known.
  FailCall<&Win32Calls::GetWindowsDirectoryW> unknown(0u, ERROR_ACCESS_DENIED);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // This failure is shown to the user in exactly one message box. The summary stays empty.
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Unable to get Windows directory location", machine.boxes[0].text);
  EXPECT_EQ("Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_EQ("", std::string(installer->GetSummary().GetText()));
  installer.reset();
  // The log uses its own wording ("system dir") and a failure code, apart from the box text.
  EXPECT_TRUE(Contains(Log(), "Failure (E_NoAccess, 0x80000203): Unable to get Windows system dir\r\n"));
}

// Removal.

TEST_F(MicrosoftVMTest, MicrosoftVMRemovalLayouts) {
  // The test runs three uninstall passes on one machine: lib without org, then trustlib alone,
  // then nothing left.
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // lib gets novra3 and novra but no org, so the org removal cannot succeed.
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((lib + "\\novra3").c_str(), nullptr);
  ::CreateDirectoryA((lib + "\\novra").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "lib\\org is missing";
  }
  // The missing org is logged as a failure to remove, yet the lib line still says successful.
  EXPECT_TRUE(Contains(Log(), "Cannot remove Java/lib/org directory\r\nuninstall from WINDIR/Java/lib successful\r\n"));
  // Both product folders go despite the org failure, so one failed removal does not stop the
  // others.
  EXPECT_FALSE(machine.Exists(lib + "\\novra3"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra"));

  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  // lib was cleared by the first pass. This pass finds trustlib, which holds only novra3.
  machine.AddMicrosoftVM("trustlib");
  ::CreateDirectoryA((trustlib + "\\novra3").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM()) << "missing trustlib\\novra and org are skipped";
  }
  EXPECT_EQ(std::string::npos, Log().find("Cannot remove"));
  EXPECT_FALSE(machine.Exists(trustlib + "\\novra3"));

  {
    auto uninstaller = NewUninstaller();
    // Both layouts are already cleared by now.
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "nothing installed";
  }
  // When nothing is found, no "uninstall from" line is logged.
  EXPECT_EQ(std::string::npos, Log().find("uninstall from"));
}

TEST_F(MicrosoftVMTest, OnlyTheRecordedPackagesUnderOrgGo) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // The record is the OrgPackages value stored before the uninstall, and others are other vendors'
  // packages under org. The rows cover a record with and without neighbours, a recorded package
  // already gone, and no record at all.
  const struct {
    const char* record;  // nullptr: an entry from before the record
    std::vector<const char*> others;
    bool result;
    bool orgStays;
    bool oursStays;
  } rows[] = {
      {"novra|", {"w3c", "apache"}, true, true, false},
      {"novra|", {}, true, false, false},
      {"gone|novra|", {}, true, false, false},  // a recorded package already missing
      {nullptr, {"w3c"}, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.record ? row.record : "(no record)") << " with " << row.others.size()
                                    << " others");
    // The key is deleted each pass, so a row without a record has none left over from the previous
    // row.
    machine.DeleteMachineKey(kUninstallKey);
    if (row.record != nullptr) machine.SetMachineString(kUninstallKey, "OrgPackages", row.record);
    for (const char* package : {"novra3", "novra", "org\\novra\\util"}) MakeDirectories(lib + "\\" + package);
    WriteFile(lib + "\\org\\novra\\util\\Strings.class", "ours");
    for (const char* other : row.others) {
      MakeDirectories(lib + "\\org\\" + other);
      WriteFile(lib + "\\org\\" + other + "\\Theirs.class", "theirs");
    }
    {
      auto uninstaller = NewUninstaller();
      EXPECT_EQ(row.result, uninstaller->UninstallFromMicrosoftVM());
    }
    // org itself goes only when nothing else is left in it. With w3c and apache present, it stays.
    EXPECT_EQ(row.orgStays, IsDirectory(lib + "\\org"));
    EXPECT_EQ(row.oursStays, Exists(lib + "\\org\\novra"));
    for (const char* other : row.others) {
      // Other vendors' files keep their exact content.
      EXPECT_EQ("theirs", ReadFile(lib + "\\org\\" + other + "\\Theirs.class")) << other;
    }
    EXPECT_FALSE(Exists(lib + "\\novra3"));
    // The "no record" line is logged exactly when the value is absent, and then org\novra stays.
    EXPECT_EQ(row.record == nullptr,
              Contains(Log(), "no record of the packages placed under " + lib + "\\org; nothing there is removed\r\n"));
    // The test clears org, so the next row starts without it.
    RemoveTree(lib + "\\org");
  }
}

// A record anyone may have changed: whatever it holds, the uninstall
// removes no more than the package folders it plainly names directly under
// org, and says what it left.
TEST_F(MicrosoftVMTest, ADamagedRecordTouchesNothingElse) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // canary lies outside the class folders, as the target a path-escaping entry would reach.
  const std::string canary = machine.Folder("canary");
  // record holds the raw value bytes, including an explicit terminating NUL. A counted std::string
  // is used so that a NUL can also sit in the middle.
  const struct {
    const char* what;
    DWORD type;
    std::string record;
    std::string logLine;  // what the log says it left
    bool oursGoes;        // org\novra is removed all the same
  } rows[] = {
      {"the class folder itself", REG_SZ, std::string("..|\0", 4),
       "the record names \"..\", which is not a folder name; it is left", false},
      {"org itself", REG_SZ, std::string(".|\0", 3), "the record names \".\", which is not a folder name; it is left",
       false},
      {"a folder outside", REG_SZ, std::string("novra|../../../../canary|\0", 26),
       "the record names \"../../../../canary\", which is not a folder name; it is left", true},
      {"a folder outside, Windows style", REG_SZ, std::string("..\\..\\..\\..\\canary|\0", 20),
       "the record names \"..\\..\\..\\..\\canary\", which is not a folder name; it is left", false},
      {"an empty element", REG_SZ, std::string("novra||\0", 8),
       "the record names \"\", which is not a folder name; it is left", true},
      {"an element without its bar", REG_SZ, std::string("novra|other\0", 12),
       "the record names \"other\", which is not a folder name; it is left", true},
      {"control bytes", REG_SZ, std::string("a\r\nb|\0", 6),
       "the record names \"a\\x0D\\x0Ab\", which is not a folder name; it is left", false},
      {"a drive", REG_SZ, std::string("C:|\0", 4), "the record names \"C:\", which is not a folder name; it is left",
       false},
      {"a value of another type", REG_BINARY, "novra|",
       "the record of the packages placed under " + lib + "\\org is not a string value; nothing there is removed",
       false},
      {"an expandable string", REG_EXPAND_SZ, std::string("novra|\0", 7),
       "the record of the packages placed under " + lib + "\\org is not a string value; nothing there is removed",
       false},
      {"100 KB", REG_SZ, std::string(100 * 1024, 'n') + "|" + std::string(1, '\0'),
       "the record of the packages placed under " + lib + "\\org is larger than 16384 bytes; nothing there is removed",
       false},
      {"a NUL inside", REG_SZ, std::string("novra|\0..|\0", 11),
       "the record of the packages placed under " + lib + "\\org holds a NUL inside; nothing there is removed", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteFile(machine.temp + "\\DAZizarud.log", "");
    // The layout is rebuilt every row, since the previous row may have removed novra3, novra and
    // org\novra, and each pass ends by clearing org.
    for (const char* package : {"novra3", "novra", "org\\novra\\util", "org\\othervendor"}) {
      MakeDirectories(lib + "\\" + package);
    }
    WriteFile(lib + "\\org\\novra\\util\\Strings.class", "ours");
    WriteFile(lib + "\\org\\othervendor\\Theirs.class", "theirs");
    // A file directly in lib and one in canary are what entries like ".." or a path outside would
    // reach.
    WriteFile(lib + "\\Theirs.class", "theirs");
    WriteFile(canary + "\\keep.txt", "theirs");
    // The bytes are stored with the given type, so the non-string, oversized and NUL rows reach
    // the uninstaller exactly as written.
    machine.SetMachineValue(kUninstallKey, "OrgPackages", row.type, row.record);
    {
      auto uninstaller = NewUninstaller();
      // Every row fails, even those where org\novra is removed, because something named was left.
      EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM());
    }
    EXPECT_TRUE(ProductRemains(ReadOrgRecord())) << "what the record cannot name may be ours";
    EXPECT_TRUE(Contains(Log(), row.logLine + "\r\n")) << Log();
    EXPECT_EQ("theirs", ReadFile(lib + "\\org\\othervendor\\Theirs.class"));
    EXPECT_EQ("theirs", ReadFile(lib + "\\Theirs.class"));
    EXPECT_EQ("theirs", ReadFile(canary + "\\keep.txt"));
    // org\novra goes only where a valid novra| precedes the bad element. For example, novra|other
    // removes novra and leaves other, which lacks its bar. A fault in the whole value (type, size,
    // inner NUL) removes nothing under org.
    EXPECT_EQ(!row.oursGoes, Exists(lib + "\\org\\novra"));
    EXPECT_FALSE(Exists(lib + "\\novra3")) << "the product's own folders go as before";
    RemoveTree(lib + "\\org");
  }
}

// A package folder the record names that is a link, or a file, or an org
// that is a link: what lies behind is not ours.
TEST_F(MicrosoftVMTest, ARecordedPackageThatIsNotAFolderOfOursStays) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // elsewhere is outside lib. Its keep.txt must survive whatever the links lead to.
  const std::string elsewhere = machine.Folder("elsewhere");
  WriteFile(elsewhere + "\\keep.txt", "theirs");
  // One record serves all rows and names only novra. The rows differ in what lies at org\novra or
  // at org.
  machine.SetMachineString(kUninstallKey, "OrgPackages", "novra|");
  const struct {
    const char* what;
    void (*layout)(const std::string& lib, const std::string& elsewhere);
    std::string logLine;
  } rows[] = {
      {"a link named like the package",
       [](const std::string& l, const std::string& e) {
         MakeDirectories(l + "\\org");
         // A folder link named like the package leads into elsewhere. Removing through it would
         // reach keep.txt.
         Require(MakeFolderLink(l + "\\org\\novra", e), "no link");
       },
       lib + "\\org\\novra is not a package folder; it is left"},
      {"a file named like the package",
       [](const std::string& l, const std::string&) {
         MakeDirectories(l + "\\org");
         WriteFile(l + "\\org\\novra", "a file");
       },
       lib + "\\org\\novra is not a package folder; it is left"},
      {"org a link",
       [](const std::string& l, const std::string& e) {
         // elsewhere gets a novra folder, so that through the org link the recorded package seems
         // to exist.
         MakeDirectories(e + "\\novra");
         Require(MakeFolderLink(l + "\\org", e), "no link");
       },
       lib + "\\org is a link, not the folder the packages were placed in; nothing there is removed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteFile(machine.temp + "\\DAZizarud.log", "");
    MakeDirectories(lib + "\\novra3");
    MakeDirectories(lib + "\\novra");
    row.layout(lib, elsewhere);
    {
      auto uninstaller = NewUninstaller();
      EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM());
    }
    EXPECT_TRUE(Contains(Log(), row.logLine + "\r\n")) << Log();
    EXPECT_EQ("theirs", ReadFile(elsewhere + "\\keep.txt"));
    // Something stands at org\novra in each row (the link, the file, or novra seen through the org
    // link), and it must survive.
    EXPECT_TRUE(Exists(lib + "\\org\\novra"));
    // Cleanup removes the novra made through the link, then the links, and then org.
    if (IsDirectory(elsewhere + "\\novra")) ::RemoveDirectoryA((elsewhere + "\\novra").c_str());
    for (const std::string& link : {lib + "\\org\\novra", lib + "\\org"}) RemoveFolderLink(link);
    RemoveTree(lib + "\\org");
  }
}

// Installed into trustlib first, updated into lib once lib had appeared: the
// uninstall takes both, the usual lines for lib and a line for each removal
// in trustlib.
TEST_F(MicrosoftVMTest, BothClassFoldersAreCleared) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  // Each class folder gets the product's folders, our org package and another vendor's.
  for (const std::string& classes : {lib, trustlib}) {
    for (const char* package : {"novra3", "novra", "org\\novra", "org\\othervendor"}) {
      MakeDirectories(classes + "\\" + package);
    }
    WriteFile(classes + "\\org\\othervendor\\Theirs.class", "theirs");
  }
  // The record names novra once per class folder, each entry with its prefix.
  machine.SetMachineString(kUninstallKey, "OrgPackages", "trustlib\\novra|lib\\novra|");
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM());
  }
  for (const std::string& classes : {lib, trustlib}) {
    SCOPED_TRACE(classes);
    // Only org is left in each class folder, and inside org only the other vendor's package
    // remains.
    EXPECT_EQ((std::vector<std::string>{"org"}), SortedList(classes));
    EXPECT_EQ((std::vector<std::string>{"othervendor"}), SortedList(classes + "\\org"));
  }
  const std::string log = Log();
  // lib gets its usual summary line. Each trustlib removal is logged in turn: novra3, novra, then
  // org\novra.
  EXPECT_TRUE(Contains(log, "uninstall from WINDIR/Java/lib successful\r\nremoved " + trustlib + "\\novra3\r\nremoved " +
                                trustlib + "\\novra\r\nremoved " + trustlib + "\\org\\novra\r\n"))
      << log;
  EXPECT_FALSE(Contains(log, "Cannot remove"));
}

// Only the names recorded for a class folder go there; a name recorded
// alone (an earlier version's) stands for the layout looked at first.
TEST_F(MicrosoftVMTest, ARecordedNameGoesOnlyFromItsOwnClassFolder) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  // Only lib holds the product's folders.
  MakeDirectories(lib + "\\novra3");
  MakeDirectories(lib + "\\novra");
  for (const std::string& classes : {lib, trustlib}) {
    for (const char* package : {"org\\w3c", "org\\apache"}) MakeDirectories(classes + "\\" + package);
  }
  // The bare w3c is taken from lib alone, and trustlib\apache from trustlib alone. So lib keeps
  // apache and trustlib keeps w3c.
  machine.SetMachineString(kUninstallKey, "OrgPackages", "w3c|trustlib\\apache|");
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM());
  }
  EXPECT_EQ((std::vector<std::string>{"apache"}), SortedList(lib + "\\org"));
  EXPECT_EQ((std::vector<std::string>{"w3c"}), SortedList(trustlib + "\\org"));
}


}  // namespace
}  // namespace Vantu::Testing
