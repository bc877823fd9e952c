/*
 * Turns a zip entry's stored name bytes into UTF-8, and converts between UTF-8 and UTF-16.
 * DecodeName tries its sources in order: the UTF-8 flag, a matching Unicode path extra field, the
 * stored bytes when the entry was made on Unix or Mac and they are well-formed, and otherwise code
 * page 437 through the table. NextCodePoint is the one decoder behind IsUtf8, Utf16Length and
 * ToUtf16, and AppendUtf8 is the one encoder for DecodeName and FromUtf16.
 */
#include "tools/unzip/EntryName.h"

#include <zlib.h>

namespace Unzip {

namespace {

// Code page 437's upper half, 0x80 to 0xFF, in Unicode. The lower half is
// ASCII; its control characters stay control characters, which no name may
// hold.
constexpr uint16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr uint16_t kUnicodePathField = 0x7075;

// Picks 1 to 4 bytes by range, each lead carrying the high bits. For example, 0xE9 becomes 0xC3
// (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point at text[at], moving at past it; -1 for a malformed one.
int32_t NextCodePoint(const std::string& text, size_t& at) {
  // The caller must keep at below text.size().
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  // A continuation byte (0x80 to 0xBF) as a lead gets extra 0 and fails. A lead above 0xF4 could
  // only start a value beyond 0x10FFFF.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || lead > 0xF4) return -1;
  // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  uint32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // A truncated sequence fails here, and at is left on the byte that broke it.
    if (at == text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) return -1;
    code = code << 6 | (static_cast<uint8_t>(text[at++]) & 0x3F);
  }
  static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms and surrogates. For example, C0 80 decodes to 0, which is below 0x80
  // and so fails.
  if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return static_cast<int32_t>(code);
}

uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The UTF-8 name of Info-ZIP's Unicode path field for the stored bytes, when
// the field is there, whole, of version 1 and made for those bytes.
bool UnicodePathName(const std::string& stored, const std::string& extra, std::string& name) {
  // Each record is a little-endian id and size followed by size bytes. A size running past the end
  // stops the search.
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint16_t id = Read16(extra, at);
    const size_t size = Read16(extra, at + 2);
    at += 4;
    if (size > extra.size() - at) return false;
    // The record holds a version byte of 1, a 4-byte CRC-32 of the stored name, and then the UTF-8
    // name.
    if (id == kUnicodePathField && size >= 5 && extra[at] == 1) {
      const uint32_t crc = Read16(extra, at + 1) | static_cast<uint32_t>(Read16(extra, at + 3)) << 16;
      const auto* bytes = reinterpret_cast<const Bytef*>(stored.data());
      // A mismatch ends the search with false, so DecodeName falls back to its other readings.
      if (crc != crc32(crc32(0, Z_NULL, 0), bytes, static_cast<uInt>(stored.size()))) return false;
      name.assign(extra, at + 5, size - 5);
      return IsUtf8(name);
    }
    at += size;
  }
  return false;
}

}  // namespace

bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    if (NextCodePoint(text, at) < 0) return false;
  }
  return true;
}

bool DecodeName(const std::string& stored, uint16_t flags, const std::string& extra, uint8_t madeOn,
                std::string& name, Fault& fault) {
  // With the flag set there is no fallback: malformed bytes are a fault, never a code page 437
  // reading.
  if (flags & kUtf8Flag) {
    if (!IsUtf8(stored)) {
      fault = {kDamaged, "damaged archive (a name marked UTF-8 is not UTF-8)"};
      return false;
    }
    name = stored;
    return true;
  }
  if (UnicodePathName(stored, extra, name)) return true;
  if ((madeOn == kMadeOnUnix || madeOn == kMadeOnMac) && IsUtf8(stored)) {
    name = stored;
    return true;
  }
  name.clear();
  for (const char c : stored) {
    const auto byte = static_cast<uint8_t>(c);
    AppendUtf8(byte < 0x80 ? byte : kCodePage437[byte - 0x80], name);
  }
  return true;
}

size_t Utf16Length(const std::string& text) {
  size_t length = 0;
  // A malformed sequence counts as one unit (-1 is below 0x10000), and counting goes on after it.
  for (size_t at = 0; at < text.size();) length += NextCodePoint(text, at) >= 0x10000 ? 2 : 1;
  return length;
}

bool ToUtf16(const std::string& text, char16_t* out, size_t capacity) {
  size_t used = 0;
  for (size_t at = 0; at < text.size();) {
    const int32_t code = NextCodePoint(text, at);
    // The >= keeps one unit free for the terminating zero. Capacity 3 fits "ab" but not "abc".
    if (code < 0 || used + (code >= 0x10000 ? 2 : 1) >= capacity) return false;
    if (code >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 gives 0xF600, so 0xD800 + 0x3D =
      // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      out[used++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out[used++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[used++] = static_cast<char16_t>(code);
    }
  }
  if (used >= capacity) return false;
  out[used] = 0;
  return true;
}

bool FromUtf16(const char16_t* text, std::string& utf8) {
  utf8.clear();
  for (; *text != 0; ++text) {
    uint32_t code = *text;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      // A high surrogate at the end meets the zero terminator here and fails, without reading past
      // it.
      if (text[1] < 0xDC00 || text[1] > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (*++text - 0xDC00);
    }
    AppendUtf8(code, utf8);
  }
  return true;
}

}  // namespace Unzip
