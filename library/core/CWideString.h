// CWideString: text as 16-bit UTF-16 units, converted from an ANSI byte
// string. The companion of CString for writing wide text; it follows the
// same rules: a shared read-only empty buffer, growth in steps of 100 units,
// LockBuffer/UnlockBuffer for direct writing. Windows build only.
#pragma once

#include <cstdint>

#include "library/core/CString.h"

namespace Vantu {

class CWideString {
 public:
  // The largest capacity in units; its size in bytes still fits 31 bits.
  static constexpr int32_t kMaxCapacity = 1073741800;

  CWideString();
  // Empty, then AssignMultiByte(text).
  explicit CWideString(const char* text);
  CWideString(const CWideString&) = delete;
  CWideString& operator=(const CWideString&) = delete;
  ~CWideString();

  // Replaces the contents with text converted from the ANSI code page.
  // "" and null leave the string empty without allocating. When the
  // conversion fails, or the text is too long to hold, the string is left
  // empty.
  void AssignMultiByte(const char* text);

  void Empty();
  // Makes the capacity at least count units, in multiples of 100 units.
  // False, with nothing changed, above kMaxCapacity or when the block cannot
  // be allocated.
  bool Reserve(int32_t count);
  // Lends the buffer (at least minSize units, always a block of its own);
  // null, not locked, when the block cannot be had.
  wchar_t* LockBuffer(int32_t minSize = 0);
  // Takes it back; the length becomes the count of units before the first 0.
  // Does nothing when the buffer is not lent.
  void UnlockBuffer();

  const wchar_t* GetBuffer() const { return buffer; }
  int32_t GetLength() const { return length; }
  int32_t GetCapacity() const { return capacity; }
  bool HoldsSharedEmpty() const;

 private:
  bool bufferLocked;
  int32_t capacity;
  int32_t length;
  wchar_t* buffer;
};

// text converted to the code page codePage (CP_ACP, CP_OEMCP, ...) into out,
// only when every character converts exactly: no best-fit stand-in ("o" for
// "ō") and no default character. False, out unchanged, otherwise.
bool ToMultiByteExactly(unsigned codePage, const wchar_t* text, CString& out);

}  // namespace Vantu
