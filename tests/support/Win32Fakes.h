// Test helpers over the platform seam (Windows build): make one call fail
// with a chosen result and error (the last Win32 error, or errno for the C
// run-time's entries) for the length of a scope, and count how often it was
// called.
//
//   FailCall<&Win32Calls::MultiByteToWideChar> fail(0, ERROR_NO_UNICODE_TRANSLATION);
//   ... code under test ...
//   EXPECT_EQ(1, fail.Calls());
#pragma once

#include <cerrno>
#include <type_traits>

#include "platform/Seam.h"

namespace Vantu::Testing {

namespace detail {

template <auto Slot, typename Fn>
struct Failing;

template <auto Slot, typename R, typename... Args>
struct Failing<Slot, R(WINAPI*)(Args...)> {
  static inline R result{};
  static inline DWORD error = 0;
  static inline int calls = 0;
  static R WINAPI Call(Args...) {
    ++calls;
    ::SetLastError(error);
    return result;
  }
};

// C run-time entries: the error goes into errno, where the run-time reports it.
template <auto Slot, typename R, typename... Args>
struct Failing<Slot, R (*)(Args...)> {
  static inline R result{};
  static inline DWORD error = 0;
  static inline int calls = 0;
  static R Call(Args...) {
    ++calls;
    errno = static_cast<int>(error);
    return result;
  }
};

}  // namespace detail

template <auto Slot>
class FailCall {
  using Entry = std::remove_reference_t<decltype(Platform::Win32().*Slot)>;
  using Fake = detail::Failing<Slot, typename Entry::Function>;

 public:
  template <typename R>
  FailCall(R result, DWORD error) : override_(Platform::Win32().*Slot, &Fake::Call) {
    Fake::result = result;
    Fake::error = error;
    Fake::calls = 0;
  }
  int Calls() const { return Fake::calls; }

 private:
  Platform::ScopedCall<Entry> override_;
};

}  // namespace Vantu::Testing
