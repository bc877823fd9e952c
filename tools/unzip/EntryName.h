// Entry names as the archive means them, and the UTF-16 the files are made
// with. An archive stores a name as bytes: UTF-8 when the entry's
// language-encoding flag (general purpose bit 11) is set; otherwise code
// page 437, unless Info-ZIP's Unicode path extra field (0x7075) carries the
// UTF-8 name for those very bytes, or the entry was made on a Unix system
// (macOS included) and its name is well-formed UTF-8. That last rule is
// Info-ZIP's reading rather than Python's zipfile (which takes code page 437
// for every unflagged name): zip on a Unix system stores the file system's
// bytes unmarked, UTF-8 on every current one, and Info-ZIP's unzip gives
// them back as such; a real code page 437 name above ASCII is almost never
// well-formed UTF-8. The tool works on UTF-8 throughout and turns a path
// into UTF-16 only to create it. No platform calls here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/unzip/Fault.h"

namespace Unzip {

// The general purpose flag that marks a UTF-8 name.
inline constexpr uint16_t kUtf8Flag = 0x0800;

// The system an entry was made on: the high byte of "version made by".
inline constexpr uint8_t kMadeOnUnix = 3;
inline constexpr uint8_t kMadeOnMac = 19;

// The entry's name in UTF-8, from its stored bytes, its flags, its central
// directory extra field and the system it was made on (madeOn). False, with fault set (damaged), when the flag is set
// and the bytes are not UTF-8. A Unicode path field that is damaged, of
// another version, whose CRC-32 is not that of the stored bytes, or whose
// name is not UTF-8 is passed over, as Info-ZIP passes it over: the stored
// bytes then count, in code page 437.
bool DecodeName(const std::string& stored, uint16_t flags, const std::string& extra, uint8_t madeOn,
                std::string& name, Fault& fault);

// True when text is well-formed UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(const std::string& text);

// How many UTF-16 code units the UTF-8 text takes (text well-formed).
size_t Utf16Length(const std::string& text);

// Writes the UTF-8 text as UTF-16 with a terminating zero into out, which
// holds capacity units. False when the text needs more room or is not
// well-formed; out then holds no usable text.
bool ToUtf16(const std::string& text, char16_t* out, size_t capacity);

// The UTF-16 text (zero-terminated) as UTF-8. False when it holds a lone
// surrogate, which no UTF-8 name can stand for.
bool FromUtf16(const char16_t* text, std::string& utf8);

}  // namespace Unzip
