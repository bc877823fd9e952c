// Owners of Win32 handles that release them through the platform seam when
// they go out of scope, so that every way out of a function closes them.
#pragma once

#include "platform/Seam.h"

namespace Vantu::Platform {

// A file or process handle; INVALID_HANDLE_VALUE and null hold nothing.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (IsValid()) Win32().CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// A FindFirstFileA search.
class ScopedFind {
 public:
  explicit ScopedFind(HANDLE handle) : handle_(handle) {}
  ~ScopedFind() {
    if (IsValid()) Win32().FindClose(handle_);
  }
  ScopedFind(const ScopedFind&) = delete;
  ScopedFind& operator=(const ScopedFind&) = delete;

  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace Vantu::Platform
