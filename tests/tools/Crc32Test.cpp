#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

uLong Crc(uLong crc, const std::string& bytes) {
  return crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// The tool's own CRC-32 against the published check values of the zip
// polynomial; the archive tests cannot catch a wrong one, since their
// archives are made with the same function.
TEST(Crc32Test, KnownValuesAndContinuation) {
  EXPECT_EQ(0u, crc32(0, Z_NULL, 0));
  EXPECT_EQ(0u, Crc(0, ""));
  EXPECT_EQ(0xCBF43926u, Crc(0, "123456789"));
  EXPECT_EQ(0x414FA339u, Crc(0, "The quick brown fox jumps over the lazy dog"));
  EXPECT_EQ(0xCBF43926u, Crc(Crc(0, "1234"), "56789"));
  EXPECT_EQ(0xD202EF8Du, Crc(0, std::string(1, '\0')));
}

}  // namespace
