// The parts of the C++ run-time that the delivered programs replace, to stay
// small and to end the same way whatever goes wrong. They are built without
// exceptions, yet the compiler's run-time would still bring its own: the
// standard allocation functions report exhaustion with an exception, the
// standard containers report a length or index past their limits through
// the run-time's __throw_ functions (which build exception objects), and the
// default handler for an uncaught exception prints its demangled type (the
// whole demangler). Here, a program that cannot go on ends at once with the
// fatal-error exit code that deployment tools know (1603), with no message
// box that no one may be there to close.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr int kCannotGoOn = 1603;

[[noreturn]] void CannotGoOn() { std::_Exit(kCannotGoOn); }

void* Allocate(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrEnd(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) CannotGoOn();
  return block;
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() { CannotGoOn(); }

}  // namespace __gnu_cxx

// What a container would throw when built with exceptions.
namespace std {

void __throw_bad_alloc() { CannotGoOn(); }
void __throw_bad_array_new_length() { CannotGoOn(); }
void __throw_length_error(const char*) { CannotGoOn(); }
void __throw_logic_error(const char*) { CannotGoOn(); }
void __throw_out_of_range(const char*) { CannotGoOn(); }
void __throw_out_of_range_fmt(const char*, ...) { CannotGoOn(); }
void __throw_invalid_argument(const char*) { CannotGoOn(); }

}  // namespace std

void* operator new(std::size_t size) { return AllocateOrEnd(size); }
void* operator new[](std::size_t size) { return AllocateOrEnd(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
