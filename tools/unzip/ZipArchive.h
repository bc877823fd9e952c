// Reading zip archives for the unzip tool: the central directory, stored and
// deflated entries with their CRC checked, and the rules that keep every
// extracted entry inside the target directory. No platform calls here: the
// tool's main does the file work, and the tests run natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/unzip/Fault.h"

namespace Unzip {

struct Entry {
  std::string name;  // in UTF-8 (see EntryName.h), '/' separated
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localHeaderOffset = 0;
  bool IsDirectory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

// Lists the entries of an archive held in memory. False, with fault set,
// when the bytes are not a zip archive this tool can read.
bool ReadDirectory(std::string_view archive, std::vector<Entry>& entries, Fault& fault);

// The entry's data, inflated and checked against its CRC. False, with fault
// set, for unsupported methods, encryption, damaged data or a CRC mismatch.
bool ReadData(std::string_view archive, const Entry& entry, std::string& data, Fault& fault);

// The entry's name as a relative path below the target directory, with
// native separators ('\\' on Windows); "." components name nothing
// ("./a.txt" and "a/./b.txt" are "a.txt" and "a\\b.txt"), and a name made of
// them alone ("./") names the target itself: relative is empty. False for
// names that would land outside it: absolute paths, drive letters or any
// ':', ".." components, empty names.
bool SafeRelativePath(const std::string& name, char separator, std::string& relative);

// True when a component of relative (a SafeRelativePath result) is a name
// Windows keeps for a device or cannot hold: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, CLOCK$, COM1..COM9 and LPT1..LPT9, and COM or LPT with a
// superscript digit (in any case, alone or before an extension: "nul.txt"),
// or a name that ends in a dot or a blank.
bool HasReservedName(const std::string& relative, char separator);

// True when relative holds a character Windows forbids in a name:
// < > : " | ? * or a control character.
bool HasForbiddenCharacter(const std::string& relative);

// How many names deep relative goes ("a\b\c" is 3: a file under two
// folders, or a folder under two).
size_t Depth(const std::string& relative, char separator);
// The most folders an entry may lie in (a file under 64 folders, a folder
// that is the 64th).
inline constexpr size_t kMaxDepth = 64;

// True, with clash set to the path of one entry of the clash (as it is
// spelt), when an entry needs a folder where another entry is a file, or is
// a file where another needs a folder (paths: each entry's relative path
// and whether it is a folder; names compared as Windows compares them,
// without regard to case, CaseFold.h).
bool FindClash(const std::vector<std::pair<std::string, bool>>& paths, char separator, std::string& clash);

// The bytes an entry's local header and data take in the archive:
// [begin, end). False, with fault set, when the local header is not there.
bool DataRange(std::string_view archive, const Entry& entry, uint64_t& begin, uint64_t& end, Fault& fault);

// The largest sum of entry sizes the tool writes for one archive.
inline constexpr uint64_t kMaxTotalSize = 256ull << 20;

// One of the checks before anything is written (Extraction.h): the sizes of
// the given entries add up to at most kMaxTotalSize, and no two entries of
// the archive share bytes (a trick that makes a small archive unpack to a
// huge one). False, with fault set, otherwise.
bool CheckSizesAndOverlaps(std::string_view archive, const std::vector<Entry>& entries,
                           const std::vector<Entry>& written, Fault& fault);

// Info-ZIP style wildcard match: '*' any run of characters ('/' included),
// '?' one character (of the UTF-8 name); everything else compares exactly.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace Unzip
