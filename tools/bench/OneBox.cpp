// The benchmark's baseline: a program that shows one message box, as the
// installer ends with one, and ends when it is closed. What a person's run
// costs beyond this is the installer's own work.
#include "platform/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "Novra Browser Controls", "Baseline", MB_OK | MB_ICONINFORMATION);
  return 0;
}
