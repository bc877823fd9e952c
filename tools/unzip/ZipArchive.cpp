#include "tools/unzip/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tools/unzip/CaseFold.h"
#include "tools/unzip/EntryName.h"

namespace Unzip {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// Entries larger than this are refused rather than inflated into memory.
constexpr uint32_t kMaxEntrySize = 256u << 20;

uint16_t U16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t U32(std::string_view bytes, size_t at) { return U16(bytes, at) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16; }

bool Fits(std::string_view bytes, size_t at, size_t count) { return at <= bytes.size() && count <= bytes.size() - at; }

}  // namespace

bool ReadDirectory(std::string_view archive, std::vector<Entry>& entries, Fault& fault) {
  entries.clear();
  if (archive.size() < kEndRecordSize) {
    fault = {kNoArchive, "not a zip archive (too short)"};
    return false;
  }
  // The end record sits at the end, followed by a comment of at most 64 KiB.
  size_t end = archive.size() - kEndRecordSize;
  const size_t lowest = archive.size() > kEndRecordSize + 0xFFFF ? archive.size() - kEndRecordSize - 0xFFFF : 0;
  while (U32(archive, end) != kEndSignature) {
    if (end == lowest) {
      fault = {kNoArchive, "not a zip archive (no end of central directory)"};
      return false;
    }
    --end;
  }
  const uint16_t count = U16(archive, end + 10);
  const uint32_t directorySize = U32(archive, end + 12);
  uint32_t directoryOffset = U32(archive, end + 16);
  if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF) {
    fault = {kUnsupported, "zip64 archives are not supported"};
    return false;
  }
  if (U16(archive, end + 4) != 0 || U16(archive, end + 6) != 0 || U16(archive, end + 8) != count) {
    fault = {kUnsupported, "split archives are not supported"};
    return false;
  }
  // Data in front of the archive (a self-extracting stub, a launcher script)
  // whose offsets were left as they were: the directory ends where the end
  // record begins, and the difference is the shift of every offset. Info-ZIP
  // and Python's zipfile both read such an archive this way (Info-ZIP with a
  // warning status); so does this tool, silently, since its data is whole.
  if (directorySize > end) {
    fault = {kDamaged, "damaged archive (central directory outside the file)"};
    return false;
  }
  const size_t shift = end - directorySize >= directoryOffset ? end - directorySize - directoryOffset : 0;
  directoryOffset += static_cast<uint32_t>(shift);
  if (!Fits(archive, directoryOffset, directorySize)) {
    fault = {kDamaged, "damaged archive (central directory outside the file)"};
    return false;
  }

  // The directory's own offset and size say where it ends; every entry it
  // holds is read, and the end record's count must agree with them.
  size_t at = directoryOffset;
  const size_t directoryEnd = size_t{directoryOffset} + directorySize;
  while (at < directoryEnd) {
    if (directoryEnd - at < kCentralHeaderSize || U32(archive, at) != kCentralSignature) {
      fault = {kDamaged, "damaged archive (bad central directory entry)"};
      return false;
    }
    Entry entry;
    entry.flags = U16(archive, at + 8);
    entry.method = U16(archive, at + 10);
    entry.crc = U32(archive, at + 16);
    entry.compressedSize = U32(archive, at + 20);
    entry.size = U32(archive, at + 24);
    const uint16_t nameLength = U16(archive, at + 28);
    const uint16_t extraLength = U16(archive, at + 30);
    const uint16_t commentLength = U16(archive, at + 32);
    entry.localHeaderOffset = U32(archive, at + 42);
    if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localHeaderOffset == 0xFFFFFFFF) {
      fault = {kUnsupported, "zip64 entries are not supported"};
      return false;
    }
    entry.localHeaderOffset += static_cast<uint32_t>(shift);
    if (directoryEnd - at - kCentralHeaderSize < size_t{nameLength} + extraLength + commentLength) {
      fault = {kDamaged, "damaged archive (an entry runs past the end of the central directory)"};
      return false;
    }
    const std::string stored(archive, at + kCentralHeaderSize, nameLength);
    if (stored.find('\0') != std::string::npos) {
      fault = {kDamaged, "damaged archive (NUL in an entry name)"};
      return false;
    }
    const std::string extra(archive, at + kCentralHeaderSize + nameLength, extraLength);
    const auto madeOn = static_cast<uint8_t>(archive[at + 5]);
    if (!DecodeName(stored, entry.flags, extra, madeOn, entry.name, fault)) return false;
    entries.push_back(std::move(entry));
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  if (entries.size() != count) {
    fault = {kDamaged, "damaged archive (the end record counts " + std::to_string(count) + " entries, the central " +
                           "directory holds " + std::to_string(entries.size()) + ")"};
    return false;
  }
  return true;
}

bool DataRange(std::string_view archive, const Entry& entry, uint64_t& begin, uint64_t& end, Fault& fault) {
  const size_t header = entry.localHeaderOffset;
  if (!Fits(archive, header, kLocalHeaderSize) || U32(archive, header) != kLocalSignature) {
    fault = {kDamaged, "damaged archive (bad local header)"};
    return false;
  }
  begin = header;
  end = uint64_t{header} + kLocalHeaderSize + U16(archive, header + 26) + U16(archive, header + 28) +
        entry.compressedSize;
  return true;
}

bool CheckSizesAndOverlaps(std::string_view archive, const std::vector<Entry>& entries,
                           const std::vector<Entry>& written, Fault& fault) {
  uint64_t total = 0;
  for (const Entry& entry : written) total += entry.size;
  if (total > kMaxTotalSize) {
    // In MB, so that no 64-bit division is linked in for one message.
    fault = {kRefused, "the entries would write " + std::to_string(static_cast<uint32_t>(total >> 20)) +
                           " MB, more than the " + std::to_string(static_cast<uint32_t>(kMaxTotalSize >> 20)) +
                           " MB allowed"};
    return false;
  }
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (const Entry& entry : entries) {
    uint64_t begin = 0;
    uint64_t end = 0;
    if (!DataRange(archive, entry, begin, end, fault)) return false;
    ranges.emplace_back(begin, end);
  }
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) {
      fault = {kDamaged, "damaged archive (entries overlap)"};
      return false;
    }
  }
  return true;
}

bool HasReservedName(const std::string& relative, char separator) {
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find(separator, start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    if (!part.empty() && (part.back() == '.' || part.back() == ' ')) return true;
    // The device name is what comes before the first dot, blanks after it ignored.
    std::string stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$" ||
        stem == "CLOCK$") {
      return true;
    }
    // COM and LPT with a digit, or with a superscript one, two or three
    // (U+00B9, U+00B2, U+00B3: C2 B9, C2 B2, C2 B3 in UTF-8).
    const std::string digit = stem.size() > 3 ? stem.substr(3) : std::string();
    if ((stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
        ((digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
         digit == "\xC2\xB3")) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

bool HasForbiddenCharacter(const std::string& relative) {
  for (const char c : relative) {
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return true;
  }
  return false;
}

size_t Depth(const std::string& relative, char separator) {
  return static_cast<size_t>(std::count(relative.begin(), relative.end(), separator)) + 1;
}

bool FindClash(const std::vector<std::pair<std::string, bool>>& paths, char separator, std::string& clash) {
  // Windows compares names without regard to case, letter by letter (CaseFold.h):
  // "A" and "a" are one name, so are "É" and "é".
  struct Key {
    std::u16string name;
    bool folder;
    size_t index;
    bool operator<(const Key& other) const {
      return name != other.name ? name < other.name : folder < other.folder;
    }
  };
  std::vector<Key> sorted;
  sorted.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) sorted.push_back({FoldedName(paths[i].first), paths[i].second, i});
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Key& key = sorted[i];
    // The same name as a folder and as a file.
    bool found = i + 1 < sorted.size() && sorted[i + 1].name == key.name && sorted[i + 1].folder != key.folder;
    if (!key.folder) {
      // A file, and an entry below it: the first name that starts with
      // "<path>\" sorts first among them.
      const Key below{key.name + static_cast<char16_t>(separator), false, 0};
      const auto next = std::lower_bound(sorted.begin(), sorted.end(), below);
      found = found || (next != sorted.end() && next->name.compare(0, below.name.size(), below.name) == 0);
    }
    if (found) {
      clash = paths[key.index].first;
      return true;
    }
  }
  return false;
}

bool ReadData(std::string_view archive, const Entry& entry, std::string& data, Fault& fault) {
  data.clear();
  if (entry.flags & 0x1) {
    fault = {kUnsupported, "encrypted entries are not supported"};
    return false;
  }
  if (entry.size > kMaxEntrySize) {
    fault = {kDamaged, "entry too large"};
    return false;
  }
  const size_t header = entry.localHeaderOffset;
  if (!Fits(archive, header, kLocalHeaderSize) || U32(archive, header) != kLocalSignature) {
    fault = {kDamaged, "damaged archive (bad local header)"};
    return false;
  }
  const size_t start = header + kLocalHeaderSize + U16(archive, header + 26) + U16(archive, header + 28);
  if (!Fits(archive, start, entry.compressedSize)) {
    fault = {kDamaged, "damaged archive (data outside the file)"};
    return false;
  }

  if (entry.method == 0) {
    if (entry.compressedSize != entry.size) {
      fault = {kDamaged, "damaged archive (stored sizes differ)"};
      return false;
    }
    data.assign(archive, start, entry.size);
  } else if (entry.method == 8) {
    data.resize(entry.size);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      fault = {kDamaged, "cannot start inflating"};
      return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data() + start));
    stream.avail_in = entry.compressedSize;
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = entry.size;
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != entry.size) {
      fault = {kDamaged, "damaged archive (deflated data does not match its size)"};
      return false;
    }
  } else {
    fault = {kUnsupported, "compression method " + std::to_string(entry.method) + " is not supported"};
    return false;
  }

  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  if (crc != entry.crc) {
    fault = {kDamaged, "damaged archive (CRC mismatch)"};
    return false;
  }
  return true;
}

bool SafeRelativePath(const std::string& name, char separator, std::string& relative) {
  relative.clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += separator;
      relative += part;
    }
    start = end + 1;
  }
  // Only "." components ("./", "."): the target folder itself.
  return true;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // Iterative matching with one backtrack point for the last '*'.
  size_t n = 0;
  size_t p = 0;
  size_t starAt = std::string::npos;
  size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      // One character: a UTF-8 lead byte and its continuation bytes.
      while (++n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) {
      }
      ++p;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++n;
      ++p;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace Unzip
