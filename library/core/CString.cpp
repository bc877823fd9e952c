#include "library/core/CString.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/TextFormat.h"

namespace Vantu {

namespace {

// The one read-only empty text every empty string starts on. It is never
// written: every writer first makes the buffer the string's own.
const char kSharedEmpty[1] = {0};

char* SharedEmpty() { return const_cast<char*>(kSharedEmpty); }

// Size of the stack work area of Format; longer results get a heap block.
constexpr int32_t kFormatWorkArea = 2000;

// Lengths are measured wide so that a sum or a text past the 32-bit range
// is seen and refused instead of wrapping.
int64_t TextLength(const char* text) { return static_cast<int64_t>(std::strlen(text)); }

int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

CString::CString() : bufferLocked(false), capacity(0), length(0), buffer(SharedEmpty()) {}

CString::CString(const char* text) : CString() { Assign(text); }

CString::CString(const CString& other) : CString() { Assign(other.GetText()); }

CString::~CString() {
  if (buffer != kSharedEmpty) delete[] buffer;
}

CString& CString::operator=(const char* text) {
  Assign(text);
  return *this;
}

CString& CString::operator=(const CString& other) {
  Assign(other.GetText());
  return *this;
}

bool CString::HoldsSharedEmpty() const { return buffer == kSharedEmpty; }

bool CString::Reserve(int32_t size) { return Grow(size); }

bool CString::Grow(int64_t size) {
  if (size <= capacity) return true;
  if (size > kMaxCapacity) return false;
  // Within kMaxCapacity the rounding fits 32 unsigned bits.
  const auto newCapacity = static_cast<int32_t>((static_cast<uint32_t>(size) + 99u) / 100u * 100u);
  char* block = new (std::nothrow) char[static_cast<size_t>(newCapacity)];
  if (block == nullptr) return false;
  std::memcpy(block, buffer, static_cast<size_t>(length) + 1);
  if (buffer != kSharedEmpty) delete[] buffer;
  buffer = block;
  capacity = newCapacity;
  return true;
}

void CString::Empty() {
  // The shared empty buffer already reads as empty and must not be written.
  if (buffer != kSharedEmpty) buffer[0] = '\0';
  length = 0;
}

void CString::Assign(const char* text) {
  if (text == buffer) return;
  // The text may be a tail of our own buffer: measure it before emptying,
  // which writes a terminator at the front.
  const int64_t n = (text == nullptr) ? 0 : TextLength(text);
  const bool inside = text != nullptr && text > buffer && text < buffer + capacity;
  if (inside) {
    std::memmove(buffer, text, static_cast<size_t>(n) + 1);
    length = static_cast<int32_t>(n);
    return;
  }
  if (n == 0) {
    Empty();
    return;
  }
  // Grow before emptying, so that a refused text leaves the string as it was.
  if (!Grow(n + 1)) return;
  std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
  length = static_cast<int32_t>(n);
}

void CString::Append(const char* text, int32_t maxCount) {
  if (text == nullptr) return;
  int64_t n = TextLength(text);
  if (maxCount >= 0 && maxCount < n) n = maxCount;
  const int64_t newLength = length + n;
  if (newLength <= 0 || newLength == length) return;
  // The source may lie in our own buffer, which Reserve may release: keep
  // its offset and find it again in the new block.
  const bool inside = text >= buffer && text < buffer + capacity;
  const std::ptrdiff_t offset = text - buffer;
  if (!Grow(newLength + 1)) return;
  if (inside) text = buffer + offset;
  std::memmove(buffer + length, text, static_cast<size_t>(n));
  buffer[newLength] = '\0';
  length = static_cast<int32_t>(newLength);
}

char* CString::AppendChar(char ch, int32_t count) {
  if (count < 0) count = 0;
  if (!Grow(int64_t{length} + count + 1)) return buffer;
  std::memset(buffer + length, static_cast<unsigned char>(ch), static_cast<size_t>(count));
  length += count;
  buffer[length] = '\0';
  return buffer;
}

int32_t CString::Insert(const char* text, int32_t pos, int32_t maxCount) {
  if (text == nullptr) return length;
  if (pos < 0 || pos > length) pos = length;
  int64_t n = TextLength(text);
  if (maxCount >= 0 && maxCount < n) n = maxCount;
  if (n == 0 || int64_t{length} + n + 1 > kMaxCapacity) return length;
  // A source inside our own buffer is copied out first: growing may release
  // it, and moving the tail may shift it.
  const bool inside = text >= buffer && text < buffer + capacity;
  CString copy;
  if (inside) {
    copy.AssignSubstring(text, 0, static_cast<int32_t>(n));
    if (copy.GetLength() != n) return length;
    text = copy.GetText();
  }
  if (!Grow(length + n + 1)) return length;
  const size_t tail = std::strlen(buffer + pos) + 1;
  std::memmove(buffer + pos + n, buffer + pos, tail);
  std::memcpy(buffer + pos, text, static_cast<size_t>(n));
  length += static_cast<int32_t>(n);
  return length;
}

int32_t CString::Delete(int32_t pos, int32_t count) {
  if (pos < 0 || pos >= length) return length;
  if (count < 0 || count > length - pos) count = length - pos;
  std::memmove(buffer + pos, buffer + pos + count, static_cast<size_t>(length - pos - count) + 1);
  length -= count;
  return length;
}

void CString::AssignSubstring(const char* text, int32_t start, int32_t count) {
  if (text == nullptr) return;
  const int64_t n = TextLength(text);
  if (start < 0) start = 0;
  if (start > n) start = static_cast<int32_t>(n);
  if (count < 0 || count > n - start) count = static_cast<int32_t>(n - start);
  // The text may be our own: keep its offset across the growth step.
  const bool inside = text >= buffer && text < buffer + capacity;
  const std::ptrdiff_t offset = text - buffer;
  if (count == 0) {
    Empty();
    return;
  }
  if (!Grow(int64_t{count} + 1)) return;
  if (inside) text = buffer + offset;
  std::memmove(buffer, text + start, static_cast<size_t>(count));
  buffer[count] = '\0';
  length = count;
}

int32_t CString::Find(const char* needle, int32_t start) const { return Find(needle, start, true); }

int32_t CString::Find(const char* needle, int32_t start, bool caseSensitive) const {
  if (needle == nullptr || start > length) return -1;
  if (start < 0) start = 0;
  const char* hit = caseSensitive ? std::strstr(buffer + start, needle) : StrFindNoCase(buffer + start, needle);
  return hit == nullptr ? -1 : static_cast<int32_t>(hit - buffer);
}

int32_t CString::FindChar(char ch, int32_t start) const { return FindChar(ch, start, true); }

int32_t CString::FindChar(char ch, int32_t start, bool caseSensitive) const {
  if (start > length) return -1;
  if (start < 0) start = 0;
  const char* hit = nullptr;
  if (caseSensitive) {
    hit = std::strchr(buffer + start, ch);
  } else {
    const char needle[2] = {ch, '\0'};
    hit = StrFindNoCase(buffer + start, needle);
  }
  return hit == nullptr ? -1 : static_cast<int32_t>(hit - buffer);
}

char* CString::LockBuffer(int32_t minSize) {
  if (!Grow(minSize > 0 ? minSize : 1)) return nullptr;
  bufferLocked = true;
  return buffer;
}

void CString::UnlockBuffer() {
  if (!bufferLocked) return;
  bufferLocked = false;
  // The shared empty buffer cannot be lent, so buffer is our own or empty;
  // never scan past the block even if the borrower forgot the terminator.
  if (buffer == kSharedEmpty) {
    length = 0;
    return;
  }
  const void* end = std::memchr(buffer, 0, static_cast<size_t>(capacity));
  if (end == nullptr) {
    buffer[capacity - 1] = '\0';
    length = capacity - 1;
  } else {
    length = static_cast<int32_t>(static_cast<const char*>(end) - buffer);
  }
}

CString& CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  return *this;
}

CString& CString::FormatV(const char* format, va_list args) {
  if (format == nullptr) return *this;
  char work[kFormatWorkArea];
  va_list again;
  va_copy(again, args);
  const int needed = Platform::FormatText(work, sizeof work, format, args);
  if (needed < 0) {
    // An encoding error: nothing sensible was produced.
    Empty();
  } else if (needed < kFormatWorkArea) {
    Assign(work);
  } else {
    // Too long for the work area: format again into a block of the exact
    // size, so that the text is neither cut nor written past an end.
    // A block that cannot be had leaves the string as it was.
    if (char* big = new (std::nothrow) char[static_cast<size_t>(needed) + 1]) {
      static_cast<void>(Platform::FormatText(big, static_cast<size_t>(needed) + 1, format, again));
      Assign(big);
      delete[] big;
    }
  }
  va_end(again);
  return *this;
}

int StrCompareNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    const int fa = FoldAscii(*pa);
    const int fb = FoldAscii(*pb);
    if (*pa == 0 || fa != fb) return fa - fb;
  }
}

int StrCompareNoCaseN(const char* a, const char* b, int32_t n) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  int fa = 0;
  int fb = 0;
  for (int32_t i = 0; i < n; ++i) {
    fa = FoldAscii(pa[i]);
    fb = FoldAscii(pb[i]);
    if (pa[i] == 0 || fa != fb) break;
  }
  return fa - fb;
}

const char* StrFindNoCase(const char* haystack, const char* needle) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  const size_t h = std::strlen(haystack);
  const size_t k = std::strlen(needle);
  if (k > h) return nullptr;
  for (size_t i = 0; i + k <= h; ++i) {
    if (StrCompareNoCaseN(needle, haystack + i, static_cast<int32_t>(k)) == 0) return haystack + i;
  }
  return nullptr;
}

}  // namespace Vantu
