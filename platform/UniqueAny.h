// The one owner type for what the platform hands out (handles, find
// handles, registry keys, blocks the system allocates): UniqueAny<Traits>
// holds one value and releases it on every way out of a scope. The traits
// say which value holds nothing, how one is released (returning whether
// the release succeeded) and how the thread's last error is read and put
// back. The installer's traits go through the platform seam
// (ScopedHandles.h); a program that has no seam (unzip.exe, the benchmark's
// programs) gives traits of its own that call Windows directly.
#pragma once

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
      const auto error = Traits::GetLastError();
      static_cast<void>(Traits::Close(value_));
      Traits::SetLastError(error);
    }
    value_ = value;
  }

  // Releases what is held now and says whether the release succeeded: a
  // file's close can report a write the system had kept back (a full disk,
  // a network folder), which a caller that wrote must not take for success.
  // The last error is the release's when it failed. True when nothing was
  // held; the owner holds nothing after.
  [[nodiscard]] bool Close() {
    if (!IsValid()) return true;
    return Traits::Close(Release());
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

}  // namespace Vantu::Platform
