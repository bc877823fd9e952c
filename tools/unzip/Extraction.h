// What unzip.exe checks before it writes the first file, in this order, and
// what it then writes. Nothing is written unless checks 1 to 5 pass:
//   1. the archive's directory reads whole (ReadDirectory: structure, names
//      as the archive means them, no zip64 or split archive);
//   2. each entry to be written (selected by the members named, less the
//      patterns excluded) stays inside the target folder (SafeRelativePath),
//      and Windows can hold its name: no device name, no forbidden
//      character, no path longer than MAX_PATH (a folder's: 247
//      characters), no nesting deeper than kMaxDepth folders;
//   3. no entry is a file where another needs a folder, or the reverse,
//      names compared as Windows compares them (FindClash);
//   4. some entry matches the members named, when any are;
//   5. the entries to be written add up to at most kMaxTotalSize, and no
//      two entries of the archive share bytes (CheckSizesAndOverlaps);
//   6. then every entry to be written is inflated, checked against its size
//      and CRC-32 (ReadData) and written into a staging folder of the tool's
//      own inside the target, one at a time; the first that fails takes the
//      staging folder back, and the target is as it was. Only when every
//      entry is staged are they moved into place (Main.cpp).
// Platform-free: the tool's main does the file work, and the tests run
// natively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/unzip/Fault.h"
#include "tools/unzip/ZipArchive.h"

namespace Unzip {

// The longest path of a file (MAX_PATH less its terminator), and of a
// folder, which Windows keeps 12 shorter so that an 8.3 name still fits.
inline constexpr size_t kMaxPath = 259;
inline constexpr size_t kMaxFolderPath = 247;

// Which entries are written: those matching a member (all when none is
// named), less those matching an excluded pattern (MatchesPattern).
struct Selection {
  std::vector<std::string> members;
  std::vector<std::string> excluded;
};

// What passed the checks: the entries to write, in the archive's order,
// each with its path relative to the target (native separators).
struct Extraction {
  struct Item {
    Entry entry;
    std::string relative;
  };
  std::vector<Item> items;
};

// Runs checks 1 to 5 on archive (its bytes; archiveName as messages name
// it) for the target folder directory (a full path, native separators,
// without a trailing one). True with extraction filled; false with fault
// set and extraction unspecified.
bool CheckExtraction(std::string_view archive, const std::string& archiveName, const Selection& selection,
                     const std::string& directory, char separator, Extraction& extraction, Fault& fault);

}  // namespace Unzip
