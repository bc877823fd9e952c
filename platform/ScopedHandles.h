// Owners of what the platform hands out: file and process handles, find
// handles and registry keys. One template, UniqueAny<Traits>, holds any of
// them; the traits say which value holds nothing and which seam call
// releases one, so every way out of a scope releases through the seam.
//
//   ScopedHandle file(Win32().CreateFileA(...));
//   if (!file.IsValid()) return RStatus::FromLastError();
//   Win32().GetFileSize(file.Get(), &high);
//
//   ScopedKey key;
//   Win32().RegOpenKeyExA(root, "Software", 0, KEY_READ, key.Receive());
#pragma once

#include "platform/Seam.h"

namespace Vantu::Platform {

template <typename Traits>
class UniqueAny {
 public:
  using Type = typename Traits::Type;

  UniqueAny() : value_(Traits::Invalid()) {}
  explicit UniqueAny(Type value) : value_(value) {}
  ~UniqueAny() { Reset(); }
  UniqueAny(UniqueAny&& other) noexcept : value_(other.Release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;

  bool IsValid() const { return Traits::IsValid(value_); }
  Type Get() const { return value_; }

  // Gives the value up without releasing it; the owner holds nothing after.
  [[nodiscard]] Type Release() {
    const Type value = value_;
    value_ = Traits::Invalid();
    return value;
  }

  // Releases what is held, if anything, and holds value instead. The
  // thread's last error is the same afterwards, so a caller that resets an
  // owner with a failed call's result can still read why it failed.
  void Reset(Type value = Traits::Invalid()) {
    if (value == value_) return;
    if (IsValid()) {
      auto& os = Win32();
      const DWORD error = os.GetLastError();
      Traits::Close(value_);
      os.SetLastError(error);
    }
    value_ = value;
  }

  // For a call that delivers the value through an out parameter: releases
  // what is held and lends the place that receives the new value.
  Type* Receive() {
    Reset();
    return &value_;
  }

 private:
  Type value_;
};

// Files, processes, threads, jobs: CreateFileA gives INVALID_HANDLE_VALUE
// on failure, CreateProcessW and CreateJobObjectW null; neither is released.
struct HandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE && value != nullptr; }
  static void Close(Type value) { Win32().CloseHandle(value); }
};

// FindFirstFileA searches.
struct FindTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE; }
  static void Close(Type value) { Win32().FindClose(value); }
};

// Registry keys. The predefined roots (HKEY_CLASSES_ROOT .. HKEY_DYN_DATA)
// are the system's: an owner may hold one but never closes it.
struct KeyTraits {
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
  static void Close(Type value) {
    if (!IsPredefined(value)) Win32().RegCloseKey(value);
  }
};

// Blocks the system allocates for the caller and LocalFree releases
// (security descriptors).
struct LocalTraits {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type value) { return value != nullptr; }
  static void Close(Type value) { Win32().LocalFree(value); }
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
