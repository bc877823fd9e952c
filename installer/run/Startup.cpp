// The program's own start-up, in place of the compiler run-time's: the
// delivered program has no use for what that one adds (argument splitting,
// floating-point and TLS set-up, the pseudo-relocation walker, the matherr
// hook and their tables), and the C run-time DLL sets itself up when it is
// loaded. What is left to do: limit where DLLs come from, run the
// constructors of the program's static objects, call WinMain, and end
// through the C run-time's exit, which runs the functions registered with
// atexit and flushes its files.
#include <cstdlib>

#include "platform/DllSearch.h"
#include "platform/Win32.h"

extern "C" {

// The static constructors, in the order the linker lists them (libgcc).
void __main();

// The program's own image, where the linker placed it: its instance handle.
extern IMAGE_DOS_HEADER __ImageBase;

// Static destructors are registered here; the C run-time runs them at exit.
int __cdecl atexit(void (__cdecl* function)()) { return _onexit(reinterpret_cast<_onexit_t>(function)) ? 0 : -1; }

void __stdcall ProgramStart() {
  // Before anything that could load a DLL: only System32's.
  static_cast<void>(Vantu::Platform::RestrictDllSearch());
  __main();
  // The program reads its command line itself (GetCommandLineW).
  std::exit(WinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT));
}

}  // extern "C"
