#include "installer/product/Package.h"

#include "library/core/CRegistryKey.h"

bool Package::IsInstalled() {
  static constexpr std::array<char, 33> kPacked = Packed(kUpgradeCode);
  Vantu::CString path("HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\UpgradeCodes\\");
  path.Append(kPacked.data());
  Vantu::CRegistryKey key;
  // A key left without values names no installed product.
  return key.Open(path.GetText(), Vantu::CRegistryKey::ReadOnlyMachineView) && key.LoadInfo() &&
         key.GetValueCount() > 0;
}
