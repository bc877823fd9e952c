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
