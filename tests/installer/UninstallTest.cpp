// The uninstall steps: packages, archives and the entry removed.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

TEST_F(Steps, MicrosoftVMRemovalLayouts) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
  machine.AddMicrosoftVM("lib");
  ::CreateDirectoryA((lib + "\\novra3").c_str(), nullptr);
  ::CreateDirectoryA((lib + "\\novra").c_str(), nullptr);
  {
    auto uninstaller = NewUninstaller();
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "lib\\org is missing";
  }
  EXPECT_TRUE(Contains(Log(), "Cannot remove Java/lib/org directory\r\nuninstall from WINDIR/Java/lib successful\r\n"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra3"));
  EXPECT_FALSE(machine.Exists(lib + "\\novra"));

  const std::string trustlib = machine.windows + "\\JAVA\\trustlib";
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
    EXPECT_FALSE(uninstaller->UninstallFromMicrosoftVM()) << "nothing installed";
  }
  EXPECT_EQ(std::string::npos, Log().find("uninstall from"));
}

TEST_F(Steps, OnlyTheRecordedPackagesUnderOrgGo) {
  const std::string lib = machine.windows + "\\JAVA\\lib";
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
    EXPECT_EQ(row.orgStays, IsDirectory(lib + "\\org"));
    EXPECT_EQ(row.oursStays, Exists(lib + "\\org\\novra"));
    for (const char* other : row.others) {
      EXPECT_EQ("theirs", ReadFile(lib + "\\org\\" + other + "\\Theirs.class")) << other;
    }
    EXPECT_FALSE(Exists(lib + "\\novra3"));
    EXPECT_EQ(row.record == nullptr,
              Contains(Log(), "no record of the packages placed under " + lib + "\\org; nothing there is removed\r\n"));
    RemoveTree(lib + "\\org");
  }
}

TEST_F(Steps, SunRemovalPasses) {
  const std::string home = machine.AddSunRuntime(kRuntime14, "2");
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
  EXPECT_TRUE(Contains(log, "Success: attempting removal from Sun Plug-in 1.3 version\r\ncouldn't remove " + archive + "\r\n"));
  EXPECT_FALSE(Contains(log, "old Java Plug-in")) << "a first version of 1.2 ends the walk at once";
}

TEST_F(Steps, SunRemovalWalksNewerPluginVersions) {
  for (const char* version : {"1.3.1", "1.4.0"}) {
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
  auto uninstaller = NewUninstaller();
  EXPECT_TRUE(uninstaller->UnregisterUninstall());
  uninstaller.reset();
  EXPECT_TRUE(Contains(Log(), "Success: opening uninstall reg path\r\nSuccess: deleting uninstall reg keys\r\n"
                              "removed uninstal registry entries\r\n"));
  EXPECT_FALSE(machine.MachineKeyExists(kUninstallKey));
}

}  // namespace
}  // namespace Vantu::Testing
