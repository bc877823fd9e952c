// Formatting text with a printf format, the same way on every target:
// C99's vsnprintf contract over the platform's own formatter (the Windows
// C run-time's on Windows), so that the program and its tests format alike.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace Vantu::Platform {

// Writes at most size - 1 characters of the formatted text and a NUL into
// buffer (nothing when size is 0); returns the length of the whole text,
// cut or not, or a negative number when format cannot be formatted (the
// buffer then holds no text of it). Consumes args.
//   FormatText(b, 8, "%s|%d", {"hello", 42}) => 8, b = "hello|4"
int FormatText(char* buffer, size_t size, const char* format, va_list args);

}  // namespace Vantu::Platform
