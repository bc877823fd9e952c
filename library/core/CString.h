// CString: the library's growable byte string in the ANSI code page.
//
// The text is always NUL-terminated, so GetText() can go straight to Win32
// and C library functions. Three traits the rest of the library relies on:
//   * a new or emptied-from-new string allocates nothing: it points at one
//     process-wide, read-only empty buffer that is never written or freed;
//   * the buffer grows in steps of 100 bytes and never shrinks while the
//     string lives;
//   * a caller may borrow the buffer for direct writing (LockBuffer) and hand
//     it back (UnlockBuffer), which recounts the length up to the first NUL.
//     Use CStringBufferGuard so that the hand-back also happens when the
//     scope is left early.
//
// Counts and positions are 32-bit signed byte counts; a position is a 0-based
// index. A position outside 0..GetLength() is clamped into it (an insert
// position to the end), a negative count means "to the end" (or nothing, for
// AppendChar), so no call writes outside the buffer. Null texts are accepted
// only where a comment says so; elsewhere a null text changes nothing.
//
// A string holds at most kMaxCapacity bytes, its terminator included. An
// operation whose result would be longer, or whose block cannot be
// allocated, is refused and leaves the string exactly as it was:
//   AppendChar('x', INT32_MAX) => unchanged;  Reserve(INT32_MAX) => false
#pragma once

#include <cstdarg>
#include <cstdint>
#include <utility>

namespace Vantu {

class CString {
 public:
  // The largest capacity: the largest multiple of 100 that a 32-bit signed
  // count holds.
  static constexpr int32_t kMaxCapacity = 2147483600;

  CString();
  // Null and "" both give an empty string on the shared empty buffer.
  CString(const char* text);  // NOLINT(google-explicit-constructor): strings convert from text
  CString(const CString& other);
  virtual ~CString();

  CString& operator=(const char* text);
  CString& operator=(const CString& other);

  // Replaces the contents. Null or "" empties the string and keeps its
  // buffer. The text may be (a tail of) this string's own text.
  void Assign(const char* text);

  // Appends at most maxCount bytes of text (all of it when maxCount < 0).
  // The text may lie inside this string's own buffer.
  //   "ab".Append("cdef", 2) => "abcd"
  void Append(const char* text, int32_t maxCount = -1);

  // Appends ch count times and returns the buffer. Always makes the buffer
  // the string's own, even for count 0 on a new string.
  char* AppendChar(char ch, int32_t count = 1);

  // Inserts at most maxCount bytes of text (all when negative) before pos
  // (-1: at the end). Returns the new length. The text may lie inside this
  // string's own buffer.
  //   "ab".Insert("XY", -1) => "abXY";  "ab".Insert("XY", 0, 1) => "Xab"
  int32_t Insert(const char* text, int32_t pos = -1, int32_t maxCount = -1);

  // Removes count bytes from pos (-1 or too many: to the end). A pos at or
  // past the end changes nothing. Returns the new length.
  //   "abc".Delete(1, -1) => "a";  "abc".Delete(5, 1) => "abc"
  int32_t Delete(int32_t pos, int32_t count = -1);

  // Replaces the contents with count bytes of text from start (-1: to the
  // end); start and count are clamped to the text. Null changes nothing.
  // The text may be this string's own.
  //   ("hello", 1, 3) => "ell";  ("hello", 9, 2) => "";  ("hello", 2, -1) => "llo"
  void AssignSubstring(const char* text, int32_t start, int32_t count = -1);

  // First occurrence of needle at or after start, as an index from the
  // beginning of the string; -1 when there is none, when start lies past the
  // end or when needle is null. An empty needle is found at start.
  int32_t Find(const char* needle, int32_t start = 0) const;
  int32_t Find(const char* needle, int32_t start, bool caseSensitive) const;

  // First occurrence of ch at or after start, or -1. Byte 0 finds the
  // terminator (case-sensitive) or start (case-insensitive).
  int32_t FindChar(char ch, int32_t start = 0) const;
  int32_t FindChar(char ch, int32_t start, bool caseSensitive) const;

  // Length 0; the buffer stays allocated.
  void Empty();

  // Makes the capacity at least size bytes, in multiples of 100. Keeps the
  // text and the length. False, with nothing changed, when size is above
  // kMaxCapacity or the block cannot be allocated.
  bool Reserve(int32_t size);

  // Lends the buffer for direct writing: at least minSize bytes, and always a
  // writable block of its own (never the shared empty buffer). The text is
  // left in place. Call no other operation until UnlockBuffer. Null, with
  // the string unchanged and not locked, when the block cannot be had.
  char* LockBuffer(int32_t minSize = 0);
  // Takes the buffer back; the length becomes the count of bytes before the
  // first NUL, which the caller must have left inside the capacity. Does
  // nothing when the buffer is not lent.
  void UnlockBuffer();

  // Replaces the contents with printf-style formatted text. Text of any
  // length is kept whole (or, when it cannot be held, the string is left as
  // it was). A null format changes nothing.
  CString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  CString& FormatV(const char* format, va_list args);

  // Never null: the shared empty text for an empty string.
  const char* GetText() const { return buffer; }
  int32_t GetLength() const { return length; }
  int32_t GetCapacity() const { return capacity; }
  bool IsEmpty() const { return length == 0; }
  bool IsBufferLocked() const { return bufferLocked; }
  // True while the string sits on the process-wide empty buffer.
  bool HoldsSharedEmpty() const;

 private:
  // Reserve for sizes computed wide, so that overflowing sums are refused.
  bool Grow(int64_t size);

  bool bufferLocked;
  int32_t capacity;
  int32_t length;
  char* buffer;
};

// Hands a borrowed string buffer back when the scope ends, however it ends.
// Serves CString and CWideString alike. Get() is null when the string could
// not lend a block of that size.
template <typename StringType>
class BufferGuard {
 public:
  BufferGuard(StringType& str, int32_t minSize) : str_(str), buffer_(str.LockBuffer(minSize)) {}
  ~BufferGuard() { str_.UnlockBuffer(); }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;
  auto* Get() const { return buffer_; }

 private:
  StringType& str_;
  decltype(std::declval<StringType&>().LockBuffer(0)) buffer_;
};

using CStringBufferGuard = BufferGuard<CString>;

// ASCII case-insensitive comparison: 'A'..'Z' fold to 'a'..'z'; every other
// byte, 128..255 included, compares unchanged (as unsigned).
// Returns 0 when equal, else folded a minus folded b at the first difference.
// A null text compares as "" in both; StrFindNoCase finds nothing in or of null.
int StrCompareNoCase(const char* a, const char* b);
// The same over at most n bytes; 0 when n is 0.
int StrCompareNoCaseN(const char* a, const char* b, int32_t n);
// First occurrence of needle in haystack ignoring ASCII case, or null.
// An empty needle matches at the start.
const char* StrFindNoCase(const char* haystack, const char* needle);

}  // namespace Vantu
