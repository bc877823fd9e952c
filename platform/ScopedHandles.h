// Owners of what the platform hands out through the seam: file and process
// handles, find handles, registry keys and blocks the system allocates.
// Each is a UniqueAny (UniqueAny.h) whose traits release through the seam,
// so every way out of a scope releases through it.
//
//   ScopedHandle file(Win32().CreateFileA(...));
//   if (!file.IsValid()) return RStatus::FromLastError();
//   Win32().GetFileSize(file.Get(), &high);
//
//   ScopedKey key;
//   Win32().RegOpenKeyExA(root, "Software", 0, KEY_READ, key.Receive());
#pragma once

#include "platform/Seam.h"
#include "platform/UniqueAny.h"

namespace Vantu::Platform {

// What every seam-released kind shares: the last error, read and put back
// through the seam.
struct SeamErrorTraits {
  static DWORD GetLastError() { return Win32().GetLastError(); }
  static void SetLastError(DWORD error) { Win32().SetLastError(error); }
};

// Files, processes, threads, jobs: CreateFileA gives INVALID_HANDLE_VALUE
// on failure, CreateProcessW and CreateJobObjectW null; neither is released.
struct HandleTraits : SeamErrorTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE && value != nullptr; }
  static bool Close(Type value) { return Win32().CloseHandle(value) != FALSE; }
};

// FindFirstFileA searches.
struct FindTraits : SeamErrorTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE; }
  static bool Close(Type value) { return Win32().FindClose(value) != FALSE; }
};

// Registry keys. The predefined roots (HKEY_CLASSES_ROOT .. HKEY_DYN_DATA)
// are the system's: an owner may hold one but never closes it.
struct KeyTraits : SeamErrorTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type value) { return value != nullptr; }
  static bool IsPredefined(Type value) {
    for (Type root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
                      HKEY_CURRENT_CONFIG, HKEY_DYN_DATA}) {
      if (value == root) return true;
    }
    return false;
  }
  static bool Close(Type value) { return IsPredefined(value) || Win32().RegCloseKey(value) == ERROR_SUCCESS; }
};

// Blocks the system allocates for the caller and LocalFree releases
// (security descriptors).
struct LocalTraits : SeamErrorTraits {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type value) { return value != nullptr; }
  static bool Close(Type value) { return Win32().LocalFree(value) == nullptr; }
};

using ScopedHandle = UniqueAny<HandleTraits>;
using ScopedFind = UniqueAny<FindTraits>;
using ScopedKey = UniqueAny<KeyTraits>;
using ScopedLocal = UniqueAny<LocalTraits>;

// The process and thread handles that CreateProcessW delivers, each owned.
//   PROCESS_INFORMATION started{};
//   if (Win32().CreateProcessW(..., &started)) ScopedProcessInformation process(started);
class ScopedProcessInformation {
 public:
  ScopedProcessInformation() = default;
  explicit ScopedProcessInformation(const PROCESS_INFORMATION& started)
      : process(started.hProcess), thread(started.hThread) {}

  ScopedHandle process;
  ScopedHandle thread;
};

}  // namespace Vantu::Platform
