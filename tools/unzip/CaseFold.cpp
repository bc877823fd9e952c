#include "tools/unzip/CaseFold.h"

#include <cstdint>
#include <vector>

#include "tools/unzip/EntryName.h"

namespace Unzip {

namespace {

struct CaseRun {
  uint16_t first;
  uint16_t offset;  // added modulo 2^16
  uint8_t count;
  uint8_t step;
};

constexpr CaseRun kRuns[] = {
#include "tools/unzip/CaseTable.inc"
};

}  // namespace

char16_t UpperCaseUnit(char16_t unit) {
  // The runs are in ascending order of their first unit: the last one that
  // starts at or before unit is the only one that can hold it.
  size_t low = 0;
  size_t high = sizeof kRuns / sizeof kRuns[0];
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (kRuns[middle].first <= unit) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return unit;
  const CaseRun& run = kRuns[low - 1];
  const unsigned distance = static_cast<unsigned>(unit - run.first);
  if (distance % run.step != 0 || distance / run.step >= run.count) return unit;
  return static_cast<char16_t>(static_cast<uint16_t>(unit + run.offset));
}

std::u16string FoldedName(const std::string& utf8) {
  std::u16string folded;
  std::vector<char16_t> units(utf8.size() + 1);
  if (ToUtf16(utf8, units.data(), units.size())) {
    for (const char16_t* unit = units.data(); *unit != 0; ++unit) folded += UpperCaseUnit(*unit);
  } else {
    for (const char byte : utf8) folded += static_cast<char16_t>(static_cast<unsigned char>(byte));
  }
  return folded;
}

}  // namespace Unzip
