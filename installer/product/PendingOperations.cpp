#include "installer/product/PendingOperations.h"

namespace {

// The string starting at units[at], ended by a null before count; false
// when no null ends it.
bool StringAt(const char16_t* units, size_t count, size_t at, std::u16string_view& string) {
  for (size_t end = at; end < count; ++end) {
    if (units[end] == 0) {
      string = std::u16string_view(units + at, end - at);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ReadPendingOperations(const char16_t* units, size_t count, std::vector<PendingOperation>& operations) {
  operations.clear();
  std::vector<PendingOperation> read;
  size_t at = 0;
  while (at < count && units[at] != 0) {
    PendingOperation operation;
    if (!StringAt(units, count, at, operation.source)) return false;
    at += operation.source.size() + 1;
    if (!StringAt(units, count, at, operation.destination)) return false;
    at += operation.destination.size() + 1;
    read.push_back(operation);
  }
  for (; at < count; ++at) {
    if (units[at] != 0) return false;
  }
  operations = std::move(read);
  return true;
}

std::u16string WritePendingOperations(const std::vector<PendingOperation>& operations) {
  std::u16string units;
  if (operations.empty()) return units;
  for (const PendingOperation& operation : operations) {
    units.append(operation.source);
    units.push_back(0);
    units.append(operation.destination);
    units.push_back(0);
  }
  units.push_back(0);
  return units;
}

std::u16string_view PendingPath(std::u16string_view stored) {
  constexpr std::u16string_view kPrefix = u"\\??\\";
  if (stored.substr(0, kPrefix.size()) == kPrefix) stored.remove_prefix(kPrefix.size());
  return stored;
}
