// Where the program's DLLs come from. An elevated program started from a
// folder a standard user can write (Downloads) must never load a DLL that
// someone laid beside it: the first thing each delivered program does is to
// limit the search to System32. Windows build.
#pragma once

namespace Vantu::Platform {

enum class DllSearch {
  kNotLimited,           // RestrictDllSearch was not called (the library's tests)
  kSystem32Only,         // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)
  kWithoutCurrentFolder, // the system lacks that: the current folder is out of the search
  kUnrestricted,         // neither could be done
};

// Limits where DLLs are loaded from (through the seam): System32 only where
// the system has SetDefaultDllDirectories (looked up at run time, so that
// the program still starts where it lacks it), else the search without the
// current folder. Remembers what it could do for DllSearchRestriction.
DllSearch RestrictDllSearch();
// What the last RestrictDllSearch could do (kNotLimited before the first).
DllSearch DllSearchRestriction();

}  // namespace Vantu::Platform
