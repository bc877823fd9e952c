// A program that loads uxtheme.dll as any program does whose DLL search is
// not limited: the control that shows a planted copy beside it would be
// taken.
#include "platform/Win32.h"

int main() { return LoadLibraryW(L"uxtheme.dll") != nullptr ? 0 : 1; }
