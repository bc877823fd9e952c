#include "installer/product/MachineVariables.h"

#include <cstring>

#include "installer/product/Product.h"
#include "library/core/CRegistryKey.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

namespace {

void Expand(CString& text, bool again);

// The machine's value of name; false when name is none of its variables.
bool MachineValue(const char* name, CString& value, bool again) {
  CFSPath folder;
  RStatus found = Failure;
  if (StrCompareNoCase(name, "SystemRoot") == 0 || StrCompareNoCase(name, "windir") == 0) {
    found = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, folder);
  } else if (StrCompareNoCase(name, "ProgramFiles") == 0) {
    found = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kProgramFilesDir, folder);
  }
  if (found.IsSuccess()) {
    value = folder.GetNative();
    return true;
  }
  // The Session Manager's key, then its Environment below it, in one object.
  CRegistryKey environment(Product::kSessionManagerKey, CRegistryKey::ReadOnly);
  bool expandable = false;
  if (!environment.OpenSubkey("Environment", environment, CRegistryKey::ReadOnly) ||
      !environment.QueryString(name, value, &expandable)) {
    return false;
  }
  if (expandable && again) Expand(value, false);
  return true;
}

void Expand(CString& text, bool again) {
  // A name longer than this is no variable's.
  constexpr int32_t kMaxName = 63;
  CString expanded;
  const char* rest = text.GetText();
  for (const char* open = rest; (open = std::strchr(open, '%')) != nullptr;) {
    const char* close = std::strchr(open + 1, '%');
    if (close == nullptr) break;
    char name[kMaxName + 1] = {};
    CString value;
    const auto length = static_cast<int32_t>(close - open - 1);
    if (length > 0 && length <= kMaxName) std::memcpy(name, open + 1, static_cast<size_t>(length));
    if (name[0] != '\0' && MachineValue(name, value, again)) {
      expanded.Append(rest, static_cast<int32_t>(open - rest));
      expanded.Append(value.GetText());
      rest = close + 1;
      open = rest;
    } else {
      // The closing "%" may open the next name.
      open = close;
    }
  }
  expanded.Append(rest);
  text = expanded;
}

}  // namespace

void ExpandMachineVariables(CString& text) { Expand(text, true); }
