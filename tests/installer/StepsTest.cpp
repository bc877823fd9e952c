// The installer's steps and drivers on a fake machine: the platform seam
// supplies the folders, the registry and the failures that Wine cannot make.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "installer/Installer.h"
#include "tests/support/ExpectedTexts.h"
#include "tests/support/Paths.h"
#include "tests/installer/FakeMachine.h"
#include "tests/support/Win32Fakes.h"

using Vantu::Platform::ScopedCall;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;
using Vantu::Testing::FakeMachine;
using Vantu::Testing::Name;

namespace {

using Vantu::Testing::kInstalledHeading;
using Vantu::Testing::kInUseNotice;
using Vantu::Testing::kOutOfDateNotice;

// Subkeys below HKEY_LOCAL_MACHINE that the fake machine fills and the steps read.
const char* kRuntime14 = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.4";
const char* kRuntime13 = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
const char* kPlugin = "SOFTWARE\\JavaSoft\\Java Plug-in";
const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Novra Browser Controls";

// True when needle occurs anywhere in haystack; an empty needle always matches.
bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Run objects with their logs, as the drivers make them.
std::unique_ptr<CInstaller> NewInstaller() {
  // Each call opens DAZizarud.log again, and EachRunEmptiesTheLogAndFinishCanCopyIt shows that
  // this empties what an earlier run wrote.
  auto installer = std::make_unique<CInstaller>();
  installer->OpenLog("DAZizarud.log");
  return installer;
}

std::unique_ptr<CUninstaller> NewUninstaller() {
  auto uninstaller = std::make_unique<CUninstaller>();
  // Uninstaller runs open the same log name as installer runs.
  uninstaller->OpenLog("DAZizarud.log");
  return uninstaller;
}

// Each test gets a fresh FakeMachine, so folders, registry values, boxes and recorded calls never
// carry over between tests.
class Steps : public ::testing::Test {
 protected:
  // The tests below destroy or flush their run object before reading the log.
  std::string Log() const { return machine.LogText(); }

  FakeMachine machine;
};

// --- The log -------------------------------------------------------------

TEST_F(Steps, LogLinesAndHeader) {
  {
    auto installer = NewInstaller();
    CLogStream& log = *installer->log;
    // LogResult returns its first argument. With the third argument true, a success ("quiet") is
    // left out, while a failure ("broken") is written all the same.
    EXPECT_TRUE(log.LogResult(true, "quiet", true));
    EXPECT_TRUE(log.LogResult(true, "loud", false));
    EXPECT_FALSE(log.LogResult(false, "broken", true));
    // LogStatus returns true for a success status and writes the status name and its code in
    // parentheses, as "Ok, 0x00000200".
    EXPECT_TRUE(log.LogStatus(Vantu::Ok, "fine", false));
    // A code with no known name is still written, named "(unknown error)".
    EXPECT_TRUE(log.LogStatus(Vantu::RStatus(0x00000300u), "unnamed", false));
    EXPECT_FALSE(log.LogStatus(Vantu::RStatus(0x80000C01u), "odd facility", true));
    // S_FSIsFile counts as a success here, so with the quiet flag it leaves no line.
    EXPECT_TRUE(log.LogStatus(Vantu::S_FSIsFile, "not shown", true));
  }
  const std::string log = Log();
  const std::string body =
      "version 3.5.0.1\r\n\r\n"
      "Success: loud\r\n"
      "Failure: broken\r\n"
      "Success (Ok, 0x00000200): fine\r\n"
      "Success ((unknown error), 0x00000300): unnamed\r\n"
      "Failure ((unknown error), 0x80000C01): odd facility\r\n";
  // Only the tail is compared, because the header line before the version is not fixed text.
  ASSERT_GT(log.size(), body.size());
  EXPECT_EQ(body, log.substr(log.size() - body.size()));
  // The log opens with its header at offset zero; the rest of that line is not checked.
  EXPECT_EQ(0u, log.find("DAZizarud log started ("));
}

TEST_F(Steps, EachRunEmptiesTheLogAndFinishCanCopyIt) {
  { NewInstaller()->log->WriteLine("first run"); }
  const std::string copies = machine.Folder("copies");
  {
    auto installer = NewInstaller();
    installer->log->WriteLine("second run");
    installer->log->Flush();
    Vantu::CFSPath destination;
    destination.SetLocal(copies.c_str());
    // Finish given a directory copies the log into it.
    EXPECT_EQ("Ok", Name(installer->log->Finish(&destination)));
    // A second Finish with no destination still returns Ok.
    EXPECT_EQ("Ok", Name(installer->log->Finish(nullptr))) << "nothing to copy";
  }
  EXPECT_FALSE(Contains(Log(), "first run"));
  EXPECT_TRUE(Contains(Log(), "second run\r\n"));
  EXPECT_TRUE(machine.Exists(copies + "\\DAZizarud.log")) << "a directory receives the log under its own name";
}

TEST_F(Steps, ALogThatCannotOpenChangesNothingElse) {
  // Another copy of the program holds the log.
  HANDLE held = ::CreateFileA((machine.temp + "\\DAZizarud.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  machine.AddMicrosoftVM("lib");
  {
    auto installer = NewInstaller();
    EXPECT_EQ(Vantu::SS_NotOpen, installer->log->GetState());
    // The step still succeeds and fills vmList even though nothing reaches the log.
    EXPECT_TRUE(installer->InstallForMicrosoftVM());
    EXPECT_EQ("\tMicrosoft Java VM\n", std::string(installer->vmList.GetText()));
    // With the log not open, LogResult still returns its first argument.
    EXPECT_FALSE(installer->log->LogResult(false, "lost", false));
  }
  ::CloseHandle(held);
  // The log stays empty because the held handle created it empty and the run wrote nothing into
  // it.
  EXPECT_EQ("", Log());
}

// --- The drivers ------------------------------------------------------------

TEST_F(Steps, InstallRunWithBothVMsAndAnOutOfDatePlugin) {
  machine.AddMicrosoftVM("lib");
  // A MicroVersion of "0" makes 1.4.0, which ReleaseTable shows to be out of date, so the box adds
  // the notice and becomes a warning.
  machine.AddSunRuntime(kRuntime14, "0");
  EXPECT_TRUE(RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\tSun Java VM version 1.4.0\n\n" + kOutOfDateNotice, machine.boxes[0].text);
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), machine.boxes[0].type);
  // Unlike an uninstall run, the install run shows its box before closing the log.
  EXPECT_FALSE(machine.boxes[0].logClosed) << "an install keeps its log open while the box shows";
  EXPECT_TRUE(machine.MachineKeyExists(kUninstallKey));
}

TEST_F(Steps, InstallRunWithoutAnyVM) {
  // With no VM at all, the single box has empty text, a Fatal Error! caption and the hand icon.
  EXPECT_TRUE(RunInstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("", machine.boxes[0].text);
  EXPECT_EQ("Fatal Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
}

TEST_F(Steps, FailedPlacementSkipsTheRegistryButNotTheMessage) {
  machine.AddMicrosoftVM("lib");
  ::DeleteFileA((machine.package + "\\DAZizarud.exe").c_str());
  // With DAZizarud.exe gone from the package, placing the uninstaller fails. The registry step is
  // then skipped, but the result box still shows with a Success! caption and a plain OK type.
  EXPECT_TRUE(RunInstall());
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure (E_NotFound, 0x80000202): copying uninstaller\r\nFailure: Copying uninstaller\r\n"));
  EXPECT_FALSE(Contains(log, "Create registry entries"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Success!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK), machine.boxes[0].type);
}

TEST_F(Steps, UninstallRunWithAFailingStepClosesItsLogFirst) {
  machine.AddSunRuntime(kRuntime14, "2");
  // No Microsoft VM is set up, so that removal step fails, as the last block of
  // MicrosoftVMRemovalLayouts shows. This gives the warning text, while the Sun removal,
  // unregistering and the cleanup process still run.
  EXPECT_TRUE(RunUninstall());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.", machine.boxes[0].text);
  EXPECT_EQ("Warning!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK), machine.boxes[0].type);
  // The uninstall run closes its log before it shows the box.
  EXPECT_TRUE(machine.boxes[0].logClosed);
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "IE uninstallation"));
  EXPECT_TRUE(Contains(log, "Sun uninstallation"));
  EXPECT_TRUE(Contains(log, "opening uninstall reg path"));
  EXPECT_TRUE(Contains(log, "successfully started clean up subprocess"));
}

// --- Microsoft VM -------------------------------------------------------------

TEST_F(Steps, MicrosoftVMStartsTheUnzipToolHidden) {
  machine.AddMicrosoftVM("lib");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // The five values are the verb, file, parameters, directory and show command handed to the
  // shell; a show command of "0" is SW_HIDE.
  ASSERT_EQ(5u, machine.unzipParameters.size());
  EXPECT_EQ("open", machine.unzipParameters[0]);
  EXPECT_EQ("unzip.exe", machine.unzipParameters[1]);
  // lib is chosen because it is tried first, and a path without blanks is passed unquoted.
  EXPECT_EQ("-o NovraApplet.jar -d " + lib + " -x META-INF/*", machine.unzipParameters[2]);
  EXPECT_EQ(machine.package, machine.unzipParameters[3]);
  EXPECT_EQ("0", machine.unzipParameters[4]);
  installer.reset();
  const std::string log = Log();
  // The chosen directory is logged as an Ok status, followed by the result of the unpacking step.
  EXPECT_TRUE(Contains(log, "Success (Ok, 0x00000200): " + lib + "\r\nSuccess: Unpacking Novra JAR file\r\n"));
  EXPECT_FALSE(Contains(log, "trustlib")) << "with lib present, trustlib is not tested";
}

TEST_F(Steps, MicrosoftVMQuotesADirectoryWithBlanks) {
  machine.windows = machine.Folder("My Windows");
  machine.AddMicrosoftVM("trustlib");
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForMicrosoftVM());
  // A target directory containing blanks is wrapped in double quotes inside the parameters.
  EXPECT_EQ("-o NovraApplet.jar -d \"" + machine.windows + "\\JAVA\\trustlib\" -x META-INF/*",
            machine.unzipParameters[2]);
  // The fake tool extracts novra3 into the chosen directory, which is what the step waits for.
  EXPECT_TRUE(machine.Exists(machine.windows + "\\JAVA\\trustlib\\novra3"));
}

TEST_F(Steps, MicrosoftVMWhoseToolCannotStart) {
  machine.AddMicrosoftVM("lib");
  machine.shellResult = 2;  // file not found
  auto installer = NewInstaller();
  // A shell result of 32 or below means the tool did not start. The step then returns false,
  // writes its summary line, and adds nothing to vmList.
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  EXPECT_EQ("Unable to install Novra for Microsoft VM.\n\n", std::string(installer->summary.GetText()));
  EXPECT_EQ("", std::string(installer->vmList.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: Unpacking Novra JAR file\r\n"));
}

TEST_F(Steps, MicrosoftVMWithoutTimersGivesUpAtOnce) {
  machine.AddMicrosoftVM("lib");
  // The fake tool never makes novra3, so every check fails.
  machine.unzipExtracts = false;
  FailCall<&Win32Calls::SetTimer> noTimer(UINT_PTR{0}, ERROR_NOT_ENOUGH_MEMORY);
  auto installer = NewInstaller();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  // Each failed SetTimer counts as one check without a real wait, so all 150 checks finish well
  // within five seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(150, noTimer.Calls());
  EXPECT_EQ("Unable to extract Novra files for Microsoft VM installation.\n\n", std::string(installer->summary.GetText()));
  installer.reset();
  // The log still names 15 seconds after 150 checks.
  EXPECT_TRUE(Contains(Log(), "novra3 didn't appear after 15 seconds\r\n"));
}

// Fails every timer and makes the package directory appear at the 150th wait.
int gTimerCalls = 0;
// The novra3 folder that LateTimer creates.
std::string gLatePackage;
// Returns 0 as a failing SetTimer does, so the step never waits in real time.
UINT_PTR WINAPI LateTimer(HWND, UINT_PTR, UINT, TIMERPROC) {
  // The folder appears during the 150th call, so the step's 150th check is the first to find it.
  if (++gTimerCalls == 150) ::CreateDirectoryA(gLatePackage.c_str(), nullptr);
  return 0;
}

TEST_F(Steps, MicrosoftVMCountsItsChecks) {
  machine.AddMicrosoftVM("lib");
  machine.unzipExtracts = false;
  gTimerCalls = 0;
  gLatePackage = machine.windows + "\\JAVA\\lib\\novra3";
  {
    ScopedCall late(Win32().SetTimer, &LateTimer);
    auto installer = NewInstaller();
    // A folder that first appears on the 150th check still counts as success, so the limit
    // includes that check.
    EXPECT_TRUE(installer->InstallForMicrosoftVM());
  }
  EXPECT_TRUE(Contains(Log(), "novra3 appearred after 150 checks\r\n"));

  // Already there from an earlier installation: no wait at all.
  gTimerCalls = 0;
  {
    ScopedCall late(Win32().SetTimer, &LateTimer);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForMicrosoftVM());
  }
  // novra3 is left from the first run, so it is found before any timer is asked for.
  EXPECT_EQ(0, gTimerCalls);
  EXPECT_TRUE(Contains(Log(), "novra3 appearred after 0 checks\r\n"));
}

TEST_F(Steps, MicrosoftVMWithoutAWindowsDirectory) {
  FailCall<&Win32Calls::GetWindowsDirectoryA> unknown(0u, ERROR_ACCESS_DENIED);
  auto installer = NewInstaller();
  // With no Windows directory, the step shows its own error box and leaves the summary empty.
  EXPECT_FALSE(installer->InstallForMicrosoftVM());
  ASSERT_EQ(1u, machine.boxes.size());
  EXPECT_EQ("Unable to get Windows directory location", machine.boxes[0].text);
  EXPECT_EQ("Error!", machine.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), machine.boxes[0].type);
  EXPECT_EQ("", std::string(installer->summary.GetText()));
  installer.reset();
  // ERROR_ACCESS_DENIED appears in the log as E_NoAccess.
  EXPECT_TRUE(Contains(Log(), "Failure (E_NoAccess, 0x80000203): Unable to get Windows system dir\r\n"));
}

// --- Sun plug-in --------------------------------------------------------------

TEST(SunPluginSteps, ReleaseTable) {
  // Each row gives a runtime key, its MicroVersion or nullptr for none, the vmList line expected,
  // and whether the out-of-date notice follows. A missing MicroVersion shows the version as "1.4"
  // without the notice, and only logs a read failure.
  const struct {
    const char* key;
    const char* micro;
    const char* vmLine;
    bool notice;
  } rows[] = {
      {kRuntime14, "2", "\tSun Java VM version 1.4.2\n", false},
      {kRuntime14, "0", "\tSun Java VM version 1.4.0\n", true},
      {kRuntime14, nullptr, "\tSun Java VM version 1.4\n", false},
      {kRuntime13, "1", "\tSun Java VM version 1.3.1\n", true},
  };
  for (const auto& row : rows) {
    // A plain TEST, so each row builds its own machine.
    FakeMachine machine;
    const std::string home = machine.AddSunRuntime(row.key, row.micro);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForSunPlugin()) << row.vmLine;
    EXPECT_EQ(row.vmLine, std::string(installer->vmList.GetText()));
    EXPECT_EQ(row.notice ? kOutOfDateNotice : "", std::string(installer->summary.GetText())) << row.vmLine;
    EXPECT_EQ(row.notice, installer->warning) << row.vmLine;
    // lib\applet is created under the Java home when it is missing.
    EXPECT_TRUE(machine.Exists(home + "\\lib\\applet\\NovraApplet.jar")) << "lib\\applet is made";
    installer.reset();
    EXPECT_EQ(row.micro == nullptr, Contains(machine.LogText(), "Failure: couldn't read MicroVersion\r\n")) << row.vmLine;
  }
}

TEST(SunPluginSteps, VersionsUnderThePluginKey) {
  // Each row lists subkeys under the plug-in key, the version tried, the copy line logged, and
  // whether the notice follows. The bare "1.4" row copies to the 1.3 plug-in folder and gets the
  // notice, while "1.4.0_01" copies to the 1.4 folder and still gets the notice.
  const struct {
    std::vector<const char*> versions;
    const char* tried;
    const char* logText;
    bool notice;
  } rows[] = {
      {{"1.3.1", "1.4.1"}, "1.4.1", "copying JAR file to Sun 1.4 Plug-in dir", false},
      {{"1.3.1"}, "1.3.1", "copying JAR file to Sun 1.3 Plug-in dir", true},
      {{"1.3", "1.4"}, "1.4", "copying JAR file to Sun 1.3 Plug-in dir", true},
      {{"1.4.0_01"}, "1.4.0_01", "copying JAR file to Sun 1.4 Plug-in dir", true},
  };
  for (const auto& row : rows) {
    FakeMachine machine;
    for (const char* version : row.versions) machine.AddSunRuntime(std::string(kPlugin) + "\\" + version, nullptr);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForSunPlugin()) << row.tried;
    EXPECT_EQ(std::string("\tSun Java VM version ") + row.tried + "\n", std::string(installer->vmList.GetText()));
    EXPECT_EQ(row.notice ? kOutOfDateNotice : "", std::string(installer->summary.GetText())) << row.tried;
    installer.reset();
    const std::string log = machine.LogText();
    EXPECT_TRUE(Contains(log, std::string("attempting ") + row.tried + " install\r\n")) << row.tried;
    EXPECT_TRUE(Contains(log, std::string("Success: ") + row.logText + "\r\n")) << row.tried;
    // The runtime keys are absent in every row, so the 1.4 and 1.3 attempts log these failures in
    // this sequence.
    EXPECT_TRUE(Contains(log, "Failure: copying JAR file to Sun Plug-in 1.4 dir\r\n"
                              "attempting 1.3 install\r\n"
                              "Failure: couldn't open plug-in reg key\r\n"
                              "Failure: copying JAR file to Sun Plug-in 1.3 dir\r\n"));
  }
}

TEST_F(Steps, ALockedArchiveIsReportedOnce) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // The plug-in 1.4.1 entry shares the runtime's home, so both attempts reach the same archive.
  machine.SetMachineString(std::string(kPlugin) + "\\1.4.1", "JavaHome", home);
  // Folder is given the home's last path component plus lib\applet, which makes the applet folder
  // beneath that home.
  machine.Folder(home.substr(home.rfind('\\') + 1) + "\\lib\\applet");
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  // Held with no sharing, the archive can be neither deleted nor overwritten while this handle is
  // open.
  HANDLE held = ::CreateFileA(archive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  ::CloseHandle(held);
  // inUseNoticeGiven keeps the second failed attempt from adding the notice again.
  EXPECT_EQ(kInUseNotice, std::string(installer->summary.GetText())) << "two attempts, one notice";
  EXPECT_TRUE(installer->warning);
  EXPECT_TRUE(installer->inUseNoticeGiven);
  installer.reset();
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure: dest JAR already exists\r\n"
                            "Failure (E_NoAccess, 0x80000203): couldn't delete pre-existing JAR\r\n"));
  EXPECT_TRUE(Contains(log, "Failure (E_AlreadyExists, 0x80000201): copy operation\r\n"))
      << "the second attempt copies and fails on the file still there";
}

TEST_F(Steps, ADeletableArchiveIsReplaced) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  machine.Folder(home.substr(home.rfind('\\') + 1) + "\\lib\\applet");
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  // The handle is closed at once, so the old archive can be deleted.
  HANDLE old = ::CreateFileA(archive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(old);
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForSunPlugin());
  installer.reset();
  // An existing archive is logged as a failure even when it is then deleted and the copy succeeds.
  EXPECT_TRUE(Contains(Log(), "Failure: dest JAR already exists\r\n"));
  EXPECT_TRUE(Contains(Log(), "Success (Ok, 0x00000200): copy operation\r\n"));
}

TEST_F(Steps, JavaHomeProblemsGoToTheSummary) {
  // One key lacks JavaHome and the other names a folder that does not exist, so each adds its own
  // summary line and the step returns false.
  machine.SetMachineString(kRuntime14, "MicroVersion", "2");  // no JavaHome
  machine.SetMachineString(kRuntime13, "JavaHome", machine.windows + "\\missing");
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  EXPECT_EQ("Unable to determine Java Home directory.\nJava Home directory does not exist.\n",
            std::string(installer->summary.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't read JavaHome\r\n"));
  EXPECT_TRUE(Contains(Log(), "Failure: Java Home directory doesn't exist\r\n"));
}

TEST_F(Steps, UnknownOperatingSystem) {
  FailCall<&Win32Calls::GetVersionExA> unknown(FALSE, ERROR_INVALID_PARAMETER);
  auto installer = NewInstaller();
  installer->ProbeOperatingSystem();
  // GetVersionExA is tried twice, first for the extended version information and then for the
  // plain one, as the log order shows; only after both fail is the summary line written.
  EXPECT_EQ(2, unknown.Calls());
  EXPECT_EQ("Unable to determine operating system.\n", std::string(installer->summary.GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't read OSVersionInfoEx\r\nFailure: couldn't read GetVersionEx\r\n"));
}

// --- Uninstaller placement and registration --------------------------------

TEST_F(Steps, RegistersTheUninstallerWithAQuotedCommand) {
  auto installer = NewInstaller();
  ASSERT_TRUE(installer->PlaceUninstaller());
  ASSERT_TRUE(installer->RegisterUninstall());
  // The uninstaller is placed under Program Files\Novra as DUDeruzadav.exe.
  const std::string uninstaller = machine.programFiles + "\\Novra\\DUDeruzadav.exe";
  EXPECT_TRUE(machine.Exists(uninstaller));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, Win32().RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key));
  char value[512] = {};
  DWORD size = sizeof value;
  ::RegQueryValueExA(key, "UninstallString", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  // UninstallString quotes the path and appends -u, while DisplayIcon holds the bare path.
  EXPECT_EQ("\"" + uninstaller + "\" -u", std::string(value));
  size = sizeof value;
  ::RegQueryValueExA(key, "DisplayIcon", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  EXPECT_EQ(uninstaller, std::string(value));
  ::RegCloseKey(key);
}

TEST_F(Steps, NoProgramFilesDirectory) {
  HKEY key = nullptr;
  Win32().RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &key);
  ::RegDeleteValueA(key, "ProgramFilesDir");
  ::RegCloseKey(key);
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->PlaceUninstaller());
  // Registering fails as well, once DisplayName is written.
  EXPECT_FALSE(installer->RegisterUninstall());
  installer.reset();
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure: couldn't read Program Files dir\r\n"));
  EXPECT_FALSE(Contains(log, "Create DisplayIcon")) << "only DisplayName is written";
}

TEST_F(Steps, RegistryThatDeniesAccess) {
  // Only RegCreateKeyExA is denied, so the uninstaller's opening of its registry path goes through
  // that call too.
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

// --- Cleanup -------------------------------------------------------------------

TEST_F(Steps, InstallCleanupWritesAndStartsTheBatch) {
  ::DeleteFileA((machine.package + "\\LICENSE").c_str());
  auto installer = NewInstaller();
  installer->CleanUp();
  const std::string batch = machine.package + "\\TXDELSU.BAT";
  // The batch is started by its quoted path, with the package folder as the working directory.
  EXPECT_EQ("\"" + batch + "\"", machine.processCommandLine);
  EXPECT_EQ(machine.package, machine.processDirectory);
  // The batch starts suspended and at idle priority, so nothing runs until the priorities are set.
  EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | IDLE_PRIORITY_CLASS), machine.processFlags);
  // 68 is sizeof(STARTUPINFOA) in a 32-bit build.
  EXPECT_EQ(68u, machine.processStartup.cb);
  EXPECT_EQ(static_cast<DWORD>(STARTF_USESHOWWINDOW), machine.processStartup.dwFlags);
  EXPECT_EQ(SW_HIDE, machine.processStartup.wShowWindow);
  // The batch thread is lowered to -15 (THREAD_PRIORITY_IDLE) and this program raised to 15 and
  // HIGH_PRIORITY_CLASS (128) before the batch is resumed. The process handle is closed before the
  // resume and the thread handle after it.
  EXPECT_EQ((std::vector<std::string>{"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)",
                                      "SetPriorityClass(own process, 128)", "CloseHandle(batch process)",
                                      "ResumeThread(batch thread)", "CloseHandle(batch thread)"}),
            machine.calls);
  // The archive and unzip.exe are deleted at once, while DAZizarud.exe is left in place.
  EXPECT_FALSE(machine.Exists(machine.package + "\\NovraApplet.jar"));
  EXPECT_FALSE(machine.Exists(machine.package + "\\unzip.exe"));
  EXPECT_TRUE(machine.Exists(machine.package + "\\DAZizarud.exe"));
  const std::string text = machine.Read(batch);
  // The batch opens with a retry counter and a loop that deletes unzip.exe.
  EXPECT_EQ(0u, text.find("@echo off\r\nset tries=0\r\n:Repeat1\r\ndel \"" + machine.package + "\\unzip.exe\"\r\n"));
  // The batch ends by deleting itself and exiting.
  EXPECT_TRUE(Contains(text, ":Done\r\ndel \"" + batch + "\"\r\nexit\r\n"));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "couldn't delete file " + machine.package + "\\LICENSE\r\n"));
}

TEST_F(Steps, InstallCleanupWithoutAnApplicationDirectory) {
  auto installer = NewInstaller();
  {
    // The failure is scoped to CleanUp only, so the log can still be written when the installer is
    // destroyed.
    FailCall<&Win32Calls::GetModuleFileNameA> unknown(DWORD{0}, ERROR_ACCESS_DENIED);
    installer->CleanUp();
  }
  installer.reset();
  // Without its directory the batch cannot be created either, so no process is started and no file
  // is deleted.
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't get kApplication dir\r\nFailure: invalid handle value\r\n"));
  EXPECT_TRUE(machine.processCommandLine.empty());
  EXPECT_TRUE(machine.Exists(machine.package + "\\NovraApplet.jar")) << "nothing is deleted without the directory";
}

TEST_F(Steps, CleanupWhoseBatchCannotBeMade) {
  // With CreateFileA denied, no batch can be written; the uninstaller reports false and the
  // installer starts nothing.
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
  // A process that never started leads to no priority changes and no handle calls.
  EXPECT_TRUE(machine.calls.empty()) << "priorities stay as they were";
  EXPECT_TRUE(machine.Exists(machine.package + "\\TXDELSU.BAT")) << "the batch stays behind";
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't create process for bat file\r\n"));
  EXPECT_FALSE(Contains(Log(), "successfully started"));
}

TEST_F(Steps, CleanupWhoseBatchCannotResumeIsAFailure) {
  FailCall<&Win32Calls::ResumeThread> refused(static_cast<DWORD>(-1), ERROR_ACCESS_DENIED);
  auto uninstaller = NewUninstaller();
  // ResumeThread returning (DWORD)-1 is taken as failure after one attempt, with no retry.
  EXPECT_FALSE(uninstaller->CleanUp()) << "a batch that never runs deletes nothing";
  EXPECT_EQ(1, refused.Calls());
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't resume bat file process\r\n"));
}

// --- Uninstall steps ------------------------------------------------------------

TEST_F(Steps, MicrosoftVMRemovalLayouts) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // lib gets novra3 and novra but no org folder.
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((lib + "\\novra3").c_str(), nullptr);
  ::CreateDirectoryA((lib + "\\novra").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "lib\\org is missing";
  }
  // The missing org folder is logged and makes the step return false, even though the pass logs
  // itself successful and the novra folders are removed.
  EXPECT_TRUE(Contains(Log(), "Cannot remove Java/lib/org directory\r\nuninstall from WINDIR/Java/lib successful\r\n"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra3"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra"));

  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  machine.AddMicrosoftVM("trustlib");
  ::CreateDirectoryA((trustlib + "\\novra3").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    // Folders that are absent in trustlib are skipped rather than reported.
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM()) << "missing trustlib\\novra and org are skipped";
  }
  EXPECT_EQ(std::string::npos, Log().find("Cannot remove"));
  EXPECT_FALSE(machine.Exists(trustlib + "\\novra3"));

  {
    auto uninstaller = NewUninstaller();
    // With no novra folders anywhere, the step returns false and logs no pass.
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "nothing installed";
  }
  EXPECT_EQ(std::string::npos, Log().find("uninstall from"));
}

TEST_F(Steps, SunRemovalPasses) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // The 1.3 runtime and the plug-in 1.2 entry point to the same home as the 1.4 runtime.
  machine.SetMachineString(kRuntime13, "JavaHome", home);
  machine.SetMachineString(std::string(kPlugin) + "\\1.2", "JavaHome", home);
  machine.Folder(home.substr(home.rfind('\\') + 1) + "\\lib\\applet");
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  HANDLE file = ::CreateFileA(archive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
  ::CloseHandle(file);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  }
  // The 1.4 pass removes the read-only archive.
  EXPECT_FALSE(machine.Exists(archive)) << "read-only, removed all the same";
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.4 version\r\nremoved " + archive + "\r\n"));
  // The 1.3 pass finds the archive gone and logs that it couldn't be removed, yet the step still
  // returns true.
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.3 version\r\ncouldn't remove " + archive + "\r\n"));
  EXPECT_FALSE(Contains(log, "old Java Plug-in")) << "a first version of 1.2 ends the walk at once";
}

TEST_F(Steps, SunRemovalWalksNewerPluginVersions) {
  for (const char* version : {"1.3.1", "1.4.0"}) {
    // Each plug-in version gets its own home and archive.
    const std::string home = machine.AddSunRuntime(std::string(kPlugin) + "\\" + version, nullptr);
    machine.Folder(home.substr(home.rfind('\\') + 1) + "\\lib\\applet");
    HANDLE file = ::CreateFileA((home + "\\lib\\applet\\NovraApplet.jar").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(file);
  }
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  }
  const std::string log = Log();
  // The walk removes each version's archive in its own pass.
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.3.1 - succeeded\r\n"));
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.4.0 - succeeded\r\n"));
}

TEST_F(Steps, UnregisteringAMissingEntrySucceeds) {
  auto uninstaller = NewUninstaller();
  // The registry path opens even with no entry, because it is opened through RegCreateKeyExA;
  // deleting then succeeds and no key remains.
  EXPECT_TRUE(uninstaller->UnregisterUninstall());
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Success: opening uninstall reg path\r\nSuccess: deleting uninstall reg keys\r\n"
                              "removed uninstal registry entries\r\n"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}

}  // namespace
