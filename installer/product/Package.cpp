#include "installer/product/Package.h"

#include "library/core/CRegistryKey.h"

bool Package::IsInstalled() {
  static constexpr std::array<char, 92> kKey = UpgradeCodeKey();
  static_assert(kKey[90] != 0 && kKey[91] == 0, "the key's name fills its array");
  Vantu::CRegistryKey key;
  // A key left without values names no installed product.
  return key.Open(kKey.data(), Vantu::CRegistryKey::ReadOnlyMachineView) && key.LoadInfo() &&
         key.GetValueCount() > 0;
}
