// Finding the product's Windows Installer package as Windows Installer
// records it: on the fake machine, whose HKEY_LOCAL_MACHINE is a scratch key.
#include <gtest/gtest.h>

#include <string>

#include "installer/product/Package.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using PackageTest = MachineTest;

constexpr const char* kUpgradeCodes = "Software\\Classes\\Installer\\UpgradeCodes\\";

TEST_F(PackageTest, PackedAsWindowsInstallerNamesItsKeys) {
  // The first, as Wine's msiexec recorded the package built from this code.
  EXPECT_STREQ("8CE065D223D202D58B7ACA8172A8CD02", Package::Packed(Package::kUpgradeCode).data());
  EXPECT_STREQ("7B34A9A1A8C5D4D41234567801ABCDEF", Package::Packed("1A9A43B7-5C8A-4D4D-2143-658710BADCFE").data());
}

TEST_F(PackageTest, InstalledWhileItsUpgradeCodeNamesAProduct) {
  const std::string key = kUpgradeCodes + std::string(Package::Packed(Package::kUpgradeCode).data());
  EXPECT_FALSE(Package::IsInstalled()) << "no record";
  machine.SetMachineString(key, "gone", "");
  machine.DeleteMachineValue(key, "gone");
  EXPECT_FALSE(Package::IsInstalled()) << "a key left without products";
  machine.SetMachineString(key, "723727B57BA93A75390F38FCE7E1D642", "");
  EXPECT_TRUE(Package::IsInstalled());
  machine.DeleteMachineKey(key);
  machine.SetMachineString(kUpgradeCodes + std::string("8CE065D223D202D58B7ACA8172A8CD03"),
                           "723727B57BA93A75390F38FCE7E1D642", "");
  EXPECT_FALSE(Package::IsInstalled()) << "another package's code";
}

}  // namespace
}  // namespace Vantu::Testing
