/*
 * Picks, through the seam, the strictest DLL search the system supports, falling back a step at a
 * time, and keeps the outcome for DllSearchRestriction.
 */
#include "platform/DllSearch.h"

#include "platform/Seam.h"

namespace Vantu::Platform {

namespace {

DllSearch gRestriction = DllSearch::kNotLimited;

}  // namespace

DllSearch RestrictDllSearch() {
  auto& os = Win32();
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = os.GetModuleHandleW(L"kernel32.dll");
  // Looked up by name, so the program still starts where kernel32 lacks it.
  const auto setDefault = kernel != nullptr ? reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
                                                  os.GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                            : nullptr;
  if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    gRestriction = DllSearch::kSystem32Only;
  } else if (os.SetDllDirectoryW(L"")) {
    // An empty SetDllDirectoryW string dropped the current folder from the search.
    gRestriction = DllSearch::kWithoutCurrentFolder;
  } else {
    gRestriction = DllSearch::kUnrestricted;
  }
  return gRestriction;
}

DllSearch DllSearchRestriction() { return gRestriction; }

}  // namespace Vantu::Platform
