// The platform seam: every call the library and the program make into the
// operating system or the C run-time's machine-dependent services goes
// through one of the tables below. Production binds each entry to the real
// function; a test may swap any single entry for its own duration (see
// ScopedCall) to make the call fail with a chosen error or to record its
// arguments.
//
// Usage:  Vantu::Platform::Win32().GetLastError();
//         Vantu::Platform::Runtime().localtime(&t);
#pragma once

#include <ctime>

namespace Vantu::Platform {

// C run-time services whose results depend on the machine: the clock and the
// local time zone. Available on every target.
struct RuntimeCalls {
  std::time_t (*time)(std::time_t*);
  std::time_t (*mktime)(std::tm*);
  std::tm* (*localtime)(const std::time_t*);
};

RuntimeCalls& Runtime();

// Replaces one entry of a call table until the end of the enclosing scope,
// then puts the previous entry back. Nests: the innermost override wins.
template <typename Fn>
class ScopedCall {
 public:
  ScopedCall(Fn& slot, Fn replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
  ~ScopedCall() { slot_ = saved_; }
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;

 private:
  Fn& slot_;
  Fn saved_;
};

}  // namespace Vantu::Platform

#if defined(_WIN32)
#include "platform/Win32.h"

#include <cstdio>

namespace Vantu::Platform {

// Win32 services. Each entry has exactly the type of the Win32 function it
// stands for, calling convention included.
struct Win32Calls {
  // Errors.
  decltype(&::GetLastError) GetLastError;
  // Text conversion.
  decltype(&::MultiByteToWideChar) MultiByteToWideChar;
  // Time conversion.
  decltype(&::FileTimeToLocalFileTime) FileTimeToLocalFileTime;
  decltype(&::FileTimeToSystemTime) FileTimeToSystemTime;
};

Win32Calls& Win32();

}  // namespace Vantu::Platform
#endif
