// The Windows C run-time's formatter. The C++ headers switch the standard
// names (vsnprintf, ...) to a formatter of the compiler's own run-time, which
// would add tens of kilobytes to every program; the run-time's own measuring
// and writing calls keep its formatting.
#include <cstdio>

#include "platform/TextFormat.h"

namespace Vantu::Platform {

int FormatText(char* buffer, size_t size, const char* format, va_list args) {
  va_list measuring;
  va_copy(measuring, args);
  const int needed = ::_vscprintf(format, measuring);
  va_end(measuring);
  if (size == 0) return needed;
  buffer[0] = '\0';
  if (needed < 0) return needed;
  // Writes at most size - 1 characters, without a NUL when the text fills them.
  if (::_vsnprintf(buffer, size - 1, format, args) < 0 && static_cast<size_t>(needed) < size - 1) {
    buffer[0] = '\0';
    return -1;
  }
  buffer[static_cast<size_t>(needed) < size - 1 ? static_cast<size_t>(needed) : size - 1] = '\0';
  return needed;
}

}  // namespace Vantu::Platform
