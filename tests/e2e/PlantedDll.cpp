// A DLL someone without administrator rights lays beside a program under a
// system DLL's name (built as uxtheme.dll). Loaded, it leaves
// "planted-dll-loaded.txt" in the folder named by the environment variable
// VANTU_PLANTED_MARKER, so a scenario can tell from outside whether the
// program took it.
#include "platform/Win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"VANTU_PLANTED_MARKER", folder, MAX_PATH - 32);
  if (length == 0 || length >= MAX_PATH - 32) return TRUE;
  lstrcatW(folder, L"\\planted-dll-loaded.txt");
  CloseHandle(CreateFileW(folder, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  return TRUE;
}
