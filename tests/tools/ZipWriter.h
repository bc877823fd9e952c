// Small zip archives for the unzip tool's tests, hostile ones included.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

// Writes an archive entry by entry: stored or deflated, names as given.
class ZipWriter {
 public:
  // The local header and data go straight into bytes_. The matching central header, carrying the
  // local header's offset, accumulates in central_ so that Finish can put the directory after all
  // the data. Names and data are written unchecked, which is how the tests build hostile names.
  void Add(const std::string& name, const std::string& data, bool compress) {
    std::string stored = data;
    if (compress) {
      z_stream stream{};
      // Negative window bits give raw deflate with no zlib header or trailer, as zip method 8
      // stores it.
      deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      // deflateBound gives room enough for one Z_FINISH call to finish, so total_out is then the
      // whole compressed length.
      stored.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      stream.avail_in = static_cast<uInt>(data.size());
      stream.next_out = reinterpret_cast<Bytef*>(stored.data());
      stream.avail_out = static_cast<uInt>(stored.size());
      deflate(&stream, Z_FINISH);
      stored.resize(stream.total_out);
      deflateEnd(&stream);
    }
    // The CRC is taken over the uncompressed data.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // The offset is taken before anything is written, so it is where this local header starts.
    const uint32_t offset = static_cast<uint32_t>(bytes_.size());
    const uint16_t method = compress ? 8 : 0;
    Put32(bytes_, 0x04034b50);
    Put16(bytes_, 20); Put16(bytes_, 0); Put16(bytes_, method); Put16(bytes_, 0); Put16(bytes_, 0);
    Put32(bytes_, crc); Put32(bytes_, static_cast<uint32_t>(stored.size())); Put32(bytes_, static_cast<uint32_t>(data.size()));
    Put16(bytes_, static_cast<uint16_t>(name.size())); Put16(bytes_, 0);
    bytes_ += name;
    bytes_ += stored;
    Put32(central_, 0x02014b50);
    Put16(central_, 20); Put16(central_, 20); Put16(central_, 0); Put16(central_, method); Put16(central_, 0); Put16(central_, 0);
    Put32(central_, crc); Put32(central_, static_cast<uint32_t>(stored.size())); Put32(central_, static_cast<uint32_t>(data.size()));
    Put16(central_, static_cast<uint16_t>(name.size())); Put16(central_, 0); Put16(central_, 0); Put16(central_, 0); Put16(central_, 0);
    Put32(central_, 0); Put32(central_, offset);
    central_ += name;
    ++count_;
  }
  // Finish is const and can be called again. The end record is 22 bytes: signature, two disk
  // numbers of 0, the count for this disk and the total, the directory's size, its offset, and a
  // comment length of 0. Offsets count from the archive's start, so bytes put in front leave them
  // as written.
  std::string Finish() const {
    std::string out = bytes_ + central_;
    Put32(out, 0x06054b50);
    Put16(out, 0); Put16(out, 0); Put16(out, count_); Put16(out, count_);
    Put32(out, static_cast<uint32_t>(central_.size())); Put32(out, static_cast<uint32_t>(bytes_.size()));
    Put16(out, 0);
    return out;
  }

 private:
  // Both helpers write little-endian, low byte first. Put32 is two Put16 calls.
  static void Put16(std::string& out, uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); }
  static void Put32(std::string& out, uint32_t v) { Put16(out, static_cast<uint16_t>(v)); Put16(out, static_cast<uint16_t>(v >> 16)); }
  std::string bytes_;
  std::string central_;
  // The count is 16 bits, the width of both count fields in the end record.
  uint16_t count_ = 0;
};
