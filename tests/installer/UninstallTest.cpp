// The uninstall steps: packages, archives and the entry removed.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

// Three runs on one machine, each uninstaller in its own block so that the log is read only after
// the uninstaller that wrote it has ended. The first run sees lib with novra3 and novra but no
// org.
TEST_F(Steps, MicrosoftVMRemovalLayouts) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((lib + "\\novra3").c_str(), nullptr);
  ::CreateDirectoryA((lib + "\\novra").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    // The run reports failure because org is missing. Yet the log checked next still says the lib
    // uninstall succeeded, and both product folders are gone, so a missing org fails the result
    // without stopping the other removals.
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "lib\\org is missing";
  }
  EXPECT_TRUE(Contains(Log(), "Cannot remove Java/lib/org directory\r\nuninstall from WINDIR/Java/lib successful\r\n"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra3"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra"));

  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  // lib was emptied by the first run, so this run finds the product only in trustlib, and there
  // only novra3.
  machine.AddMicrosoftVM("trustlib");
  ::CreateDirectoryA((trustlib + "\\novra3").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM()) << "missing trustlib\\novra and org are skipped";
  }
  // A missing novra or org in trustlib is passed over without a "Cannot remove" line, unlike the
  // missing lib\org of the first run.
  EXPECT_EQ(std::string::npos, Log().find("Cannot remove"));
  EXPECT_FALSE(machine.Exists(trustlib + "\\novra3"));

  {
    auto uninstaller = NewUninstaller();
    // With no product folder left in either class folder, the run returns false and writes no
    // "uninstall from" line at all.
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "nothing installed";
  }
  EXPECT_EQ(std::string::npos, Log().find("uninstall from"));
}

TEST_F(Steps, OnlyTheRecordedPackagesUnderOrgGo) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // Each row gives the OrgPackages record, other vendors' folders placed beside ours under org,
  // the expected result, and whether org and org\novra survive. For example, "novra|" with w3c and
  // apache removes org\novra but keeps org, which still holds theirs. "novra|" alone leaves org
  // empty, so org goes too.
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
    // The key is deleted first so that a row without a record starts with no value rather than the
    // previous row's record.
    machine.DeleteMachineKey(kUninstallKey);
    if (row.record != nullptr) machine.SetMachineString(kUninstallKey, "OrgPackages", row.record);
    // novra3 and novra are remade every row because the previous row's run removed them.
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
    EXPECT_EQ(row.orgStays, IsDirectory(lib + "\\org"));
    EXPECT_EQ(row.oursStays, Exists(lib + "\\org\\novra"));
    for (const char* other : row.others) {
      EXPECT_EQ("theirs", ReadFile(lib + "\\org\\" + other + "\\Theirs.class")) << other;
    }
    EXPECT_FALSE(Exists(lib + "\\novra3"));
    // The no-record line must appear exactly for the row without a record, and never for a row
    // that has one, even when a recorded name such as "gone" is missing.
    EXPECT_EQ(row.record == nullptr,
              Contains(Log(), "no record of the packages placed under " + lib + "\\org; nothing there is removed\r\n"));
    // org is taken away between rows so the next row's other vendors start from nothing.
    RemoveTree(lib + "\\org");
  }
}

// A record anyone may have changed: whatever it holds, the uninstall
// removes no more than the package folders it plainly names directly under
// org, and says what it left.
TEST_F(Steps, ADamagedRecordTouchesNothingElse) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  // A folder outside the class folders whose file must survive every row, whatever the record
  // names.
  const std::string canary = machine.Folder("canary");
  // Records are built with an explicit length so that the stored bytes include the terminating
  // NUL. "a NUL inside" is thus "novra|", a NUL, "..|", and a NUL: 6 + 1 + 3 + 1 = 11 bytes. "100
  // KB" is 102400 bytes of 'n', a bar and a NUL, well over the 16384 bytes the log line names.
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
    // The log is emptied before each row so the check on the log line finds only this row's line.
    WriteFile(machine.temp + "\\DAZizarud.log", "");
    for (const char* package : {"novra3", "novra", "org\\novra\\util", "org\\othervendor"}) {
      MakeDirectories(lib + "\\" + package);
    }
    WriteFile(lib + "\\org\\novra\\util\\Strings.class", "ours");
    WriteFile(lib + "\\org\\othervendor\\Theirs.class", "theirs");
    WriteFile(lib + "\\Theirs.class", "theirs");
    WriteFile(canary + "\\keep.txt", "theirs");
    // The raw bytes are written with the row's type, so the REG_BINARY and REG_EXPAND_SZ rows hold
    // text that would otherwise be a valid record.
    machine.SetMachineValue(kUninstallKey, "OrgPackages", row.type, row.record);
    {
      auto uninstaller = NewUninstaller();
      // Every row returns false, even those where org\novra is removed, because something the
      // record named was left.
      EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM());
    }
    EXPECT_TRUE(ProductRemains(ReadOrgRecord())) << "what the record cannot name may be ours";
    EXPECT_TRUE(Contains(Log(), row.logLine + "\r\n")) << Log();
    EXPECT_EQ("theirs", ReadFile(lib + "\\org\\othervendor\\Theirs.class"));
    EXPECT_EQ("theirs", ReadFile(lib + "\\Theirs.class"));
    EXPECT_EQ("theirs", ReadFile(canary + "\\keep.txt"));
    // org\novra goes only in rows where a valid "novra|" comes before the bad element. Rows
    // rejected as a whole (wrong type, too large, inner NUL) remove nothing under org.
    EXPECT_EQ(!row.oursGoes, Exists(lib + "\\org\\novra"));
    // novra3 is removed in every row: the product's own folders do not depend on the record.
    EXPECT_FALSE(Exists(lib + "\\novra3")) << "the product's own folders go as before";
    RemoveTree(lib + "\\org");
  }
}

// A package folder the record names that is a link, or a file, or an org
// that is a link: what lies behind is not ours.
TEST_F(Steps, ARecordedPackageThatIsNotAFolderOfOursStays) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string elsewhere = machine.Folder("elsewhere");
  WriteFile(elsewhere + "\\keep.txt", "theirs");
  machine.SetMachineString(kUninstallKey, "OrgPackages", "novra|");
  const struct {
    const char* what;
    // A plain function pointer, which the captureless lambdas below convert to; they therefore
    // take lib and elsewhere as parameters instead of capturing them.
    void (*layout)(const std::string& lib, const std::string& elsewhere);
    std::string logLine;
  } rows[] = {
      {"a link named like the package",
       [](const std::string& l, const std::string& e) {
         MakeDirectories(l + "\\org");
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
         // elsewhere gets a novra folder so that, through the org link, org\novra exists and the
         // record's "novra|" has a target that must still be left.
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
    // In every row something named org\novra is still there: the link, the file, or
    // elsewhere\novra seen through the org link.
    EXPECT_TRUE(Exists(lib + "\\org\\novra"));
    // Only the third row made elsewhere\novra; it is removed so the next row's layout starts
    // without it.
    if (IsDirectory(elsewhere + "\\novra")) ::RemoveDirectoryA((elsewhere + "\\novra").c_str());
    // The links are taken down on their own before the tree removal, so elsewhere\keep.txt,
    // written once, is still there for the next row's check.
    for (const std::string& link : {lib + "\\org\\novra", lib + "\\org"}) RemoveFolderLink(link);
    RemoveTree(lib + "\\org");
  }
}

// Installed into trustlib first, updated into lib once lib had appeared: the
// uninstall takes both, the usual lines for lib and a line for each removal
// in trustlib.
TEST_F(Steps, BothClassFoldersAreCleared) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  for (const std::string& classes : {lib, trustlib}) {
    for (const char* package : {"novra3", "novra", "org\\novra", "org\\othervendor"}) {
      MakeDirectories(classes + "\\" + package);
    }
    WriteFile(classes + "\\org\\othervendor\\Theirs.class", "theirs");
  }
  // Each recorded name carries its class folder, so each novra entry is removed only from its own
  // class folder.
  machine.SetMachineString(kUninstallKey, "OrgPackages", "trustlib\\novra|lib\\novra|");
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM());
  }
  for (const std::string& classes : {lib, trustlib}) {
    SCOPED_TRACE(classes);
    // After the run, each class folder holds only org, and org holds only the other vendor's
    // folder.
    EXPECT_EQ((std::vector<std::string>{"org"}), SortedList(classes));
    EXPECT_EQ((std::vector<std::string>{"othervendor"}), SortedList(classes + "\\org"));
  }
  const std::string log = Log();
  // lib gets only its usual success line, while trustlib gets one removed line per folder, in the
  // order novra3, novra, org\novra.
  EXPECT_TRUE(Contains(log, "uninstall from WINDIR/Java/lib successful\r\nremoved " + trustlib + "\\novra3\r\nremoved " +
                                trustlib + "\\novra\r\nremoved " + trustlib + "\\org\\novra\r\n"))
      << log;
  EXPECT_FALSE(Contains(log, "Cannot remove"));
}

// Only the names recorded for a class folder go there; a name recorded
// alone (an earlier version's) stands for the layout looked at first.
TEST_F(Steps, ARecordedNameGoesOnlyFromItsOwnClassFolder) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
  MakeDirectories(lib + "\\novra3");
  MakeDirectories(lib + "\\novra");
  for (const std::string& classes : {lib, trustlib}) {
    for (const char* package : {"org\\w3c", "org\\apache"}) MakeDirectories(classes + "\\" + package);
  }
  // The unprefixed "w3c" counts for lib, the layout looked at first; "trustlib\apache" counts only
  // for trustlib.
  machine.SetMachineString(kUninstallKey, "OrgPackages", "w3c|trustlib\\apache|");
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromMicrosoftVM());
  }
  // lib lost w3c but kept apache; trustlib lost apache but kept w3c, so neither name reached the
  // other class folder.
  EXPECT_EQ((std::vector<std::string>{"apache"}), SortedList(lib + "\\org"));
  EXPECT_EQ((std::vector<std::string>{"w3c"}), SortedList(trustlib + "\\org"));
}

TEST_F(Steps, SunRemovalPasses) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
  // The 1.3 runtime and the 1.2 plug-in point at the same home, so the one archive is reached from
  // several versions.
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
  // The 1.4 pass removed the archive, so the 1.3 pass, finding it gone, logs that it couldn't
  // remove it, yet the whole removal still returns true.
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.3 version\r\ncouldn't remove " + archive + "\r\n"));
  EXPECT_FALSE(Contains(log, "old Java Plug-in")) << "a first version of 1.2 ends the walk at once";
}

TEST_F(Steps, SunRemovalWalksNewerPluginVersions) {
  for (const char* version : {"1.3.1", "1.4.0"}) {
    // Each plug-in version gets its own runtime and archive, so each must be removed and logged on
    // its own.
    machine.PlaceArchive(machine.AddSunRuntime(std::string(kPlugin) + "\\" + version, nullptr));
  }
  {
    auto uninstaller = NewUninstaller();
    EXPECT_TRUE(uninstaller->UninstallFromSunPlugin());
  }
  const std::string log = Log();
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.3.1 - succeeded\r\n"));
  EXPECT_TRUE(Contains(log, "Success: attempting removal from old Java Plug-in version\r\nremoving 1.4.0 - succeeded\r\n"));
}

TEST_F(Steps, UnregisteringAMissingEntrySucceeds) {
  // No uninstall entry was ever made, yet unregistering succeeds and logs every step.
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UnregisterUninstall());
  // The uninstaller is ended before the log is read.
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Success: opening uninstall reg path\r\nSuccess: deleting uninstall reg keys\r\n"
                              "removed uninstal registry entries\r\n"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}

}  // namespace
}  // namespace Vantu::Testing
