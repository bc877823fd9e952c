#include <cstdio>

#include "platform/TextFormat.h"

namespace Vantu::Platform {

int FormatText(char* buffer, size_t size, const char* format, va_list args) {
  return std::vsnprintf(buffer, size, format, args);
}

}  // namespace Vantu::Platform
