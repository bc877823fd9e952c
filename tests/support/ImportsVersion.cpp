// A program that imports VERSION.dll, which Windows searches for beside the
// program: the known-DLL check must refuse it.
#include "platform/Win32.h"

int main() { return static_cast<int>(GetFileVersionInfoSizeW(L"kernel32.dll", nullptr) == 0); }
