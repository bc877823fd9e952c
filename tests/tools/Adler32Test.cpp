#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

uLong Adler(uLong adler, const std::string& bytes) {
  return adler32(adler, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// The tool's own Adler-32 against values zlib gives: the start, a
// continuation, and a run long enough to need the sums reduced on the way.
TEST(Adler32Test, KnownValuesAndContinuation) {
  EXPECT_EQ(1u, adler32(0, Z_NULL, 0));
  EXPECT_EQ(1u, Adler(1, ""));
  EXPECT_EQ(0x11E60398u, Adler(1, "Wikipedia"));
  EXPECT_EQ(0x091E01DEu, Adler(1, "123456789"));
  EXPECT_EQ(0x091E01DEu, Adler(Adler(1, "1234"), "56789"));
  EXPECT_EQ(0x149A302Cu, Adler(1, std::string(100000, '\xFF')));
}

}  // namespace
