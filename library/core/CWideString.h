// CWideString: text as 16-bit UTF-16 units, converted from an ANSI byte
// string. The companion of CString for writing wide text; it follows the
// same rules: a shared read-only empty buffer, growth in steps of 100 units,
// LockBuffer/UnlockBuffer for direct writing. Windows build only.
#pragma once

#include <cstdint>

namespace Vantu {

class CWideString {
 public:
  CWideString();
  // Empty, then AssignMultiByte(text). text must not be null.
  explicit CWideString(const char* text);
  CWideString(const CWideString&) = delete;
  CWideString& operator=(const CWideString&) = delete;
  ~CWideString();

  // Replaces the contents with text converted from the ANSI code page.
  // "" leaves the string empty without allocating. When the conversion
  // fails the string is left empty. text must not be null.
  void AssignMultiByte(const char* text);

  void Empty();
  // Makes the capacity at least count units, in multiples of 100 units.
  void Reserve(int32_t count);
  // Lends the buffer (at least minSize units, always a block of its own).
  wchar_t* LockBuffer(int32_t minSize = 0);
  // Takes it back; the length becomes the count of units before the first 0.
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

}  // namespace Vantu
