// Installing for the Sun Java Plug-in: which runtime, which VM line, which notices.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "installer/product/Product.h"
#include "tests/installer/MachineFixture.h"

using namespace std::string_literals;

namespace Vantu::Testing {
namespace {

// PendingFileRenameOperations, the value the restart replacements live in, sits under this
// registry path.
constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Another program's operation, and a replacement, as Windows keeps them.
const std::u16string kOthers = u"\\??\\C:\\Other\\a\0\0"s;
std::u16string Replacement(const std::string& source, const std::string& target) {
  // '\0' is appended as a char, not as a C string, so each NUL becomes part of the pair.
  const std::string pair = "\\??\\" + source + '\0' + "!\\??\\" + target + '\0';
  return std::u16string(pair.begin(), pair.end());
}

class SunPluginTest : public MachineTest {
 protected:
  // The raw units of the pending list are returned, or <missing> when the value cannot be read.
  // The type read is not checked.
  std::u16string PendingList() const {
    DWORD type = REG_NONE;
    std::u16string units;
    return machine.GetMachineUnits(kSessionManager, "PendingFileRenameOperations", type, units) ? units : u"<missing>";
  }
};

TEST_F(SunPluginTest, ReleaseTable) {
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
    SCOPED_TRACE(testing::Message() << row.vmLine);
    RenewMachine();
    // AddSunRuntime returns the home folder the archive is copied under.
    const std::string home = machine.AddSunRuntime(row.key, row.micro);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForSunPlugin());
    EXPECT_EQ(row.vmLine, std::string(installer->GetVmList().GetText()));
    EXPECT_EQ(row.notice ? kOutOfDateNotice : "", std::string(installer->GetSummary().GetText()));
    // HasWarning tracks the notice exactly.
    EXPECT_EQ(row.notice, installer->HasWarning());
    EXPECT_TRUE(machine.Exists(home + "\\lib\\applet\\NovraApplet.jar")) << "lib\\applet is made";
    installer.reset();
    // The MicroVersion failure is logged only for the row that lacks it.
    EXPECT_EQ(row.micro == nullptr, Contains(machine.LogText(), "Failure: couldn't read MicroVersion\r\n"));
  }
}

TEST_F(SunPluginTest, VersionsUnderThePluginKey) {
  const struct {
    std::vector<const char*> versions;
    // versions become keys under kPlugin. tried is the version whose attempt and VM line are
    // expected, and logText is the success line that follows.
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
    SCOPED_TRACE(testing::Message() << row.tried);
    RenewMachine();
    for (const char* version : row.versions) machine.AddSunRuntime(std::string(kPlugin) + "\\" + version, nullptr);
    auto installer = NewInstaller();
    EXPECT_TRUE(installer->InstallForSunPlugin());
    EXPECT_EQ(std::string("\tSun Java VM version ") + row.tried + "\n", std::string(installer->GetVmList().GetText()));
    EXPECT_EQ(row.notice ? kOutOfDateNotice : "", std::string(installer->GetSummary().GetText()));
    installer.reset();
    const std::string log = machine.LogText();
    EXPECT_TRUE(Contains(log, std::string("attempting ") + row.tried + " install\r\n"));
    EXPECT_TRUE(Contains(log, std::string("Success: ") + row.logText + "\r\n"));
    // Only plug-in keys were added, so every row also logs the failed runtime-key attempts.
    EXPECT_TRUE(Contains(log, "Failure: copying JAR file to Sun Plug-in 1.4 dir\r\n"
                              "attempting 1.3 install\r\n"
                              "Failure: couldn't open plug-in reg key\r\n"
                              "Failure: copying JAR file to Sun Plug-in 1.3 dir\r\n"));
  }
}

TEST_F(SunPluginTest, ALockedArchiveIsReportedOnce) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // The plug-in key names the same home, which gives the step a second attempt on the same file.
  machine.SetMachineString(std::string(kPlugin) + "\\1.4.1", "JavaHome", home);
  // The archive stays open until Reset, so both attempts meet it in use.
  Platform::ScopedHandle held = HoldFile(machine.PlaceArchive(home));  // a browser uses it
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  held.Reset();
  EXPECT_EQ(kInUseNotice, std::string(installer->GetSummary().GetText())) << "two attempts, one notice";
  EXPECT_TRUE(installer->HasWarning());
  EXPECT_TRUE(installer->InUseNoticeGiven());
  installer.reset();
  const std::string log = Log();
  // The first attempt finds the file and cannot delete it. The second, as the next check shows,
  // fails at the copy.
  EXPECT_TRUE(Contains(log, "Failure: dest JAR already exists\r\n"
                            "Failure (E_NoAccess, 0x80000203): couldn't delete pre-existing JAR\r\n"));
  EXPECT_TRUE(Contains(log, "Failure (E_AlreadyExists, 0x80000201): copy operation\r\n"))
      << "the second attempt copies and fails on the file still there";
}

// No one can close the browsers for an unattended install: the new archive
// waits beside the one in use and replaces it at restart.
TEST_F(SunPluginTest, ASilentInstallReplacesAnArchiveInUseAtRestart) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  const std::string archive = machine.PlaceArchive(home);
  const std::string pending = home + "\\lib\\applet\\NovraApplet.jar.new";
  {
    Platform::ScopedHandle held = HoldFile(archive);
    // true asks for an unattended install.
    auto installer = NewInstaller(true);
    EXPECT_TRUE(installer->InstallForSunPlugin());
    EXPECT_TRUE(installer->RestartNeeded());
    EXPECT_FALSE(installer->InUseNoticeGiven()) << "no one would read it";
    EXPECT_EQ("\tSun Java VM version 1.4.2\n", std::string(installer->GetVmList().GetText()));
  }
  // The old archive stays until restart, and the delivered copy waits beside it as .jar.new.
  EXPECT_EQ("older archive", machine.Read(archive));
  EXPECT_EQ(DeliveredArchive(), machine.Read(pending));
  // Exactly one replacement is registered, from .jar.new onto the archive.
  EXPECT_EQ((std::vector<std::string>{pending + " > " + archive + " (replacing)"}), machine.replacedAtRestart);
  EXPECT_TRUE(Contains(Log(), pending + " replaces " + archive + " when Windows restarts\r\n"));

  // An uninstall before that restart takes the waiting archive too, and
  // cancels its replacement (as Windows keeps it, among another program's
  // operations), which would otherwise put the archive back.
  machine.SetMachineUnits(kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ,
                          kOthers + Replacement(pending, archive) + kOthers + u"\0"s);
  // Another program's entry sits on either side of ours, so only that pair may be cut out.
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UninstallFromSunPlugin()) << Log();
  EXPECT_FALSE(Exists(pending));
  EXPECT_FALSE(Exists(archive));
  // The two other entries and the final NUL remain, in order.
  EXPECT_TRUE(PendingList() == kOthers + kOthers + u"\0"s);
  EXPECT_TRUE(Contains(Log(), "cancelled at restart: " + pending + " onto " + archive + "\r\n")) << Log();
}

// An install that can put the archive in place now cancels a replacement
// an earlier install left waiting (it would bring back that one's copy),
// and its own later replacement is not touched.
TEST_F(SunPluginTest, AnEarlierReplacementGivesWayToTheArchivePlacedNow) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  const std::string archive = machine.PlaceArchive(home);
  const std::string pending = home + "\\lib\\applet\\NovraApplet.jar.new";
  // A leftover .jar.new from an earlier install, with its replacement first in the list.
  WriteFile(pending, "an earlier install's archive");
  machine.SetMachineUnits(kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ,
                          Replacement(pending, archive) + kOthers + u"\0"s);
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForSunPlugin());
  // Nothing holds the archive, so it is copied now and no restart is needed.
  EXPECT_FALSE(installer->RestartNeeded());
  EXPECT_EQ(DeliveredArchive(), machine.Read(archive));
  // Only the other program's entry and the final NUL remain.
  EXPECT_TRUE(PendingList() == kOthers + u"\0"s);
}

// An archive that is not the one delivered with the program is as good as
// missing: nothing is copied.
TEST_F(SunPluginTest, AnArchiveNotDeliveredWithTheProgramIsNotCopied) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // The file has the delivered archive's name and place but other content.
  WriteFile(machine.package + "\\NovraApplet.jar", "someone else's archive");
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  EXPECT_FALSE(machine.Exists(home + "\\lib\\applet\\NovraApplet.jar"));
  installer.reset();
  // The foreign archive is logged as not delivered, then handled as a missing source.
  EXPECT_TRUE(Contains(Log(), "Failure: NovraApplet.jar is not the one delivered with this program\r\nFailure: source "
                              "file missing\r\n"))
      << Log();
}

// An older archive no one holds is replaced at once, read-only or not, by
// a person's run and an unattended one alike: nothing waits for a restart.
TEST_F(SunPluginTest, ADeletableArchiveIsReplaced) {
  // Four passes: normal and read-only attributes, each for a person's run and a silent one.
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(testing::Message() << "attributes " << attributes << (silent ? ", silent" : ""));
      RenewMachine();
      const std::string home = machine.AddSunRuntime(kRuntime14, "2");
      const std::string archive = machine.PlaceArchive(home, attributes);
      auto installer = NewInstaller(silent);
      EXPECT_TRUE(installer->InstallForSunPlugin());
      EXPECT_FALSE(installer->RestartNeeded());
      EXPECT_FALSE(installer->InUseNoticeGiven());
      installer.reset();
      // The existing archive is logged as a failure line, yet the copy that follows succeeds.
      EXPECT_TRUE(Contains(Log(), "Failure: dest JAR already exists\r\n"));
      EXPECT_TRUE(Contains(Log(), "Success (Ok, 0x00000200): copy operation\r\n"));
      EXPECT_EQ(DeliveredArchive(), machine.Read(archive));
      EXPECT_TRUE(machine.replacedAtRestart.empty());
    }
  }
}

TEST_F(SunPluginTest, JavaHomeProblemsGoToTheSummary) {
  // The 1.4 key lacks JavaHome, and the 1.3 JavaHome names a folder that does not exist. Each
  // problem adds its own summary line, in that order.
  machine.SetMachineString(kRuntime14, "MicroVersion", "2");  // no JavaHome
  machine.SetMachineString(kRuntime13, "JavaHome", machine.windows + "\\missing");
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  EXPECT_EQ("Unable to determine Java Home directory.\nJava Home directory does not exist.\n",
            std::string(installer->GetSummary().GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't read JavaHome\r\n"));
  EXPECT_TRUE(Contains(Log(), "Failure: Java Home directory doesn't exist\r\n"));
}

TEST_F(SunPluginTest, AFolderNamedLikeTheArchiveIsAFailedCopy) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  const std::string folder = home + "\\lib\\applet\\NovraApplet.jar";
  MakeDirectories(folder);
  WriteFile(folder + "\\inside.txt", "someone else's");
  auto installer = NewInstaller();
  EXPECT_FALSE(installer->InstallForSunPlugin());
  // A failed copy gives no VM line.
  EXPECT_EQ("", std::string(installer->GetVmList().GetText())) << "no Sun VM line for an archive not in place";
  EXPECT_TRUE(IsDirectory(folder));
  // The folder keeps exactly its own file.
  EXPECT_EQ((std::vector<std::string>{"inside.txt"}), List(folder)) << "nothing was copied into it";
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure (E_FSNotFile, 0x80000404): copy operation\r\n"
                              "Failure: copying JAR file to Sun Plug-in 1.4 dir\r\n"));
}

TEST_F(SunPluginTest, AJavaHomeThatIsNotAbsoluteCountsAsMissing) {
  char current[MAX_PATH] = {};
  ASSERT_GT(::GetCurrentDirectoryA(sizeof current, current), 0u);
  // Each value is relative: "." and "jre" to the current directory, "\jre" to the current drive's
  // root, and "C:jre" to drive C's current directory.
  for (const char* javaHome : {".", "jre", "\\jre", "C:jre"}) {
    SCOPED_TRACE(javaHome);
    RenewMachine();
    machine.SetMachineString(kRuntime14, "JavaHome", javaHome);
    auto installer = NewInstaller();
    EXPECT_FALSE(installer->InstallForSunPlugin());
    EXPECT_EQ("Java Home directory does not exist.\n", std::string(installer->GetSummary().GetText()));
    installer.reset();
    EXPECT_TRUE(Contains(machine.LogText(), "Failure: Java Home directory doesn't exist\r\n"));
    EXPECT_FALSE(Exists(std::string(current) + "\\lib\\applet")) << "nothing is made where the program runs";

    auto uninstaller = NewUninstaller();
    Vantu::CFSPath applet;
    // The uninstaller's lookup refuses the relative JavaHome too.
    EXPECT_FALSE(uninstaller->FindAppletDirectory(Product::kRuntime14Key, applet));
  }
}

TEST_F(SunPluginTest, UnknownOperatingSystem) {
  FailCall<&Win32Calls::GetVersionExA> unknown(FALSE, ERROR_INVALID_PARAMETER);
  auto installer = NewInstaller();
  installer->ProbeOperatingSystem();
  // Two version queries fail, and each logs its own line: the extended structure first, then the
  // plain call.
  EXPECT_EQ(2, unknown.Calls());
  EXPECT_EQ("Unable to determine operating system.\n", std::string(installer->GetSummary().GetText()));
  installer.reset();
  EXPECT_TRUE(Contains(Log(), "Failure: couldn't read OSVersionInfoEx\r\nFailure: couldn't read GetVersionEx\r\n"));
}

// A JavaHome stored with "/" for "\\" names the same folder, for the
// install and for the uninstall.
TEST_F(SunPluginTest, AJavaHomeWithForwardSlashes) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  std::string slashes = home;
  // Every backslash in the home path becomes a forward slash.
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  machine.SetMachineString(kRuntime14, "JavaHome", slashes);
  auto installer = NewInstaller();
  EXPECT_TRUE(installer->InstallForSunPlugin());
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  EXPECT_EQ(DeliveredArchive(), machine.Read(archive));
  installer.reset();
  // The log names the target with backslashes, so the path was converted before the copy.
  EXPECT_TRUE(Contains(Log(), "to " + archive + "\r\n")) << Log();
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  EXPECT_FALSE(Exists(archive));
  // SunPluginLeft reports nothing left behind after the removal.
  EXPECT_FALSE(uninstaller->SunPluginLeft());
}

// A JavaHome stored as REG_EXPAND_SZ is expanded with the machine's own
// variables, for the install and the uninstall.
TEST_F(SunPluginTest, AJavaHomeNamedByTheMachinesVariables) {
  const std::string home = machine.programFiles + "\\Java\\jre";
  MakeDirectories(home + "\\lib");
  const std::string value = "%ProgramFiles%\\Java\\jre";
  // The value is stored with its terminating NUL counted, typed REG_EXPAND_SZ.
  machine.SetMachineValue(kRuntime14, "JavaHome", REG_EXPAND_SZ, std::string(value.c_str(), value.size() + 1));
  auto installer = NewInstaller();
  {
    // The install runs with a planted ProgramFiles in this process. Success under
    // machine.programFiles shows the expansion used the machine's variables instead.
    const ScopedVariable planted("ProgramFiles", "C:\\planted");
    EXPECT_TRUE(installer->InstallForSunPlugin()) << installer->GetSummary().GetText();
  }
  const std::string archive = home + "\\lib\\applet\\NovraApplet.jar";
  EXPECT_EQ(DeliveredArchive(), machine.Read(archive));
  installer.reset();
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  EXPECT_FALSE(Exists(archive));
}

// lib\applet goes with the uninstall when an install made it and nothing
// else is in it; one that was there before stays.
TEST_F(SunPluginTest, TheAppletFolderAnInstallMadeGoesWithTheUninstall) {
  const struct {
    const char* what;
    // The rows are a folder made by the install and left empty, one made by the install that gains
    // another file, and one that existed before.
    bool there;        // lib\applet before the install
    bool otherFile;    // someone else's file in it at the uninstall
    bool stays;
  } rows[] = {
      {"made by the install", false, false, false},
      {"made by the install, holding another file", false, true, true},
      {"there before", true, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RenewMachine();
    const std::string home = machine.AddSunRuntime(kRuntime14, "2");
    const std::string applet = home + "\\lib\\applet";
    if (row.there) MakeDirectories(applet);
    {
      auto installer = NewInstaller();
      ASSERT_TRUE(installer->InstallForSunPlugin());
    }
    // MadeFolders lists lib\applet with a bar only when the install made it. Otherwise the value
    // is absent.
    EXPECT_EQ(row.there ? "<missing>" : applet + "|", machine.GetMachineString(kUninstallKey, "MadeFolders"));
    if (row.otherFile) WriteFile(applet + "\\other.jar", "someone else's");
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
    EXPECT_FALSE(Exists(applet + "\\NovraApplet.jar"));
    EXPECT_EQ(row.stays, Exists(applet));
    // lib itself stays in every row.
    EXPECT_TRUE(IsDirectory(home + "\\lib"));
  }
}

// Removal.

TEST_F(SunPluginTest, SunRemovalPasses) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // Runtime 1.3 and plug-in 1.2 name the same home, so the removal reaches one archive more than
  // once.
  machine.SetMachineString(kRuntime13, "JavaHome", home);
  machine.SetMachineString(std::string(kPlugin) + "\\1.2", "JavaHome", home);
  const std::string archive = machine.PlaceArchive(home, FILE_ATTRIBUTE_READONLY);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  }
  EXPECT_FALSE(machine.Exists(archive)) << "read-only, removed all the same";
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.4 version\r\nremoved " + archive + "\r\n"));
  // The 1.3 pass finds the archive already gone and logs that it couldn't remove it, yet the step
  // still succeeds.
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.3 version\r\ncouldn't remove " + archive + "\r\n"));
  EXPECT_FALSE(Contains(log, "old Java Plug-in")) << "a first version of 1.2 ends the walk at once";
}

TEST_F(SunPluginTest, SunRemovalWalksNewerPluginVersions) {
  for (const char* version : {"1.3.1", "1.4.0"}) {
    // Each plug-in version gets its own runtime home with an archive placed in it.
    machine.PlaceArchive(machine.AddSunRuntime(std::string(kPlugin) + "\\" + version, nullptr));
  }
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  }
  const std::string log = Log();
  // Each newer plug-in version has its own removal line, and both succeed.
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.3.1 - succeeded\r\n"));
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.4.0 - succeeded\r\n"));
}


}  // namespace
}  // namespace Vantu::Testing
