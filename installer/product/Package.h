// The product's Windows Installer package ("Novra Browser Controls.msi"),
// which places the same files as this program for the tools that take only
// packages. The two never both own the product on one machine: the package
// refuses to install while this program's entry is there, and this program
// installs nothing while the package is installed (an uninstall then
// removes only this program's own entry and uninstaller).
//
// The package is found as Windows Installer records it, without its DLL:
// the key named by the packed form of the package's UpgradeCode under
// "Software\Classes\Installer\UpgradeCodes" in the machine's own registry
// view, holding one value for each installed product of that code.
#pragma once

#include <array>
#include <cstddef>

namespace Package {

// Every version of the package carries it, so that a later one finds and
// replaces an earlier one.
inline constexpr char kUpgradeCode[] = "2D560EC8-2D32-5D20-B8A7-AC18278ADC20";

// code ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", hexadecimal digits, no
// braces) in the form Windows Installer names its keys by: the first three
// groups with their digits reversed, each byte of the last two with its two
// digits swapped, no dashes; null-terminated.
constexpr std::array<char, 33> Packed(const char (&code)[37]) {
  // The position in code of each digit of the packed form.
  constexpr int kFrom[32] = {7,  6,  5,  4,  3,  2,  1,  0,  12, 11, 10, 9,  17, 16, 15, 14,
                             20, 19, 22, 21, 25, 24, 27, 26, 29, 28, 31, 30, 33, 32, 35, 34};
  std::array<char, 33> packed{};
  for (int i = 0; i < 32; ++i) packed[i] = code[kFrom[i]];
  return packed;
}

// The key Windows Installer keeps for kUpgradeCode, named by its packed form.
constexpr std::array<char, 92> UpgradeCodeKey() {
  constexpr char kParent[] = "HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\UpgradeCodes\\";
  std::array<char, 92> key{};
  const std::array<char, 33> packed = Packed(kUpgradeCode);
  for (size_t i = 0; i < sizeof kParent - 1; ++i) key[i] = kParent[i];
  for (size_t i = 0; i < 32; ++i) key[sizeof kParent - 1 + i] = packed[i];
  return key;
}

// Whether a package of kUpgradeCode is installed on this machine. A record
// that cannot be read counts as none.
bool IsInstalled();

}  // namespace Package
