// The owners of handles for programs that have no platform seam (unzip.exe,
// the benchmark's programs): UniqueAny whose release calls Windows
// directly.
#pragma once

#include "platform/UniqueAny.h"
#include "platform/Win32.h"

namespace Vantu::Platform {

struct DirectHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE && value != nullptr; }
  static bool Close(Type value) { return ::CloseHandle(value) != FALSE; }
  static DWORD GetLastError() { return ::GetLastError(); }
  static void SetLastError(DWORD error) { ::SetLastError(error); }
};

// FindFirstFileW searches.
struct DirectFindTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE; }
  static bool Close(Type value) { return ::FindClose(value) != FALSE; }
  static DWORD GetLastError() { return ::GetLastError(); }
  static void SetLastError(DWORD error) { ::SetLastError(error); }
};

using DirectHandle = UniqueAny<DirectHandleTraits>;
using DirectFind = UniqueAny<DirectFindTraits>;

}  // namespace Vantu::Platform
