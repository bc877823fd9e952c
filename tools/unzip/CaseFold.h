// Names compared as Windows compares them without regard to case
// (CompareStringOrdinal with case ignored, the file system's own names):
// one UTF-16 unit at a time, each by its simple upper-case mapping. "É" and
// "é" are one name, so are "Σ", "σ" and "ς", and "ı" and "I"; "İ" and "i"
// are not, and a letter beyond the Basic Multilingual Plane (two units, each
// its own upper case) is equal only to itself. Platform-free.
#pragma once

#include <string>

namespace Unzip {

// The unit Windows compares unit by when case is ignored.
char16_t UpperCaseUnit(char16_t unit);

// The UTF-8 name as the units Windows compares (each UpperCaseUnit); a name
// that is not well-formed UTF-8 as its bytes, each one unit.
std::u16string FoldedName(const std::string& utf8);

}  // namespace Unzip
