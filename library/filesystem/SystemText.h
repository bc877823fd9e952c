// Reads a text that a Win32 call writes into a caller's buffer: directory
// and module names. Such calls report the size they need (GetTempPathA,
// GetWindowsDirectoryA, GetCurrentDirectoryA, GetFullPathNameA) or fill the
// buffer and cut the text (GetModuleFileNameA) when it is too small; either
// way the call is made again with a larger buffer, so that a long name never
// comes back cut as if it were whole. Windows build only.
#pragma once

#include "library/core/CString.h"
#include "library/core/CWideString.h"
#include "platform/Seam.h"

namespace Vantu {

// Calls fill(buffer, size) -> DWORD, starting with MAX_PATH characters; text
// is a CString for the ...A calls or a CWideString for the ...W ones. Returns
// the text's length (text holds it), or 0 when the call failed or the text
// outgrew every buffer (text empty). The thread's last error is that of the
// failing call.
template <typename Text, typename Fill>
DWORD ReadSystemText(Fill fill, Text& text) {
  constexpr DWORD kLargest = 1u << 16;
  DWORD size = MAX_PATH;
  while (size <= kLargest) {
    BufferGuard<Text> guard(text, static_cast<int32_t>(size) + 1);
    auto* buffer = guard.Get();
    if (buffer == nullptr) return 0;
    const DWORD length = fill(buffer, size);
    if (length == 0) {
      buffer[0] = 0;
      return 0;
    }
    if (length < size) {
      buffer[length] = 0;
      return length;
    }
    buffer[0] = 0;
    size = length > size ? length : size * 2;
  }
  return 0;
}

}  // namespace Vantu
