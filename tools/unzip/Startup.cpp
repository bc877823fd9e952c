// unzip.exe's own start-up, in place of the compiler run-time's: the tool
// has no use for what that one adds (floating-point and TLS set-up, the
// pseudo-relocation walker, the matherr hook and their tables), and the C
// run-time DLL sets itself up when it is loaded. What is left to do: limit
// where DLLs come from to System32 (the installer starts the tool elevated
// from a folder the person can write; the tool itself loads no DLL after
// this line, and a system without SetDefaultDllDirectories at least loses
// the current folder from the search), run the constructors of the tool's
// static objects, take the UTF-16 command line
// apart as the C run-time does (without expanding wildcards: "META-INF/*"
// reaches the tool as typed), call wmain, and end through the C run-time's
// exit, which runs the static destructors (the output is flushed).
#include <cstdlib>

#include "platform/Win32.h"

int wmain(int argc, wchar_t** argv);

extern "C" {

// The static constructors, in the order the linker lists them (libgcc).
void __main();

// msvcrt's own splitting of the command line.
struct StartupInfo {
  int newMode;
};
int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                           StartupInfo* startup);

// Static destructors are registered here; the C run-time runs them at exit.
int __cdecl atexit(void (__cdecl* function)()) { return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1; }

void __stdcall ProgramStart() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
  __main();
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo startup{0};
  // Exit status 10: a command line that cannot even be taken apart.
  if (__wgetmainargs(&argc, &argv, &environment, 0, &startup) < 0) std::exit(10);
  std::exit(wmain(argc, argv));
}

}  // extern "C"
