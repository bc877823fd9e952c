// The checksums zlib's inflater refers to, for the unzip tool, in place of
// zlib's own.
//
// CRC-32 (the zip and gzip polynomial). zlib's version carries about 11 KB of precomputed tables for
// its speed; this one builds its single 1 KB table in memory on first use
// and checks the 3 MB of a large archive in a few milliseconds, which keeps
// the tool within its size budget. It has zlib's name and contract, so the
// inflater (which refers to it for gzip streams) and the tool share it.
#include <zlib.h>

#include <cstdint>

namespace {

uint32_t table[256];

void BuildTable() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
}

}  // namespace

// As zlib's: crc32(0, Z_NULL, 0) is the starting value, and a running CRC
// continues over the next block.
extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
  if (buf == Z_NULL) return 0;
  if (table[1] == 0) BuildTable();
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
  while (len-- > 0) c = table[(c ^ *buf++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Adler-32. The inflater refers to it for zlib-wrapped streams, which a zip
// archive never holds (its data is raw deflate); zlib's version is unrolled
// for speed and would cost the tool almost 2 KB for a sum it never takes.
// This one has zlib's name and contract, so it is still right if one day it
// is taken.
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
