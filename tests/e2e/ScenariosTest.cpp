// End-to-end scenarios: the unmodified DAZizarud.exe on a prepared machine,
// used as a person would use it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/ExpectedTexts.h"
#include "tests/support/TextChecks.h"
#include "tests/support/Win32Helpers.h"
#include "tools/driver/UserSession.h"

using namespace UserSession;
using namespace Vantu::Testing;

namespace {

using Vantu::Testing::kInstalledHeading;
using Vantu::Testing::kInUseNotice;
using Vantu::Testing::kOutOfDateNotice;

const std::string kRoot = "C:\\vantu e2e";                  // a blank, as in "Program Files"
const std::string kPackage = kRoot + "\\Novra Setup";        // where the delivery is unpacked
const std::string kJavaSoft = "SOFTWARE\\JavaSoft";
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Novra Browser Controls";

std::string Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char date[16];
  std::snprintf(date, sizeof date, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
  return date;
}

// Waits until path is gone, at most ten seconds: the uninstaller's folder
// goes a second after its batch.
bool Disappears(const std::string& path) {
  for (int i = 0; i < 100 && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    CopyFolder(DeliveryFolder(), kPackage);
  }
  void TearDown() override { Clean(); }

  void Clean() {
    RemoveTree(java);
    RemoveTree(kRoot);
    RemoveTree(productFolder);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kJavaSoft);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    DeleteFileA(logPath.c_str());
    DeleteFileA(decoyTool.c_str());
  }

  void AddMicrosoftVM(const std::string& classDirectory) { MakeDirectories(java + "\\" + classDirectory); }

  // A Sun runtime registered under its release key; returns its JavaHome.
  std::string AddSunRuntime(const std::string& release, const char* microVersion) {
    const std::string home = kRoot + "\\Java\\jre" + release;
    MakeDirectories(home + "\\lib");
    const std::string key = kJavaSoft + "\\Java Runtime Environment\\" + release;
    SetRegistryString(HKEY_LOCAL_MACHINE, key, "JavaHome", home);
    if (microVersion != nullptr) SetRegistryString(HKEY_LOCAL_MACHINE, key, "MicroVersion", microVersion);
    return home;
  }

  // An older archive in home's lib\applet, as an earlier version left it;
  // returns its path.
  static std::string PlaceOlderArchive(const std::string& home) {
    const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
    MakeDirectories(home + "\\lib\\applet");
    WriteFile(archive, "an older archive");
    return archive;
  }

  RunResult Install() {
    return RunAsUser("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, kPackage + "\\TXDELSU.BAT");
  }

  // Runs the uninstall exactly as Add/Remove Programs does: the command of
  // the entry's "UninstallString".
  RunResult Uninstall() {
    std::string command;
    EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", command));
    return RunAsUser(command, WindowsDirectory(), productFolder + "\\TXDELSU.BAT");
  }

  std::string Log() const { return ReadFile(logPath); }

  // Every log starts with its header, and every line ends in CR LF.
  static void ExpectLogShape(const std::string& log) {
    EXPECT_TRUE(std::regex_search(log, std::regex("^DAZizarud log started \\(\\d{1,2}/\\d{1,2}/\\d\\d "
                                                  "\\d{1,2}:\\d\\d:\\d\\d\\)\\.\r\nversion 3\\.5\\.0\\.1\r\n\r\n")))
        << log.substr(0, 80);
    for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && log[at - 1] == '\r') << "bare line feed at byte " << at;
    }
    EXPECT_EQ(std::string::npos, log.find("\r\r"));
  }

  const std::string java = WindowsDirectory() + "\\JAVA";
  const std::string productFolder = ProgramFilesDirectory() + "\\Novra";
  const std::string uninstaller = productFolder + "\\DUDeruzadav.exe";
  const std::string logPath = TempDirectory() + "\\DAZizarud.log";
  const std::string delivery = DeliveryFolder();
  // Where a bare "unzip.exe" would be found by the search path.
  const std::string decoyTool = WindowsDirectory() + "\\unzip.exe";
};

TEST_F(Scenario, InstallForBothJavaVMs) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");

  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_EQ("none", run.box.icon);
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\tSun Java VM version 1.4.2\n\n", run.box.text);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(run.batchFinished);

  // The packages, without the manifest; the archive; the uninstaller.
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\ui\\BrowserControls.class"));
  EXPECT_TRUE(Exists(java + "\\lib\\novra\\Compat.class"));
  EXPECT_TRUE(Exists(java + "\\lib\\org\\novra\\util\\Strings.class"));
  EXPECT_FALSE(Exists(java + "\\lib\\META-INF"));
  EXPECT_EQ(ReadFile(delivery + "\\NovraApplet.jar"), ReadFile(home + "\\lib\\applet\\NovraApplet.jar"));
  EXPECT_EQ(ReadFile(delivery + "\\DAZizarud.exe"), ReadFile(uninstaller));
  // The delivery is gone, the batch with it.
  EXPECT_TRUE(List(kPackage).empty()) << List(kPackage).size() << " entries left";

  // The Add/Remove Programs entry.
  const struct {
    const char* name;
    std::string value;
  } values[] = {
      {"DisplayName", "Novra Browser Controls"},
      {"DisplayIcon", uninstaller},
      {"UninstallString", "\"" + uninstaller + "\" -u"},
      {"QuietUninstallString", "\"" + uninstaller + "\" -u /S"},
      {"Publisher", "Tavix, Inc."},
      {"DisplayVersion", "3.5"},
      {"VersionMajor", "3.5"},
      {"HelpLink", "http://www.tavix.example/support/novra/"},
      {"HelpTelephone", "+1 800 555 0142"},
      {"URLInfoAbout", "http://www.tavix.example/"},
      {"URLUpdateInfo", "http://www.tavix.example/"},
      {"InstallDate", Today()},
  };
  for (const auto& expected : values) {
    std::string value;
    EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, expected.name, value)) << expected.name;
    EXPECT_EQ(expected.value, value) << expected.name;
  }

  const std::string log = Log();
  ExpectLogShape(log);
  for (const std::string& line : std::initializer_list<std::string>{
           "\r\nIE installation\r\n---------------\r\n\r\n",
           "Success (Ok, 0x00000200): " + java + "\\lib\r\n",
           "Success: Unpacking Novra JAR file\r\n",
           "\r\nSun Plug-in installation\r\n------------------------\r\n\r\nattempting 1.4 install\r\n",
           "Success (Ok, 0x00000200): copy operation\r\nSuccess: copying JAR file to Sun Plug-in 1.4 dir\r\n",
           "\r\nAdd/Remove Programs\r\n---------------\r\n\r\n",
           "Success (Ok, 0x00000200): copying uninstaller\r\nSuccess: Copying uninstaller\r\n",
           "install date = " + Today() + "\r\nSuccess: Create registry entries\r\n",
       }) {
    EXPECT_TRUE(Contains(log, line)) << line;
  }
  EXPECT_TRUE(std::regex_search(log, std::regex("novra3 appearred after \\d+ checks\r\n")));
  // A first install makes the product folder and the runtime's lib\applet.
  EXPECT_TRUE(Contains(log, "Success: checking if JavaHome/lib exists\r\n"
                            "Failure: checking if JavaHome/lib/applet exists\r\n"));
  EXPECT_TRUE(Contains(log, "Failure (E_NotFound, 0x80000202): Creating Novra Directory\r\n"));
  EXPECT_EQ(log.find("Failure (E_"), log.rfind("Failure (E_")) << log;  // only that status check fails
  // Cleaning up logs nothing more, unless the unzip tool, which runs on its
  // own, has not ended yet: then the batch deletes it later.
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\nCleaning up\\.\\.\\.\r\n--------------\r\n\r\n"
                                                "(couldn't delete file .*\\\\unzip\\.exe\r\n)?$")))
      << log;
}

TEST_F(Scenario, OutOfDateSunRuntimeOnlyWarns) {
  const std::string home = AddSunRuntime("1.4", "0");
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Warning!", run.box.caption);
  EXPECT_EQ("exclamation", run.box.icon);
  EXPECT_EQ(kInstalledHeading + "\tSun Java VM version 1.4.0\n\n" + kOutOfDateNotice, run.box.text);
  EXPECT_TRUE(Exists(home + "\\lib\\applet\\NovraApplet.jar")) << "lib\\applet is made";

  const std::string log = Log();
  ExpectLogShape(log);
  EXPECT_TRUE(Contains(log, "Failure (E_NotFound, 0x80000202): " + java + "\\lib\r\n"
                            "Failure (E_NotFound, 0x80000202): " + java + "\\trustlib\r\n"));
  EXPECT_TRUE(Contains(log, "Failure: checking if JavaHome/lib/applet exists\r\n"));
}

TEST_F(Scenario, NoJavaVMAtAllIsAFatalErrorWithoutText) {
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Fatal Error!", run.box.caption);
  EXPECT_EQ("hand", run.box.icon);
  EXPECT_EQ("", run.box.text);
  EXPECT_EQ(1603u, run.exitCode) << "a caller learns what the person reads";
  EXPECT_TRUE(run.batchFinished);
  const std::string log = Log();
  ExpectLogShape(log);
  EXPECT_TRUE(Contains(log, "Failure: couldn't open plug-in reg key\r\nFailure: copying JAR file to Sun Plug-in 1.4 dir\r\n"));
}

TEST_F(Scenario, OlderArchiveInUseIsReportedOnce) {
  const std::string home = AddSunRuntime("1.4", "2");
  MakeDirectories(home + "\\lib\\applet");
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  WriteFile(archive, "older archive");
  // A browser holds the older archive, sharing nothing.
  Vantu::Platform::ScopedHandle held(CreateFileA(archive.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.IsValid());
  const RunResult run = Install();
  held.Reset();

  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Fatal Error!", run.box.caption) << "the warning does not change a fatal caption";
  EXPECT_EQ(kInUseNotice, run.box.text);
  EXPECT_EQ("older archive", ReadFile(archive));
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure: dest JAR already exists\r\n"));
  EXPECT_TRUE(Contains(log, "Failure (E_NoAccess, 0x80000203): couldn't delete pre-existing JAR\r\n"));
}

TEST_F(Scenario, OnlyTrustlib) {
  AddMicrosoftVM("trustlib");
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\n", run.box.text);
  EXPECT_TRUE(Exists(java + "\\trustlib\\novra3\\NovraApplet.class"));
  EXPECT_FALSE(Exists(java + "\\lib"));
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure (E_NotFound, 0x80000202): " + java + "\\lib\r\n"
                            "Success (Ok, 0x00000200): " + java + "\\trustlib\r\n"));
}

TEST_F(Scenario, SecondInstallOverAFirst) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  ASSERT_EQ("Success!", Install().box.caption);
  CopyFolder(delivery, kPackage);  // delivered again

  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_EQ(kInstalledHeading + "\tMicrosoft Java VM\n\tSun Java VM version 1.4.2\n\n", run.box.text);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_TRUE(List(kPackage).empty());
  const std::string log = Log();
  ExpectLogShape(log);
  EXPECT_TRUE(std::regex_search(log, std::regex("novra3 appearred after \\d+ checks\r\n")))
      << "the old package counts only once the tool has ended";
  EXPECT_TRUE(Contains(log, "Failure: dest JAR already exists\r\n"));
  EXPECT_TRUE(Contains(log, "Success (Ok, 0x00000200): Creating Novra Directory\r\n"));
  EXPECT_FALSE(Contains(log, "Unable to create directory"));
  EXPECT_EQ(ReadFile(delivery + "\\NovraApplet.jar"), ReadFile(home + "\\lib\\applet\\NovraApplet.jar"));
}

TEST_F(Scenario, UninstallFromTheAddRemoveProgramsEntry) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  ASSERT_EQ("Success!", Install().box.caption);
  ASSERT_TRUE(Exists(uninstaller));

  const RunResult run = Uninstall();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_EQ("Novra Browser Controls removed", run.box.text);
  EXPECT_EQ("none", run.box.icon);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(run.batchFinished);

  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_FALSE(Exists(java + "\\lib\\novra"));
  EXPECT_FALSE(Exists(java + "\\lib\\org"));
  EXPECT_TRUE(IsDirectory(java + "\\lib")) << "the VM's own class directory stays";
  EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(Disappears(productFolder)) << "the uninstaller, its batch and their folder are gone";

  const std::string log = Log();
  ExpectLogShape(log);
  EXPECT_TRUE(Contains(log, "\r\nIE uninstallation\r\n---------------\r\n\r\nuninstall from WINDIR/Java/lib successful\r\n"));
  EXPECT_TRUE(Contains(log, "removed " + home + "\\lib\\applet\\NovraApplet.jar\r\n"));
  EXPECT_TRUE(Contains(log, "Success: opening uninstall reg path\r\nSuccess: deleting uninstall reg keys\r\n"
                            "removed uninstal registry entries\r\n"));
  const std::string ending = "successfully started clean up subprocess\r\n";
  EXPECT_EQ(ending, log.substr(log.size() - ending.size()));
  EXPECT_FALSE(Contains(log, "Sun Plug-in installation")) << "the uninstall emptied the install's log";
}

TEST_F(Scenario, AnotherVendorsClassesUnderOrgOutliveTheUninstall) {
  AddMicrosoftVM("lib");
  AddSunRuntime("1.4", "2");
  const std::string theirs = java + "\\lib\\org\\w3c\\dom\\Node.class";
  MakeDirectories(java + "\\lib\\org\\w3c\\dom");
  WriteFile(theirs, "another vendor's class");
  ASSERT_EQ("Success!", Install().box.caption);
  ASSERT_TRUE(Exists(java + "\\lib\\org\\novra\\util\\Strings.class"));

  const RunResult run = Uninstall();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Novra Browser Controls removed", run.box.text);
  EXPECT_EQ("another vendor's class", ReadFile(theirs));
  EXPECT_FALSE(Exists(java + "\\lib\\org\\novra")) << "ours is gone";
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
}

TEST_F(Scenario, UninstallWithOrWithoutBlanksAfterTheQuotedName) {
  AddMicrosoftVM("trustlib");
  AddSunRuntime("1.4", "2");
  for (const char* arguments : {"    -u", "-u"}) {
    SCOPED_TRACE(testing::Message() << "[" << arguments << "]");
    CopyFolder(delivery, kPackage);
    ASSERT_EQ("Success!", Install().box.caption);
    const RunResult run =
        RunAsUser("\"" + uninstaller + "\"" + arguments, WindowsDirectory(), productFolder + "\\TXDELSU.BAT");
    ASSERT_TRUE(run.box.shown);
    EXPECT_EQ("Novra Browser Controls removed", run.box.text);
    EXPECT_FALSE(Exists(java + "\\trustlib\\novra3"));
  }
}

TEST_F(Scenario, UninstallWithAFailingStepWarns) {
  const std::string home = AddSunRuntime("1.4", "2");
  ASSERT_EQ("Success!", Install().box.caption);

  const RunResult run = Uninstall();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Warning!", run.box.caption);
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.", run.box.text);
  EXPECT_EQ("none", run.box.icon);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_EQ(0u, run.exitCode) << "the warning is about a Java VM that was never there: nothing is left";
  EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar")) << "the other steps still ran";
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(uninstaller));
}

TEST_F(Scenario, ASecondDownloadCopiesAndDeletesOnlyItself) {
  // The browser saved this download as "DAZizarud (1).exe"; the folder
  // already holds another program called DAZizarud.exe.
  AddMicrosoftVM("lib");
  const std::string renamed = kPackage + "\\DAZizarud (1).exe";
  ASSERT_TRUE(MoveFileA((kPackage + "\\DAZizarud.exe").c_str(), renamed.c_str()));
  WriteFile(kPackage + "\\DAZizarud.exe", "someone else's program");

  const RunResult run = RunAsUser("\"" + renamed + "\"", kPackage, kPackage + "\\TXDELSU.BAT");
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_EQ(ReadFile(delivery + "\\DAZizarud.exe"), ReadFile(uninstaller)) << "the uninstaller is the running program";
  EXPECT_FALSE(Exists(renamed)) << "the program deleted itself";
  EXPECT_EQ("someone else's program", ReadFile(kPackage + "\\DAZizarud.exe"));
}

TEST_F(Scenario, FoldersNamedLikeTheTargetsAreFailuresNotPlaces) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const std::string archiveFolder = home + "\\lib\\applet\\NovraApplet.jar";
  MakeDirectories(archiveFolder);
  WriteFile(archiveFolder + "\\inside.txt", "someone else's");
  MakeDirectories(uninstaller);

  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  // Nothing could remove the product without its uninstaller: what the run
  // placed is taken back, and the box says why.
  EXPECT_EQ("Fatal Error!", run.box.caption);
  EXPECT_EQ("Novra Browser Controls could not be installed: the uninstaller could not be placed under Program "
            "Files.\n",
            run.box.text);
  EXPECT_EQ(1603u, run.exitCode);
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_FALSE(Exists(java + "\\lib\\org"));
  EXPECT_EQ((std::vector<std::string>{"inside.txt"}), List(archiveFolder));
  EXPECT_TRUE(IsDirectory(uninstaller));
  EXPECT_TRUE(List(uninstaller).empty());
  std::string shown;
  EXPECT_FALSE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", shown))
      << "no entry that points at a folder";
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Failure (E_FSNotFile, 0x80000404): copy operation\r\n"));
  EXPECT_TRUE(Contains(log, "Failure (E_FSNotFile, 0x80000404): copying uninstaller\r\nFailure: Copying uninstaller\r\n"));
}

TEST_F(Scenario, AMissingToolIsNotLookedForOnTheSearchPath) {
  AddMicrosoftVM("lib");
  ASSERT_TRUE(DeleteFileA((kPackage + "\\unzip.exe").c_str()));
  // Another unzip.exe where the search path finds it: it would extract.
  ASSERT_TRUE(CopyFileA((delivery + "\\unzip.exe").c_str(), decoyTool.c_str(), FALSE));
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Fatal Error!", run.box.caption);
  EXPECT_EQ("Unable to install Novra for Microsoft VM.\n\n", run.box.text);
  EXPECT_FALSE(Exists(java + "\\lib\\novra3")) << "another unzip.exe was started";
  EXPECT_TRUE(Contains(Log(), "Failure: Unpacking Novra JAR file\r\n"));
}

TEST_F(Scenario, ADamagedArchiveOverAnOldPackageIsAFatalError) {
  AddMicrosoftVM("lib");
  MakeDirectories(java + "\\lib\\novra3");  // left by an earlier version
  std::string archive = ReadFile(kPackage + "\\NovraApplet.jar");
  ASSERT_GT(archive.size(), 200u);
  // Damage the entries' data; the directory at the end stays readable.
  for (size_t at = archive.size() / 8; at < archive.size() / 2; ++at) archive[at] = static_cast<char>(archive[at] ^ 0x5A);
  WriteFile(kPackage + "\\NovraApplet.jar", archive);
  // As a site that rebuilt the delivery around it: the program accepts it.
  ASSERT_TRUE(AcceptInstead(kPackage + "\\DAZizarud.exe", delivery + "\\NovraApplet.jar", kPackage + "\\NovraApplet.jar"));
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Fatal Error!", run.box.caption);
  EXPECT_EQ("Unable to extract Novra files for Microsoft VM installation.\n\n", run.box.text);
  const std::string log = Log();
  EXPECT_TRUE(std::regex_search(log, std::regex("unzip\\.exe failed with exit code [1-9]\\d*\r\n"
                                                "novra3 didn't appear after 15 seconds\r\n")))
      << log;
  EXPECT_FALSE(Contains(log, "appearred"));
}

TEST_F(Scenario, AFolderTheAnsiCodePageLacksIsNeverTakenForItsNearTwin) {
  AddMicrosoftVM("lib");
  AddSunRuntime("1.4", "2");
  // kPackage, "Novra Setup", is someone else's folder: the best-fit ANSI
  // form of the folder the program really runs from.
  for (const char* name : {"DAZizarud.exe", "unzip.exe", "NovraApplet.jar", "LICENSE"}) {
    WriteFile(kPackage + "\\" + name, std::string("someone else's ") + name);
  }
  const std::wstring root(kRoot.begin(), kRoot.end());
  const std::wstring folder = root + L"\\N\u014Dvra Setup";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  for (const wchar_t* name : {L"DAZizarud.exe", L"unzip.exe", L"NovraApplet.jar", L"LICENSE"}) {
    const std::wstring from = std::wstring(delivery.begin(), delivery.end()) + L"\\" + name;
    ASSERT_TRUE(CopyFileW(from.c_str(), (folder + L"\\" + name).c_str(), FALSE));
  }

  const RunResult run = RunAsUser(L"\"" + folder + L"\\DAZizarud.exe\"", folder, folder + L"\\TXDELSU.BAT");
  ASSERT_TRUE(run.box.shown);
  EXPECT_TRUE(run.batchFinished);
  // Whatever the outcome, the twin is as it was.
  for (const char* name : {"DAZizarud.exe", "unzip.exe", "NovraApplet.jar", "LICENSE"}) {
    EXPECT_EQ(std::string("someone else's ") + name, ReadFile(kPackage + "\\" + name)) << name;
  }
  EXPECT_FALSE(Exists(kPackage + "\\TXDELSU.BAT"));
  if (Exists(uninstaller)) {
    EXPECT_EQ(ReadFile(delivery + "\\DAZizarud.exe"), ReadFile(uninstaller)) << "the uninstaller is this program";
  }
  // Wine keeps short names: the program works in its own folder through them.
  EXPECT_EQ("Success!", run.box.caption) << run.box.text;
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\DAZizarud.exe").c_str()))
      << "the program deleted itself";
}

// --- The cleanup batch on ordinary folder names ------------------------------

// A program the tests built, beside the tests.
std::string TestProgram(const char* name) {
  std::string path = DeliveryFolder();
  path.erase(path.rfind('\\'));
  return path + "\\tests\\" + name;
}

// A stand-in unzip tool that shows whether it ran: it holds
// "tool-running.txt" in its own folder while it runs (tests/e2e/SlowTool.cpp).
std::string SlowTool() { return TestProgram("slow_tool.exe"); }

TEST_F(Scenario, DeliveryFolderNamesNeverReachTheCommandInterpreter) {
  char user[256] = {};
  ASSERT_GT(GetEnvironmentVariableA("USERNAME", user, sizeof user), 0u);
  // The folder that "%USERNAME%" expands to, with a batch and an unzip tool
  // of its own, neither of which may ever run.
  const std::string decoy = kRoot + "\\" + user;
  const std::string marker = kRoot + "\\decoy-ran.txt";
  const char* const names[] = {
      "a%PATH%b",
      "%USERNAME%",
      "f;x",      // a list separator, where the interpreter searches lists
      "a!PATH!b",  // what delayed expansion reads as a variable
      "T\xE9l\xE9" "chargements \xFC\xDF",  // ANSI: é, ü, ß; other bytes in the OEM code page
      "Novra Setup & Tools, the second download (with blanks)",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Clean();
    AddMicrosoftVM("lib");
    MakeDirectories(decoy);
    WriteFile(decoy + "\\TXDELSU.BAT", "@echo off\r\necho ran > \"" + marker + "\"\r\n");
    ASSERT_TRUE(CopyFileA(SlowTool().c_str(), (decoy + "\\unzip.exe").c_str(), FALSE));
    const std::string folder = kRoot + "\\" + name;
    CopyFolder(delivery, folder);
    const RunResult run = RunAsUser("\"" + folder + "\\DAZizarud.exe\"", folder, folder + "\\TXDELSU.BAT");
    ASSERT_TRUE(run.box.shown);
    EXPECT_EQ("Success!", run.box.caption);
    EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class")) << "the delivered tool unpacked the archive";
    EXPECT_FALSE(Exists(decoy + "\\tool-running.txt")) << "another folder's unzip.exe ran";
    EXPECT_TRUE(run.batchFinished);
    EXPECT_TRUE(List(folder).empty()) << List(folder).size() << " entries left";
    EXPECT_FALSE(Exists(marker)) << "another folder's batch ran";
    EXPECT_TRUE(Exists(decoy + "\\TXDELSU.BAT"));
  }
}

TEST_F(Scenario, AProgramNamedWithExclamationMarksDeletesOnlyItself) {
  // A download saved as "Setup!x!.exe" beside an unrelated Setup.exe: under
  // delayed expansion "!x!" would read as nothing and name the other file.
  const std::string renamed = kPackage + "\\Setup!x!.exe";
  ASSERT_TRUE(MoveFileA((kPackage + "\\DAZizarud.exe").c_str(), renamed.c_str()));
  WriteFile(kPackage + "\\Setup.exe", "someone else's program");
  const RunResult run = RunAsUser("\"" + renamed + "\"", kPackage, kPackage + "\\TXDELSU.BAT");
  ASSERT_TRUE(run.box.shown);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_EQ((std::vector<std::string>{"Setup.exe"}), SortedList(kPackage));
  EXPECT_EQ("someone else's program", ReadFile(kPackage + "\\Setup.exe"));
}

TEST_F(Scenario, DoubleClickingTheUninstallerKeepsIt) {
  AddMicrosoftVM("lib");
  ASSERT_EQ("Success!", Install().box.caption);
  // A person finds the uninstaller in Program Files and double-clicks it;
  // another runs it with a blank after "-u". Both are installs.
  for (const char* arguments : {"", " -u "}) {
    SCOPED_TRACE(std::string("[") + arguments + "]");
    const RunResult run = RunAsUser("\"" + uninstaller + "\"" + arguments, productFolder, "");
    ASSERT_TRUE(run.box.shown);
    EXPECT_EQ("Fatal Error!", run.box.caption) << "nothing to unpack or copy there";
    EXPECT_TRUE(run.exited);
    Sleep(2000);  // time for a batch, were one started
    EXPECT_EQ(ReadFile(delivery + "\\DAZizarud.exe"), ReadFile(uninstaller));
    EXPECT_EQ((std::vector<std::string>{"DUDeruzadav.exe"}), SortedList(productFolder));
    EXPECT_TRUE(Contains(Log(), "this program runs from the product folder; nothing there is deleted\r\n"));
  }
  // The entry still removes the product.
  const RunResult removal = Uninstall();
  ASSERT_TRUE(removal.box.shown);
  EXPECT_EQ(0u, removal.exitCode);
  EXPECT_TRUE(removal.batchFinished);
  EXPECT_TRUE(Disappears(productFolder));
}

TEST_F(Scenario, AFolderNamedLikeADeliveredFileIsLeftAlone) {
  ASSERT_TRUE(DeleteFileA((kPackage + "\\unzip.exe").c_str()));
  MakeDirectories(kPackage + "\\unzip.exe");
  WriteFile(kPackage + "\\unzip.exe\\keep.txt", "someone else's");
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_TRUE(run.batchFinished) << "the batch neither asks nor waits about a folder";
  EXPECT_EQ("someone else's", ReadFile(kPackage + "\\unzip.exe\\keep.txt"));
  EXPECT_FALSE(Exists(kPackage + "\\DAZizarud.exe"));
  EXPECT_FALSE(Exists(kPackage + "\\NovraApplet.jar"));
}

TEST_F(Scenario, AReadOnlyToolStaysAndHoldsNoOtherFile) {
  // Copied from a CD.
  ASSERT_TRUE(SetFileAttributesA((kPackage + "\\unzip.exe").c_str(), FILE_ATTRIBUTE_READONLY));
  // The download folder holds a "ping" of someone else's: the batch's wait
  // (for the program, which runs while its box is shown) must be the
  // system's own.
  const std::string marker = kRoot + "\\decoy-ping-ran.txt";
  WriteFile(kPackage + "\\ping.bat", "@echo off\r\necho ran > \"" + marker + "\"\r\n");
  const RunResult run = RunAsUser("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, kPackage + "\\TXDELSU.BAT");
  ASSERT_TRUE(run.box.shown);
  ASSERT_TRUE(run.exited);
  EXPECT_TRUE(run.batchFinished) << "a read-only file never keeps the batch going";
  EXPECT_EQ((std::vector<std::string>{"ping.bat", "unzip.exe"}), SortedList(kPackage))
      << "the program went; the read-only tool and someone else's ping.bat stay";
  EXPECT_FALSE(Exists(marker)) << "the folder's ping.bat ran";
  const std::string log = Log();
  const std::string once = kPackage + "\\unzip.exe is read-only; it stays\r\n";
  EXPECT_TRUE(Contains(log, once));
  EXPECT_EQ(log.find(once), log.rfind(once));
}

TEST_F(Scenario, ADeliveryFromACdIsRemovedWithItsUninstaller) {
  AddMicrosoftVM("lib");
  for (const std::string& file : SortedList(kPackage)) {
    ASSERT_TRUE(SetFileAttributesA((kPackage + "\\" + file).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  ASSERT_EQ("Success!", Install().box.caption);
  ASSERT_TRUE(Exists(uninstaller));
  const RunResult run = Uninstall();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_FALSE(Exists(uninstaller)) << "ours, read-only or not";
  EXPECT_TRUE(Disappears(productFolder)) << "the empty product folder goes too";
}

TEST_F(Scenario, UninstallFromAnAccentedProgramFiles) {
  const std::string keyPath = "Software\\Microsoft\\Windows\\CurrentVersion";
  const std::string original = ProgramFilesDirectory();
  const std::string accented = kRoot + "\\Programm\xE9 Dat\xE4ien";  // ANSI é and ä
  MakeDirectories(accented);
  SetRegistryString(HKEY_LOCAL_MACHINE, keyPath, "ProgramFilesDir", accented);
  struct Restore {
    std::string key, value;
    ~Restore() { SetRegistryString(HKEY_LOCAL_MACHINE, key, "ProgramFilesDir", value); }
  } restore{keyPath, original};

  AddMicrosoftVM("lib");
  AddSunRuntime("1.4", "2");
  ASSERT_EQ("Success!", Install().box.caption);
  const std::string folder = accented + "\\Novra";
  ASSERT_TRUE(Exists(folder + "\\DUDeruzadav.exe"));
  std::string command;
  ASSERT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", command));
  EXPECT_EQ("\"" + folder + "\\DUDeruzadav.exe\" -u", command);

  const RunResult run = RunAsUser(command, WindowsDirectory(), folder + "\\TXDELSU.BAT");
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Novra Browser Controls removed", run.box.text);
  EXPECT_TRUE(run.batchFinished);
  EXPECT_TRUE(List(folder).empty()) << "the uninstaller and its batch are gone";
}

// --- Files in use ------------------------------------------------------------

// Starts commandLine (in workDir, when given) and returns at once: the
// process is the caller's to watch or to end.
Vantu::Platform::ScopedProcessInformation Start(std::string commandLine, const char* workDir) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  Require(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir, &startup,
                         &started) != FALSE,
          "cannot start " + commandLine);
  return Vantu::Platform::ScopedProcessInformation(started);
}


// Windows restarts: Wine's "wineboot -r" carries out what waits for a
// restart, as Windows does when it starts.
void Restart() {
  const Vantu::Platform::ScopedProcessInformation boot = Start("wineboot.exe -r", nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(boot.process.Get(), 60000));
}

// A browser holds the archive and a running VM a class file while a person
// removes the product: what is in use goes when Windows restarts, and the
// box says so.
TEST_F(Scenario, FilesInUseGoAtTheNextRestart) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  ASSERT_EQ("Success!", Install().box.caption);
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  const std::string classFile = java + "\\lib\\org\\novra\\util\\Strings.class";
  ASSERT_TRUE(Exists(classFile));
  RunResult run;
  {
    const auto heldArchive = HoldFile(archive);
    const auto heldClass = HoldFile(classFile);
    run = Uninstall();
  }
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Warning!", run.box.caption);
  EXPECT_EQ("Novra Browser Control uninstall complete.\nSome components couldn't be removed.\n\n"
            "The rest is removed when Windows restarts.",
            run.box.text);
  EXPECT_EQ(3010u, run.exitCode);
  EXPECT_TRUE(run.batchFinished) << "the uninstaller goes now";
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_TRUE(Exists(archive)) << "until the restart";
  EXPECT_TRUE(Exists(classFile)) << "until the restart";
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "scheduled for removal at restart: " + archive + "\r\n"));
  EXPECT_TRUE(Contains(log, "scheduled for removal at restart: " + classFile + "\r\n"));

  Restart();
  EXPECT_FALSE(Exists(archive));
  EXPECT_FALSE(Exists(java + "\\lib\\org")) << "the package, then org, now empty";
  EXPECT_TRUE(IsDirectory(java + "\\lib"));
}

// An install before the restart that an uninstall with files in use asked
// for: the restart no longer takes what the install placed.
class BeforeTheRestart : public Scenario {
 protected:
  // Installs, then uninstalls while a browser holds the archive and a VM a
  // class file (3010), then installs again, all by a person's double-click.
  void UninstallInUseThenReinstall() {
    AddMicrosoftVM("lib");
    home = AddSunRuntime("1.4", "2");
    const RunResult first = Install();
    ASSERT_EQ("Success!", first.box.caption) << first.exitCode << "\n" << Log();
    {
      const auto heldArchive = HoldFile(archive());
      const auto heldClass = HoldFile(classFile());
      ASSERT_EQ(3010u, Uninstall().exitCode);
    }
    ASSERT_TRUE(Exists(archive()) && Exists(classFile())) << "until the restart";
    CopyFolder(DeliveryFolder(), kPackage);  // its batch took the delivered files
    const RunResult again = Install();
    ASSERT_EQ("Success!", again.box.caption) << again.box.text;
    EXPECT_EQ(0u, again.exitCode);
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + archive() + "\r\n")) << log;
    EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + classFile() + "\r\n")) << log;
  }
  std::string archive() const { return home + "\\lib\\applet\\NovraApplet.jar"; }
  std::string classFile() const { return java + "\\lib\\org\\novra\\util\\Strings.class"; }
  std::string home;
};

TEST_F(BeforeTheRestart, TheProductIsWholeAfterTheRestart) {
  ASSERT_NO_FATAL_FAILURE(UninstallInUseThenReinstall());
  Restart();
  EXPECT_TRUE(ReadFile(delivery + "\\NovraApplet.jar") == ReadFile(archive())) << "the delivered archive";
  EXPECT_TRUE(Exists(classFile()));
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
  EXPECT_TRUE(Exists(uninstaller));
  std::string version;
  EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", version));
  EXPECT_EQ("3.5", version);
}

TEST_F(BeforeTheRestart, AnUninstallAfterItLeavesNothingOnceRestarted) {
  ASSERT_NO_FATAL_FAILURE(UninstallInUseThenReinstall());
  const RunResult run = Uninstall();
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("Novra Browser Controls removed", run.box.text);
  Restart();
  EXPECT_FALSE(Exists(archive()));
  EXPECT_FALSE(Exists(java + "\\lib\\org"));
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(Disappears(productFolder));
}

// --- Unattended runs ---------------------------------------------------------

class Unattended : public Scenario {
 protected:
  RunResult Silent(const std::string& arguments) {
    return RunAsUser("\"" + kPackage + "\\DAZizarud.exe\" " + arguments, kPackage, "");
  }
  // A run that must show nothing at all.
  static void ExpectNoWindow(const RunResult& run) {
    EXPECT_FALSE(run.box.shown) << run.box.caption << ": " << run.box.text;
    EXPECT_FALSE(run.otherWindow);
    EXPECT_TRUE(run.exited);
  }
  const std::vector<std::string> deliveredFiles = SortedList(DeliveryFolder());
};

TEST_F(Unattended, SilentInstallForBothVMsThenTheQuietUninstall) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const RunResult install = Silent("/S");
  ExpectNoWindow(install);
  EXPECT_EQ(0u, install.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage)) << "the delivery folder stays as delivered";
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
  EXPECT_TRUE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  std::string quiet;
  ASSERT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString", quiet));
  EXPECT_EQ("\"" + uninstaller + "\" -u /S", quiet);
  std::string detected;
  EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstalledVersion", detected));
  EXPECT_EQ("3.5.0.1", detected) << "what the detection rule reads";
  const std::string log = Log();
  ExpectLogShape(log);
  EXPECT_FALSE(Contains(log, "Cleaning up"));
  EXPECT_TRUE(EndsWith(log, "Success: Create registry entries\r\n\r\nResult: Success! (exit code 0: success)\r\n"))
      << log;

  // As winget removes it: the entry's quiet command.
  const RunResult uninstall = RunAsUser(quiet, WindowsDirectory(), productFolder + "\\TXDELSU.BAT");
  ExpectNoWindow(uninstall);
  EXPECT_EQ(0u, uninstall.exitCode);
  EXPECT_TRUE(uninstall.batchFinished);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_FALSE(Exists(java + "\\lib\\org"));
  EXPECT_FALSE(Exists(home + "\\lib\\applet")) << "the install made it; nothing else is in it";
  EXPECT_TRUE(IsDirectory(home + "\\lib"));
  EXPECT_TRUE(Disappears(productFolder)) << "the uninstaller removed itself and its folder";
  EXPECT_TRUE(EndsWith(Log(), "successfully started clean up subprocess\r\n\r\n"
                              "Result: Success! (exit code 0: success)\r\n"))
      << Log();
}

// Whether the file can be opened without sharing: no one holds it.
bool Free(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// A deployment tool gives up on an install and ends it while the unzip tool
// runs: the tool ends with it instead of writing on into the class folder.
TEST_F(Unattended, TheToolOfAnEndedInstallEndsWithIt) {
  AddMicrosoftVM("lib");
  ASSERT_TRUE(CopyFileA(SlowTool().c_str(), (kPackage + "\\unzip.exe").c_str(), FALSE));
  ASSERT_TRUE(AcceptInstead(kPackage + "\\DAZizarud.exe", delivery + "\\unzip.exe", kPackage + "\\unzip.exe"));
  const std::string marker = kPackage + "\\tool-running.txt";

  const Vantu::Platform::ScopedProcessInformation install =
      Start("\"" + kPackage + "\\DAZizarud.exe\" /S", kPackage.c_str());
  for (int i = 0; i < 100 && !Exists(marker); ++i) Sleep(100);
  ASSERT_TRUE(Exists(marker)) << "the tool never started";
  ASSERT_FALSE(Free(marker)) << "the tool runs";

  ASSERT_TRUE(TerminateProcess(install.process.Get(), 1));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(install.process.Get(), 10000));
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = Free(marker);
    if (!ended) Sleep(100);
  }
  EXPECT_TRUE(ended) << "the tool still runs after the install was ended";
}

// An install ended at any moment (a power cut, a deployment tool's time-out)
// leaves what it placed written down: an uninstall from the delivery folder
// removes all of it, and the next install completes.
TEST_F(Unattended, AnInstallEndedAtAnyMomentIsUndoneAndRedone) {
  const std::string home = kRoot + "\\Java\\jre1.4";
  const struct {
    const char* moment;
    std::string appears;  // the install is ended as soon as this exists
    bool slowTool;        // the tool extracts part of the tree, then waits
  } rows[] = {
      {"after the log opens", logPath, false},
      {"during the extraction", kPackage + "\\tool-running.txt", true},
      {"after the archive copy", home + "\\lib\\applet\\NovraApplet.jar", false},
      {"after the uninstaller copy", uninstaller, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.moment);
    Clean();
    CopyFolder(delivery, kPackage);
    AddMicrosoftVM("lib");
    AddSunRuntime("1.4", "2");
    if (row.slowTool) {
      ASSERT_TRUE(CopyFileA(SlowTool().c_str(), (kPackage + "\\unzip.exe").c_str(), FALSE));
      ASSERT_TRUE(AcceptInstead(kPackage + "\\DAZizarud.exe", delivery + "\\unzip.exe", kPackage + "\\unzip.exe"));
    }

    const Vantu::Platform::ScopedProcessInformation install =
        Start("\"" + kPackage + "\\DAZizarud.exe\" /S", kPackage.c_str());
    bool ended = false;
    for (int i = 0; i < 20000 && !ended; ++i) {
      if (Exists(row.appears)) {
        TerminateProcess(install.process.Get(), 1);
        ended = true;
      } else if (WaitForSingleObject(install.process.Get(), 0) == WAIT_OBJECT_0) {
        break;  // it finished first: an ending at the very end
      }
    }
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(install.process.Get(), 10000));
    if (row.slowTool) {
      for (const char* name : {"\\unzip.exe", "\\DAZizarud.exe"}) {
        ASSERT_TRUE(CopyFileA((delivery + name).c_str(), (kPackage + name).c_str(), FALSE));
      }
    }

    // Cut short before its entry was whole, the install is not taken for
    // the product. (The test may end it only after it has exited, or just
    // after its last step: its exit code and its log tell.)
    DWORD code = 0;
    GetExitCodeProcess(install.process.Get(), &code);
    const bool cutShort = ended && code == 1 && !Contains(Log(), "Create registry entries");
    std::string detected;
    EXPECT_FALSE(cutShort && GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstalledVersion", detected))
        << detected;

    // Removed from the delivery folder: the entry may not exist yet.
    const RunResult removal = Silent("-u /S");
    ExpectNoWindow(removal);
    EXPECT_EQ(0u, removal.exitCode) << Log();
    EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
    EXPECT_FALSE(Exists(java + "\\lib\\novra"));
    EXPECT_FALSE(Exists(java + "\\lib\\org")) << "org\\novra was written down before it was placed";
    EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
    EXPECT_FALSE(Exists(uninstaller));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(Exists(kPackage + "\\DAZizarud.exe")) << "the delivery's own copy is not the uninstaller";

    // The next install completes and records everything.
    const RunResult again = Silent("/S");
    ExpectNoWindow(again);
    EXPECT_EQ(0u, again.exitCode);
    std::string record;
    EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "OrgPackages", record));
    EXPECT_EQ("lib\\novra|", record);
    EXPECT_TRUE(GetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallState", record));
    EXPECT_EQ("complete", record);
  }
}

TEST_F(Unattended, SilentInstallWithoutAnyJavaVMFails) {
  const RunResult run = Silent("/quiet");
  ExpectNoWindow(run);
  EXPECT_EQ(1603u, run.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "nothing a detection rule could take for it";
  EXPECT_FALSE(Exists(productFolder));
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Fatal Error! (exit code 1603: fatal error)\r\n")) << Log();
}

TEST_F(Unattended, HelpShowsOneBoxAndChangesNothing) {
  AddMicrosoftVM("lib");
  WriteFile(logPath, "an earlier run's log");
  const RunResult run = Silent("/?");
  ASSERT_TRUE(run.box.shown);
  EXPECT_FALSE(run.otherWindow);
  EXPECT_EQ("Novra Browser Controls", run.box.caption);
  EXPECT_EQ("asterisk", run.box.icon);
  EXPECT_TRUE(Contains(run.box.text, "/S, /quiet")) << run.box.text;
  EXPECT_TRUE(Contains(run.box.text, "1618\t")) << run.box.text;
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage));
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_EQ("an earlier run's log", ReadFile(logPath));

  const RunResult silent = Silent("/S /help");
  ExpectNoWindow(silent);
  EXPECT_EQ(0u, silent.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage));
}

// Another installer's switch, or a mistyped one, is no install: the usage
// box for a person, 1639, and nothing changed.
TEST_F(Unattended, AnUnknownSwitchChangesNothing) {
  AddMicrosoftVM("lib");
  for (const char* arguments : {"/SILENT", "/qn", "/X", "-?", "/LOG", "/S /norestart"}) {
    SCOPED_TRACE(arguments);
    const RunResult run = Silent(arguments);
    EXPECT_EQ(1639u, run.exitCode);
    if (Contains(arguments, "/S ")) {
      ExpectNoWindow(run);
    } else {
      ASSERT_TRUE(run.box.shown);
      EXPECT_EQ("Error!", run.box.caption);
      EXPECT_TRUE(Contains(run.box.text, "The command line was not understood.")) << run.box.text;
    }
    EXPECT_EQ(deliveredFiles, SortedList(kPackage)) << "the delivery folder as it was";
    EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  }
}

// An older archive left read-only (copied from a CD by an earlier version)
// that no browser holds is replaced at once; a runtime whose JavaHome no
// path can name keeps no entry at the uninstall.
TEST_F(Scenario, AReadOnlyOlderArchiveAndAJavaHomeTooLongToName) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const std::string archive = PlaceOlderArchive(home);
  ASSERT_TRUE(SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY));
  const RunResult run = Install();
  EXPECT_EQ("Success!", run.box.caption) << run.box.text;
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(ReadFile(delivery + "\\NovraApplet.jar") == ReadFile(archive));

  SetRegistryString(HKEY_LOCAL_MACHINE, kJavaSoft + "\\Java Runtime Environment\\1.3", "JavaHome",
                    "C:\\" + std::string(300, 'j'));
  const RunResult uninstall = Uninstall();
  EXPECT_EQ(0u, uninstall.exitCode) << Log();
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(archive));
}

TEST_F(Unattended, TheLogIsCopiedIntoAFolderWithBlanks) {
  AddMicrosoftVM("lib");
  const std::string folder = kRoot + "\\deployment logs";
  MakeDirectories(folder);
  const RunResult run = Silent("/S /LOG=\"" + folder + "\\novra install.log\"");
  ExpectNoWindow(run);
  EXPECT_EQ(0u, run.exitCode);
  const std::string log = Log();
  EXPECT_TRUE(EndsWith(log, "(exit code 0: success)\r\n"));
  EXPECT_EQ(log, ReadFile(folder + "\\novra install.log"));

  // Named by the machine's variables, as a deployment tool that starts the
  // program without a shell passes it.
  const std::string machineTemp = WindowsDirectory() + "\\Temp\\novra-e2e.log";
  DeleteFileA(machineTemp.c_str());
  const RunResult named = Silent("/S /LOG=%WINDIR%\\Temp\\novra-e2e.log");
  EXPECT_EQ(0u, named.exitCode);
  EXPECT_EQ(Log(), ReadFile(machineTemp));
  DeleteFileA(machineTemp.c_str());

  // Into a folder that does not exist: no copy, and the closing line, still
  // the last, says so.
  const RunResult missing = Silent("/S /LOG=\"" + kRoot + "\\no such folder\\novra.log\"");
  EXPECT_EQ(0u, missing.exitCode);
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Success! (exit code 0: success); couldn't copy this log to the /LOG path "
                              "(error 3)\r\n"))
      << Log();
}

// Starts a silent install while the person's install shows its final box.
RunResult gSecondRun;
void SecondRunWhileTheBoxShows(const UserSession::MessageBox&) {
  gSecondRun = RunAsUser("\"" + kPackage + "\\DAZizarud.exe\" /S /LOG=\"" + kRoot + "\\second.log\"", kPackage, "");
}

TEST_F(Unattended, ASecondRunWhileOneIsInProgress) {
  AddMicrosoftVM("lib");
  const RunResult first =
      RunAsUser("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, kPackage + "\\TXDELSU.BAT", &SecondRunWhileTheBoxShows);
  ASSERT_TRUE(first.box.shown);
  EXPECT_EQ("Success!", first.box.caption);
  EXPECT_EQ(0u, first.exitCode);
  ExpectNoWindow(gSecondRun);
  EXPECT_EQ(1618u, gSecondRun.exitCode);
  // The first run's log was not touched: the second could not open it.
  EXPECT_FALSE(Contains(Log(), "another run"));
  EXPECT_TRUE(Contains(Log(), "Success: Create registry entries\r\n"));
  // Both runs are one user's, with one log file, which the first holds: the
  // second has no log of its own to copy, and its exit code says it all.
  EXPECT_FALSE(Exists(kRoot + "\\second.log"));
}

TEST_F(Unattended, AnInvisibleWindowStationRunsSilently) {
  AddMicrosoftVM("lib");
  AddSunRuntime("1.4", "2");
  const RunResult run = RunOnInvisibleStation("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, "");
  EXPECT_TRUE(run.exited) << "it waited on a box no one can see";
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage));
  EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
  EXPECT_TRUE(EndsWith(Log(), "\r\nResult: Success! (exit code 0: success)\r\n")) << Log();
}

// --- What a standard user can change ----------------------------------------

// A DLL laid beside the program under the name of one that Windows loads
// when a box is drawn (uxtheme.dll), with Wine told to prefer a DLL found
// beside a program (its DllOverrides key): the program takes its DLLs from
// System32 only. The
// control, a program that does not limit its search, does take it.
// An unattended install over an archive a browser holds: the new archive
// waits beside it, and the later steps of the same run (which cancel what
// would undo their own work) leave that replacement in the machine's list,
// so the restart puts it in place.
TEST_F(Unattended, ASilentInstallsOwnReplacementOutlastsItsOtherSteps) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const std::string archive = PlaceOlderArchive(home);
  RunResult install;
  {
    const auto held = HoldFile(archive);
    install = Silent("/S");
  }
  ExpectNoWindow(install);
  EXPECT_EQ(3010u, install.exitCode);
  DWORD type = REG_NONE;
  std::u16string list;
  ASSERT_TRUE(ReadRegistryUnits(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                "PendingFileRenameOperations", type, list));
  const std::string replacement = "\\??\\" + archive + ".new";
  EXPECT_NE(std::u16string::npos, list.find(std::u16string(replacement.begin(), replacement.end())));
  Restart();
  EXPECT_TRUE(ReadFile(delivery + "\\NovraApplet.jar") == ReadFile(archive)) << "the new archive is in place";
  EXPECT_FALSE(Exists(archive + ".new"));
}

// A running VM holds a class file while the product is installed again: the
// new class replaces it when Windows restarts, and the run says 3010, for a
// deployment tool and for a person (whose box says so).
TEST_F(Unattended, AClassFileInUseIsReplacedAtTheRestart) {
  AddMicrosoftVM("lib");
  ASSERT_EQ(0u, Silent("/S").exitCode);
  const std::string classFile = java + "\\lib\\org\\novra\\util\\Strings.class";
  const std::string delivered = ReadFile(classFile);
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "a person's run");
    WriteFile(classFile, "an older class");
    CopyFolder(DeliveryFolder(), kPackage);
    RunResult again;
    {
      const auto held = HoldFile(classFile);
      again = silent ? Silent("/S") : Install();
    }
    EXPECT_EQ(3010u, again.exitCode) << Log();
    if (silent) {
      ExpectNoWindow(again);
    } else {
      EXPECT_EQ("Success!", again.box.caption);
      EXPECT_TRUE(EndsWith(again.box.text, "\n\nThe rest is installed when Windows restarts.\n")) << again.box.text;
    }
    EXPECT_EQ("an older class", ReadFile(classFile)) << "until the restart";
    EXPECT_TRUE(Contains(Log(), "class files in use are replaced when Windows restarts\r\n")) << Log();
    Restart();
    EXPECT_TRUE(ReadFile(classFile) == delivered) << "the new class is in place";
    EXPECT_EQ((std::vector<std::string>{"Strings.class"}), SortedList(java + "\\lib\\org\\novra\\util"))
        << "nothing of the wait is left beside it";
  }
}

// A file where the product's folder under Program Files should be: no
// uninstaller can be placed, so nothing may stay that no uninstall could
// remove; the box says why.
TEST_F(Scenario, AFileWhereTheProductFolderGoesTakesTheInstallBack) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  WriteFile(productFolder, "someone else's file");
  const RunResult run = Install();
  EXPECT_EQ("Fatal Error!", run.box.caption);
  EXPECT_EQ("Novra Browser Controls could not be installed: the uninstaller could not be placed under Program "
            "Files.\n",
            run.box.text);
  EXPECT_EQ(1603u, run.exitCode);
  EXPECT_TRUE(List(java + "\\lib").empty()) << "what the extraction made is taken back";
  EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_EQ("someone else's file", ReadFile(productFolder));
  DeleteFileA(productFolder.c_str());
}

// A JavaHome stored as REG_EXPAND_SZ with the machine's variables, or with
// "/" for "\\": the archive goes into that runtime, and out again.
TEST_F(Scenario, AJavaHomeNamedByVariablesOrForwardSlashes) {
  for (const bool expandable : {true, false}) {
    SCOPED_TRACE(expandable ? "REG_EXPAND_SZ" : "forward slashes");
    Clean();
    CopyFolder(delivery, kPackage);
    const std::string home = AddSunRuntime("1.4", "2");
    std::string value = home;
    if (expandable) {
      value = "%SystemRoot%\\..\\" + home.substr(3);
    } else {
      for (char& c : value) c = c == '\\' ? '/' : c;
    }
    SetRegistryValue(HKEY_LOCAL_MACHINE, kJavaSoft + "\\Java Runtime Environment\\1.4", "JavaHome",
                     expandable ? REG_EXPAND_SZ : REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
    const RunResult run = Install();
    EXPECT_EQ("Success!", run.box.caption) << run.box.text;
    EXPECT_TRUE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
    EXPECT_EQ(0u, Uninstall().exitCode) << Log();
    EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  }
}

// --- The Windows Installer package ----------------------------------------

// The product's package, built beside the delivery folder.
std::string PackageFile() {
  std::string path = DeliveryFolder();
  path.erase(path.rfind('\\'));
  return path + "\\Novra Browser Controls.msi";
}

// Windows Installer, run as a deployment tool runs it; its exit code.
DWORD Msiexec(const std::string& arguments) {
  const RunResult run = RunAsUser("\"" + SystemDirectory() + "\\msiexec.exe\" " + arguments, WindowsDirectory(), "");
  EXPECT_TRUE(run.exited);
  return run.exitCode;
}

// Every file and folder below folder, with each file's bytes.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> tree;
  for (const std::string& name : SortedList(folder)) {
    const std::string path = folder + "\\" + name;
    if (IsDirectory(path)) {
      tree.push_back(name + "\\");
      for (const std::string& below : Tree(path)) tree.push_back(name + "\\" + below);
    } else {
      tree.push_back(name + " " + Sha256(ReadFile(path)));
    }
  }
  return tree;
}

// With the package installed, the program installs nothing, silently or
// by a double-click; its uninstall (on a machine where an earlier program
// had installed over the package) removes only its own entry and
// uninstaller; the package's removal then leaves nothing.
TEST_F(Unattended, WhereThePackageIsInstalledTheProgramKeepsToItsOwn) {
  const std::string text =
      "Novra Browser Controls are installed by their Windows Installer package.\nRemove them in Add/Remove Programs "
      "before running this program.\n";
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  ASSERT_EQ(0u, Msiexec("/i \"" + PackageFile() + "\" /qn"));
  // Whatever fails below, the package goes with the test: every later
  // install on this Windows would refuse.
  struct Removed {
    ~Removed() { Msiexec("/x \"" + PackageFile() + "\" /qn"); }
  } removed;
  ASSERT_TRUE(Exists(archive));
  const std::vector<std::string> placed = Tree(java);
  ASSERT_FALSE(placed.empty());

  const RunResult silent = Silent("/S");
  ExpectNoWindow(silent);
  EXPECT_EQ(1603u, silent.exitCode);
  EXPECT_TRUE(Contains(Log(), text.substr(0, text.find('\n')))) << Log();
  const RunResult person = Install();
  EXPECT_EQ("Fatal Error!", person.box.caption);
  EXPECT_EQ(text, person.box.text);
  EXPECT_EQ(1603u, person.exitCode);
  EXPECT_EQ(deliveredFiles, SortedList(kPackage)) << "nothing changed, the delivery folder included";
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(Exists(productFolder));
  EXPECT_EQ(placed, Tree(java));

  // What an earlier program left: its entry and uninstaller over the
  // package's files.
  MakeDirectories(productFolder);
  ASSERT_TRUE(CopyFileA((kPackage + "\\DAZizarud.exe").c_str(), uninstaller.c_str(), FALSE));
  SetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", "Novra Browser Controls");
  SetRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", "\"" + uninstaller + "\" -u");
  const RunResult uninstall = Uninstall();
  EXPECT_EQ("Warning!", uninstall.box.caption);
  EXPECT_EQ(text, uninstall.box.text);
  EXPECT_EQ(0u, uninstall.exitCode);
  EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_TRUE(Disappears(productFolder));
  EXPECT_EQ(placed, Tree(java)) << "the package's files stay";
  EXPECT_TRUE(Exists(archive));

  EXPECT_EQ(0u, Msiexec("/x \"" + PackageFile() + "\" /qn"));
  EXPECT_TRUE(List(java + "\\lib").empty());
  EXPECT_FALSE(Exists(archive));
}

TEST_F(Scenario, ADllLaidBesideTheProgramIsNotLoaded) {
  AddMicrosoftVM("lib");
  ASSERT_TRUE(CopyFileA(TestProgram("uxtheme.dll").c_str(), (kPackage + "\\uxtheme.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(TestProgram("plain_loader.exe").c_str(), (kPackage + "\\plain_loader.exe").c_str(), FALSE));
  const std::string marker = kPackage + "\\planted-dll-loaded.txt";
  // Wine's own setting for preferring a DLL beside the program, read by
  // every process it starts.
  const std::string overrides = "Software\\Wine\\DllOverrides";
  SetRegistryString(HKEY_CURRENT_USER, overrides, "uxtheme", "native,builtin");
  SetEnvironmentVariableA("VANTU_PLANTED_MARKER", kPackage.c_str());

  const RunResult control = RunAsUser("\"" + kPackage + "\\plain_loader.exe\"", kPackage, "");
  EXPECT_TRUE(Exists(marker)) << "the planted DLL is taken by a program that does not limit its search";
  DeleteFileA(marker.c_str());

  const RunResult run = Install();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, overrides.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, "uxtheme");
    RegCloseKey(key);
  }
  SetEnvironmentVariableA("VANTU_PLANTED_MARKER", nullptr);
  ASSERT_TRUE(run.box.shown) << "the box was drawn";
  EXPECT_EQ("Success!", run.box.caption);
  EXPECT_FALSE(Exists(marker)) << "the installer took the planted DLL";
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_FALSE(Contains(Log(), "DLLs could not be limited")) << Log();
}

// The log in the temporary folder and the batch in the delivery folder,
// planted as links to a file someone else owns: that file is left byte for
// byte as it was. A hard link's name is replaced by a file of the run's own;
// a symbolic link, which Wine shows as the file it leads to, is neither
// written nor removed: the log is then not written (the run goes on) and
// the batch not started (the delivery files stay).
TEST_F(Scenario, ALogOrBatchPlantedAsALinkLeavesItsTargetAlone) {
  const struct {
    const char* what;
    bool batch;  // else the log
    bool symbolic;
  } rows[] = {
      {"the log, a hard link", false, false},
      {"the log, a symbolic link", false, true},
      {"the batch, a hard link", true, false},
      {"the batch, a symbolic link", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clean();
    CopyFolder(DeliveryFolder(), kPackage);
    AddMicrosoftVM("lib");
    const std::string system = kRoot + "\\system";
    MakeDirectories(system);
    const std::string target = system + "\\win.ini";
    WriteFile(target, "[fonts]\r\n[extensions]\r\n");
    const std::string planted = row.batch ? kPackage + "\\TXDELSU.BAT" : logPath;
    DeleteFileA(planted.c_str());
    ASSERT_TRUE(row.symbolic ? MakeFileLink(planted, target)
                             : CreateHardLinkA(planted.c_str(), target.c_str(), nullptr) != FALSE);

    // Waits for the batch where one runs, so that the next row starts afresh.
    const bool batchRuns = !(row.batch && row.symbolic);
    const RunResult run =
        RunAsUser("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, batchRuns ? kPackage + "\\TXDELSU.BAT" : "");
    ASSERT_TRUE(run.box.shown);
    EXPECT_EQ("Success!", run.box.caption) << "the run goes on";
    EXPECT_EQ("[fonts]\r\n[extensions]\r\n", ReadFile(target));
    EXPECT_TRUE(Exists(java + "\\lib\\novra3\\NovraApplet.class"));
    if (!row.batch) {
      EXPECT_EQ(!row.symbolic, Contains(Log(), "DAZizarud log started")) << "a log of its own, or none";
    } else if (row.symbolic) {
      EXPECT_TRUE(Contains(Log(), "Failure: invalid handle value\r\n")) << Log();
      EXPECT_TRUE(Exists(kPackage + "\\NovraApplet.jar")) << "no batch: the delivery stays";
    } else {
      EXPECT_TRUE(run.batchFinished && !Exists(kPackage + "\\DAZizarud.exe")) << "a batch of its own ran";
    }
    // The planted link goes with the scenario, not the file it leads to.
    if (row.symbolic) {
      EXPECT_TRUE(RemoveFileLink(planted));
    }
  }
}

// JAVA\lib\org made a link (a junction on Windows) to a system folder by
// someone without administrator rights: the unzip tool writes nothing
// through it, nor anything else of the archive (all or nothing), and the
// install says the Microsoft VM's extraction failed.
TEST_F(Scenario, AJunctionInsideTheClassFolderIsNotWrittenThrough) {
  AddMicrosoftVM("lib");
  const std::string system = kRoot + "\\system32";
  MakeDirectories(system);
  WriteFile(system + "\\kernel.dll", "the system's");
  ASSERT_TRUE(MakeFolderLink(java + "\\lib\\org", system));
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Fatal Error!", run.box.caption) << "no Java VM was installed for";
  EXPECT_EQ((std::vector<std::string>{"kernel.dll"}), SortedList(system)) << "nothing written through the link";
  EXPECT_FALSE(Exists(java + "\\lib\\novra3")) << "nor anything else of the archive";
  EXPECT_TRUE(Contains(Log(), "unzip.exe failed with exit code 3\r\n")) << Log();
  EXPECT_TRUE(RemoveFolderLink(java + "\\lib\\org"));
}

// The running program's file renamed away the moment its log appears, and
// another program put under its name (the delivery folder is the person's):
// the program holds its own file from the start of the run, so neither can
// be done, and the uninstaller the entry runs with administrator rights is
// the very program that ran.
TEST_F(Scenario, TheProgramsOwnFileCannotBeSwappedDuringTheRun) {
  AddMicrosoftVM("lib");
  const std::string own = kPackage + "\\DAZizarud.exe";
  const std::string original = ReadFile(own);
  bool renamed = false;
  bool sawLog = false;
  std::thread swapper([&] {
    for (int i = 0; i < 20000 && !sawLog; ++i) {
      sawLog = GetFileAttributesA(logPath.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (!sawLog) Sleep(1);
    }
    renamed = MoveFileA(own.c_str(), (own + ".aside").c_str()) != FALSE;
    if (renamed) CopyFileA(TestProgram("plain_loader.exe").c_str(), own.c_str(), FALSE);
  });
  const RunResult run = RunAsUser("\"" + own + "\" /S", kPackage, "");
  swapper.join();
  ASSERT_TRUE(sawLog);
  EXPECT_FALSE(renamed) << "the running program's file was renamed away";
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ(original, ReadFile(uninstaller)) << "the uninstaller is the program that ran";
}

// unzip.exe and the archive replaced in the delivery folder the moment the
// log appears (someone without administrator rights, racing the elevated
// run): the program uses only the files delivered with it, held from their
// check on, so the foreign tool never runs and the foreign archive is
// neither unpacked nor copied.
TEST_F(Scenario, CompanionsReplacedDuringTheRunAreRefused) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  bool replaced = false;
  std::thread replacer([&] {
    for (int i = 0; i < 20000 && GetFileAttributesA(logPath.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(1);
    const bool tool = CopyFileA(SlowTool().c_str(), (kPackage + "\\unzip.exe").c_str(), FALSE) != FALSE;
    std::string archive = ReadFile(delivery + "\\NovraApplet.jar");
    archive[archive.size() / 3] = static_cast<char>(archive[archive.size() / 3] ^ 0x01);
    const HANDLE file = CreateFileA((kPackage + "\\NovraApplet.jar").c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    0, nullptr);
    DWORD written = 0;
    const bool jar = file != INVALID_HANDLE_VALUE &&
                     ::WriteFile(file, archive.data(), static_cast<DWORD>(archive.size()), &written, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    replaced = tool && jar;
  });
  const RunResult run = RunAsUser("\"" + kPackage + "\\DAZizarud.exe\" /S", kPackage, "");
  replacer.join();
  EXPECT_FALSE(Exists(java + "\\lib\\org\\novra\\Partial.class")) << "the foreign tool ran";
  if (replaced) {
    // Replaced before the program held them: refused.
    EXPECT_EQ(1603u, run.exitCode) << "installed for no Java VM";
    EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
    EXPECT_FALSE(Exists(home + "\\lib\\applet\\NovraApplet.jar")) << "the foreign archive was copied";
    // Refused as foreign, or as a file someone was still writing.
    EXPECT_TRUE(Contains(Log(), "Failure: NovraApplet.jar is not the one delivered with this program\r\n") ||
                Contains(Log(), "Failure: couldn't hold NovraApplet.jar while it is used\r\n"))
        << Log();
  } else {
    // Held before they could be replaced: what was delivered is placed.
    EXPECT_EQ(ReadFile(delivery + "\\NovraApplet.jar"), ReadFile(home + "\\lib\\applet\\NovraApplet.jar"));
  }
}

// A tool that is not the one delivered is never started, while the
// delivered archive still goes to the Sun runtime.
TEST_F(Scenario, AToolThatIsNotTheDeliveredOneNeverRuns) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  ASSERT_TRUE(CopyFileA(SlowTool().c_str(), (kPackage + "\\unzip.exe").c_str(), FALSE));
  const RunResult run = Install();
  ASSERT_TRUE(run.box.shown);
  EXPECT_FALSE(Exists(kPackage + "\\tool-running.txt")) << "the foreign tool ran";
  EXPECT_FALSE(Exists(java + "\\lib\\novra3"));
  EXPECT_EQ(ReadFile(delivery + "\\NovraApplet.jar"), ReadFile(home + "\\lib\\applet\\NovraApplet.jar"));
  EXPECT_TRUE(Contains(Log(), "Failure: unzip.exe is not the one delivered with this program\r\nFailure: Unpacking "
                              "Novra JAR file\r\n"))
      << Log();
}

}  // namespace

// The delivery folder renamed aside, again and again, from the moment the
// delivered tool starts (after the companions' check) until the archive is
// in the Sun runtime, with a folder of its name put in its place holding an
// archive of someone else's: the program holds the folders on its
// companions' way from their check on, so no rename succeeds and the
// runtime gets the archive that was checked. (Wine lets a folder be renamed
// while a file in it is held, and while the program that holds it runs; a
// held folder, or a process's current one, it does not.)
TEST_F(Scenario, TheDeliveryFolderCannotBeSwappedUnderItsCompanions) {
  AddMicrosoftVM("lib");
  const std::string home = AddSunRuntime("1.4", "2");
  const std::string copied = home + "\\lib\\applet\\NovraApplet.jar";
  ASSERT_TRUE(CopyFileA(SlowTool().c_str(), (kPackage + "\\unzip.exe").c_str(), FALSE));
  ASSERT_TRUE(AcceptInstead(kPackage + "\\DAZizarud.exe", delivery + "\\unzip.exe", kPackage + "\\unzip.exe"));
  const std::string marker = kPackage + "\\tool-running.txt";
  bool renamed = false;
  bool toolRan = false;
  bool ended = false;
  std::thread swapper([&] {
    for (int i = 0; i < 20000 && !toolRan; ++i) {
      toolRan = Exists(marker);
      if (!toolRan) Sleep(1);
    }
    while (toolRan && !renamed && !ended && !Exists(copied)) {
      renamed = MoveFileA(kPackage.c_str(), (kPackage + " aside").c_str()) != FALSE;
    }
    if (renamed) {
      MakeDirectories(kPackage);
      WriteFile(kPackage + "\\NovraApplet.jar", "someone else's archive");
    }
  });
  // Started from another folder, as a deployment tool may: no process then
  // has the delivery folder as its current one.
  const RunResult run = RunAsUser("\"" + kPackage + "\\DAZizarud.exe\" /S", WindowsDirectory(), "");
  ended = true;
  swapper.join();
  ASSERT_TRUE(toolRan);
  EXPECT_FALSE(renamed) << "the delivery folder was renamed between the check and the use";
  EXPECT_EQ(ReadFile(delivery + "\\NovraApplet.jar"), ReadFile(copied));
  EXPECT_TRUE(run.exited);
  if (renamed) RemoveTree(kPackage + " aside");
}

// The delivery folder's batch replaced by someone without administrator
// rights right after the program wrote it (a file of theirs moved over it):
// whatever text runs, it runs with the person's rights, not the program's.
// A probe the replaced batch runs reads its own token: Wine builds
// restricted tokens faithfully, so the Administrators group shows for deny
// only there, while the probe started with the test's own rights shows it
// enabled.
TEST_F(Scenario, ABatchReplacedAsItIsWrittenRunsWithThePersonsRights) {
  AddMicrosoftVM("lib");
  const std::string probe = kRoot + "\\token_probe.exe";
  ASSERT_TRUE(CopyFileA(TestProgram("token_probe.exe").c_str(), probe.c_str(), FALSE));
  const std::string control = kRoot + "\\rights of the test.txt";
  const RunResult controlRun = RunAsUser("\"" + probe + "\" \"" + control + "\"", kRoot, "");
  ASSERT_EQ(0u, controlRun.exitCode);
  ASSERT_EQ("enabled", ReadFile(control)) << "the probe cannot tell administrator rights";

  const std::string rights = kRoot + "\\rights of the batch.txt";
  const std::string theirs = kRoot + "\\theirs.bat";
  const std::string batch = kPackage + "\\TXDELSU.BAT";
  bool replaced = false;
  std::thread replacer([&] {
    for (int i = 0; i < 30000 && GetFileAttributesA(batch.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(1);
    for (int i = 0; i < 3000 && !replaced; ++i) {
      WriteFile(theirs, "@\"" + probe + "\" \"" + rights + "\"\r\n");
      replaced = MoveFileExA(theirs.c_str(), batch.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
      if (!replaced) Sleep(1);
    }
  });
  const RunResult run = RunAsUser("\"" + kPackage + "\\DAZizarud.exe\"", kPackage, "");
  replacer.join();
  ASSERT_TRUE(run.box.shown);
  EXPECT_EQ("Success!", run.box.caption);
  for (int i = 0; i < 100 && !Exists(rights); ++i) Sleep(100);
  if (Exists(rights)) {
    EXPECT_EQ("deny only", ReadFile(rights)) << "the replaced batch ran with administrator rights";
  } else {
    // Their text did not run at all: replaced too late, or not at all.
    std::printf("their batch did not run (replaced: %s)\n", replaced ? "yes" : "no");
  }
}
