// The tool's own checksums, which stand in for zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// One of zlib's checksum functions over the bytes of a string.
uLong Sum(uLong (*sum)(uLong, const Bytef*, uInt), uLong start, const std::string& bytes) {
  return sum(start, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// The tool's own CRC-32 against the published check values of the zip
// polynomial; the archive tests cannot catch a wrong one, since their
// archives are made with the same function.
TEST(ChecksumsTest, Crc32KnownValuesAndContinuation) {
  EXPECT_EQ(0u, crc32(0, Z_NULL, 0));
  EXPECT_EQ(0u, Sum(crc32, 0, ""));
  EXPECT_EQ(0xCBF43926u, Sum(crc32, 0, "123456789"));
  EXPECT_EQ(0x414FA339u, Sum(crc32, 0, "The quick brown fox jumps over the lazy dog"));
  EXPECT_EQ(0xCBF43926u, Sum(crc32, Sum(crc32, 0, "1234"), "56789"));
  EXPECT_EQ(0xD202EF8Du, Sum(crc32, 0, std::string(1, '\0')));
}

// The tool's own Adler-32 against values zlib gives: the start, a
// continuation, and a run long enough to need the sums reduced on the way.
TEST(ChecksumsTest, Adler32KnownValuesAndContinuation) {
  EXPECT_EQ(1u, adler32(0, Z_NULL, 0));
  EXPECT_EQ(1u, Sum(adler32, 1, ""));
  EXPECT_EQ(0x11E60398u, Sum(adler32, 1, "Wikipedia"));
  EXPECT_EQ(0x091E01DEu, Sum(adler32, 1, "123456789"));
  EXPECT_EQ(0x091E01DEu, Sum(adler32, Sum(adler32, 1, "1234"), "56789"));
  EXPECT_EQ(0x149A302Cu, Sum(adler32, 1, std::string(100000, '\xFF')));
}

}  // namespace
