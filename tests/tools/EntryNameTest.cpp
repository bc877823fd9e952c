/*
 * Tests how entry names are turned into UTF-8 and how UTF-8 converts to and from UTF-16. Each row
 * of the name table gives DecodeName the stored bytes, the general-purpose flags, the extra field
 * and the made-on byte. It then expects either a decoded name or a refusal carrying kDamaged and a
 * "not UTF-8" message. UnicodePathField builds the extra fields the rows need. Its version and CRC
 * adjustment make fields the decoder must pass over and fall back from, to code page 437 in the
 * rows shown.
 */
#include "tools/unzip/EntryName.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Info-ZIP's Unicode path extra field for the stored bytes: id 0x7075, its
// size, version, the CRC-32 of the stored name, the UTF-8 name.
std::string UnicodePathField(const std::string& stored, const std::string& utf8, uint8_t version = 1,
                             uint32_t crcAdjust = 0) {
  // Adding crcAdjust makes the field's CRC disagree with the stored bytes. The "wrong CRC" row
  // passes 1 for this.
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()))) +
      crcAdjust;
  const size_t size = 5 + utf8.size();
  // The id and the size are each written low byte first.
  std::string field = {'\x75', '\x70', static_cast<char>(size & 0xFF), static_cast<char>(size >> 8),
                       static_cast<char>(version)};
  // The CRC is written low byte first, one byte per pass: shifts of 0, 8, 16 and 24.
  for (int shift = 0; shift < 32; shift += 8) field += static_cast<char>(crc >> shift & 0xFF);
  return field + utf8;
}

TEST(EntryNameTest, NamesAreDecodedAsTheArchiveMeansThem) {
  const std::string timestamp = std::string("\x55\x54\x05\x00\x03\x00\x00\x00\x00", 9);  // another field first
  const struct {
    const char* what;
    std::string stored;
    uint16_t flags;
    std::string extra;
    uint8_t madeOn;
    const char* name;  // nullptr: refused
  } rows[] = {
      {"flagged UTF-8", "h\xC3\xA9llo w\xC3\xB6rld.txt", Unzip::kUtf8Flag, "", 0, "h\u00E9llo w\u00F6rld.txt"},
      {"code page 437", "Stra\xE1" "e/\x81" "ber.txt", 0, "", 0, "Stra\u00DFe/\u00FCber.txt"},
      {"437 box drawing and the last byte", "\xC9\xFF", 0, "", 0, "\u2554\u00A0"},
      {"437's first byte past ASCII", "\x80", 0, "", 0, "\u00C7"},
      {"ASCII either way", "novra3/A.class", 0, "", 0, "novra3/A.class"},
      {"Unicode path field", "h?llo.txt", 0, timestamp + UnicodePathField("h?llo.txt", "h\u00E9llo.txt"), 0,
       "h\u00E9llo.txt"},
      {"field for other bytes", "h\x82llo.txt", 0, UnicodePathField("other", "x\u00E9.txt"), 0, "h\u00E9llo.txt"},
      {"field with a wrong CRC", "a\x82.txt", 0, UnicodePathField("a\x82.txt", "zzz", 1, 1), 0, "a\u00E9.txt"},
      {"field of another version", "a\x82.txt", 0, UnicodePathField("a\x82.txt", "zzz", 2), 0, "a\u00E9.txt"},
      {"field cut short", "a\x82.txt", 0, UnicodePathField("a\x82.txt", "zzz").substr(0, 7), 0, "a\u00E9.txt"},
      {"field whose name is not UTF-8", "a\x82.txt", 0, UnicodePathField("a\x82.txt", "\xFF"), 0, "a\u00E9.txt"},
      {"flag wins over the field", "\xC3\xA9", Unzip::kUtf8Flag, UnicodePathField("\xC3\xA9", "zzz"), 0, "\u00E9"},
      {"flagged, not UTF-8", "Stra\xE1" "e", Unzip::kUtf8Flag, "", 0, nullptr},
      {"flagged, overlong slash", "a\xC0\xAF..\xC0\xAF" "b", Unzip::kUtf8Flag, "", 0, nullptr},
      {"flagged, a surrogate", "\xED\xA0\x80", Unzip::kUtf8Flag, "", 0, nullptr},
      {"flagged, cut short", "ab\xE2\x82", Unzip::kUtf8Flag, "", 0, nullptr},
      {"made on Unix, UTF-8", "h\xC3\xA9llo.txt", 0, "", Unzip::kMadeOnUnix, "h\u00E9llo.txt"},
      {"made on a Mac, UTF-8", "\xC3\xA9", 0, "", Unzip::kMadeOnMac, "\u00E9"},
      {"made on Windows, UTF-8 bytes", "h\xC3\xA9llo.txt", 0, "", 11, "h\u251C\u2310llo.txt"},
      {"made on Unix, not UTF-8", "Stra\xE1" "e", 0, "", Unzip::kMadeOnUnix, "Stra\u00DFe"},
      {"flagged, past U+10FFFF", "\xF4\x90\x80\x80", Unzip::kUtf8Flag, "", 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The sentinel shows that a successful decode replaces whatever name held. A refusal leaves it
    // unchecked.
    std::string name = "sentinel";
    Unzip::Fault error;
    const bool decoded = Unzip::DecodeName(row.stored, row.flags, row.extra, row.madeOn, name, error);
    EXPECT_EQ(row.name != nullptr, decoded);
    if (row.name != nullptr) {
      EXPECT_EQ(row.name, name);
    } else {
      // Every refused row must fail the same way: overlong, surrogate, cut short, past U+10FFFF,
      // or not UTF-8 at all.
      EXPECT_NE(std::string::npos, error.message.find("not UTF-8"));
      EXPECT_EQ(Unzip::kDamaged, error.status);
    }
  }
}

TEST(EntryNameTest, Utf16BothWays) {
  // The text uses one character each of 1, 2, 3 and 4 UTF-8 bytes. U+1F600 needs a surrogate pair,
  // so the count is 1+1+1+2 = 5.
  const std::string text = "a\u00E9\u20AC\U0001F600";
  EXPECT_EQ(5u, Unzip::Utf16Length(text));
  // There are six units: five for the text and one for the terminator that std::u16string(out)
  // reads up to.
  char16_t out[6];
  ASSERT_TRUE(Unzip::ToUtf16(text, out, 6));
  EXPECT_EQ(std::u16string(u"a\u00E9\u20AC\U0001F600"), std::u16string(out));
  // One unit short for the terminator, or the pair split at the end.
  char16_t tight[5] = {u'x', u'x', u'x', u'x', u'x'};
  EXPECT_FALSE(Unzip::ToUtf16(text, tight, 5));
  // A lone lead byte with no continuation is refused even when the buffer has room.
  EXPECT_FALSE(Unzip::ToUtf16("\xC3", out, 6));

  std::string back;
  // This converts back what ToUtf16 wrote into out, and it must match the original text.
  ASSERT_TRUE(Unzip::FromUtf16(out, back));
  EXPECT_EQ(text, back);
  // The first array holds a high surrogate followed by a plain unit rather than a low one. The
  // second holds a low surrogate with no high one before it. Both are refused.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  const char16_t trailing[] = {0xDC00, 0};
  EXPECT_FALSE(Unzip::FromUtf16(lone, back));
  EXPECT_FALSE(Unzip::FromUtf16(trailing, back));
}

}  // namespace
