// Adler-32 for the unzip tool, in place of zlib's own. The inflater refers
// to it for zlib-wrapped streams, which a zip archive never holds (its data
// is raw deflate); zlib's version is unrolled for speed and would cost the
// tool almost 2 KB for a sum it never takes. This one has zlib's name and
// contract, so it is still right if one day it is taken.
#include <zlib.h>

#include <cstdint>

extern "C" uLong ZEXPORT adler32(uLong adler, const Bytef* buf, uInt len) {
  if (buf == Z_NULL) return 1;
  constexpr uint32_t kBase = 65521;
  uint32_t a = static_cast<uint32_t>(adler) & 0xFFFF;
  uint32_t b = static_cast<uint32_t>(adler) >> 16;
  while (len > 0) {
    // At most 5552 bytes before the sums could pass 32 bits.
    uInt block = len < 5552 ? len : 5552;
    len -= block;
    while (block-- > 0) {
      a += *buf++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return b << 16 | a;
}
