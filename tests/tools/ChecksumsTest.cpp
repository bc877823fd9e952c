// The tool's own checksums, which stand in for zlib's: CRC-32 against the
// published check values of the zip polynomial (the archive tests cannot
// catch a wrong one, since their archives are made with the same function)
// and Adler-32 against the values zlib gives, each from its start, as a
// continuation, and over runs long enough to need Adler-32's sums reduced.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

using Checksum = uLong (*)(uLong, const Bytef*, uInt);

uLong Sum(Checksum sum, uLong start, const std::string& bytes) {
  return sum(start, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

TEST(ChecksumsTest, KnownValuesAndContinuation) {
  const struct {
    const char* what;
    Checksum sum;
    uLong start;  // of a continuation: the sum of "1234" taken first
    std::string bytes;
    uLong expected;
  } rows[] = {
      {"CRC-32 of nothing", crc32, 0, "", 0},
      {"CRC-32 check value", crc32, 0, "123456789", 0xCBF43926u},
      {"CRC-32 of a sentence", crc32, 0, "The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {"CRC-32 continued", crc32, Sum(crc32, 0, "1234"), "56789", 0xCBF43926u},
      {"CRC-32 of a NUL", crc32, 0, std::string(1, '\0'), 0xD202EF8Du},
      {"Adler-32 of nothing", adler32, 1, "", 1},
      {"Adler-32 of a word", adler32, 1, "Wikipedia", 0x11E60398u},
      {"Adler-32 check value", adler32, 1, "123456789", 0x091E01DEu},
      {"Adler-32 continued", adler32, Sum(adler32, 1, "1234"), "56789", 0x091E01DEu},
      {"Adler-32 over 100,000 bytes of 0xFF", adler32, 1, std::string(100000, '\xFF'), 0x149A302Cu},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.expected, Sum(row.sum, row.start, row.bytes)) << row.what;
  }
  // Without data, each gives its starting value.
  EXPECT_EQ(0u, crc32(0, Z_NULL, 0));
  EXPECT_EQ(1u, adler32(0, Z_NULL, 0));
}

}  // namespace
