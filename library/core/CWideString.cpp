/*
 * Holds UTF-16 text in a buffer that starts on a shared read-only empty array and gets a heap
 * block of its own only through Reserve. LockBuffer lends that block for direct writing, and
 * UnlockBuffer sets the length by scanning for the first 0. AssignMultiByte fills the string from
 * ANSI text through a buffer guard. ToMultiByteExactly converts in the other direction, into a
 * CString, and refuses any text that would not convert exactly.
 */
#include "library/core/CWideString.h"

#include "library/core/CString.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "platform/Seam.h"

namespace Vantu {

static_assert(sizeof(wchar_t) == 2, "CWideString holds UTF-16 units");

namespace {

const wchar_t kSharedEmptyWide[1] = {0};

wchar_t* SharedEmptyWide() { return const_cast<wchar_t*>(kSharedEmptyWide); }

}  // namespace

CWideString::CWideString() : bufferLocked(false), capacity(0), length(0), buffer(SharedEmptyWide()) {}

CWideString::CWideString(const char* text) : CWideString() { AssignMultiByte(text); }

CWideString::~CWideString() {
  // The shared empty array is static storage, so only an owned block is deleted.
  if (buffer != kSharedEmptyWide) delete[] buffer;
}

bool CWideString::HoldsSharedEmpty() const { return buffer == kSharedEmptyWide; }

bool CWideString::Reserve(int32_t count) {
  if (count <= capacity) return true;
  if (count > kMaxCapacity) return false;
  // Rounds up to a multiple of 100: count 1 gives 100, count 101 gives 200.
  const int32_t newCapacity = (count + 99) / 100 * 100;
  auto* block = new (std::nothrow) wchar_t[static_cast<size_t>(newCapacity)];
  if (block == nullptr) return false;
  // Copies length units plus the terminator; from the shared empty array that is just its single
  // 0.
  std::memcpy(block, buffer, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
  if (buffer != kSharedEmptyWide) delete[] buffer;
  buffer = block;
  capacity = newCapacity;
  return true;
}

void CWideString::Empty() {
  // The shared empty array is read-only and already holds 0, so it is never written.
  if (buffer != kSharedEmptyWide) buffer[0] = 0;
  length = 0;
}

wchar_t* CWideString::LockBuffer(int32_t minSize) {
  // Asking for at least one unit forces a block of its own even for minSize 0, because the shared
  // array has capacity 0.
  if (!Reserve(minSize > 0 ? minSize : 1)) return nullptr;
  bufferLocked = true;
  return buffer;
}

void CWideString::UnlockBuffer() {
  if (!bufferLocked) return;
  bufferLocked = false;
  if (buffer == kSharedEmptyWide) {
    length = 0;
    return;
  }
  int32_t n = 0;
  while (n < capacity && buffer[n] != 0) ++n;
  // No 0 was found within capacity, so the last unit becomes the terminator and the length is
  // capacity - 1.
  if (n == capacity) {
    buffer[capacity - 1] = 0;
    n = capacity - 1;
  }
  length = n;
}

bool ToMultiByteExactly(unsigned codePage, const wchar_t* text, CString& out) {
  if (text == nullptr) return false;
  auto& os = Platform::Win32();
  BOOL usedDefault = FALSE;
  // With no output buffer and length -1, this call only measures the bytes needed, terminator
  // included.
  const int size = os.WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &usedDefault);
  // usedDefault set means some character had no exact mapping in the code page.
  if (size <= 0 || usedDefault) return false;
  CString converted;
  {
    CStringBufferGuard guard(converted, size);
    if (guard.Get() == nullptr) return false;
    guard.Get()[0] = '\0';
    if (os.WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, guard.Get(), size, nullptr, &usedDefault) !=
            size ||
        usedDefault) {
      guard.Get()[0] = '\0';
      return false;
    }
  }
  // out changes only after both conversions succeeded, so on any failure it keeps its old text.
  out.Assign(converted.GetText());
  return true;
}

void CWideString::AssignMultiByte(const char* text) {
  Empty();
  if (text == nullptr) return;
  const size_t measured = std::strlen(text);
  if (measured == 0 || measured >= static_cast<size_t>(kMaxCapacity)) return;
  const auto n = static_cast<int32_t>(measured);
  BufferGuard<CWideString> guard(*this, n + 1);
  if (guard.Get() == nullptr) return;
  // A byte never yields more than one UTF-16 unit in an ANSI code page, so
  // n + 1 units hold the text and its terminator.
  const int written = Platform::Win32().MultiByteToWideChar(CP_ACP, 0, text, -1, guard.Get(), n + 1);
  if (written == 0) guard.Get()[0] = 0;  // failed: leave the string empty
}

}  // namespace Vantu
