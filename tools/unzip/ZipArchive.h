// Reading zip archives for the unzip tool: the central directory, stored and
// deflated entries with their CRC checked, and the rules that keep every
// extracted entry inside the target directory. No platform calls here: the
// tool's main does the file work, and the tests run natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Unzip {

struct Entry {
  std::string name;  // as stored, '/' separated
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localHeaderOffset = 0;
  bool IsDirectory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

// Lists the entries of an archive held in memory. False, with error set,
// when the bytes are not a zip archive this tool can read.
bool ReadDirectory(const std::string& archive, std::vector<Entry>& entries, std::string& error);

// The entry's data, inflated and checked against its CRC. False, with error
// set, for unsupported methods, encryption, damaged data or a CRC mismatch.
bool ReadData(const std::string& archive, const Entry& entry, std::string& data, std::string& error);

// The entry's name as a relative path below the target directory, with
// native separators ('\' on Windows). False for names that would land outside
// it: absolute paths, drive letters or any ':', ".." components, empty names.
bool SafeRelativePath(const std::string& name, char separator, std::string& relative);

// Info-ZIP style wildcard match: '*' any run of characters ('/' included),
// '?' one character; everything else compares exactly.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace Unzip
