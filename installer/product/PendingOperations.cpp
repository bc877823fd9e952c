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

// Reads the pair at units[at] (units[at] is no null) and moves at past it.
bool PairAt(const char16_t* units, size_t count, size_t& at, PendingOperation& operation) {
  if (!StringAt(units, count, at, operation.source)) return false;
  const size_t next = at + operation.source.size() + 1;
  if (!StringAt(units, count, next, operation.destination)) return false;
  at = next + operation.destination.size() + 1;
  return true;
}

}  // namespace

bool IsPendingList(const char16_t* units, size_t count) {
  size_t at = 0;
  PendingOperation operation;
  while (at < count && units[at] != 0) {
    if (!PairAt(units, count, at, operation)) return false;
  }
  for (; at < count; ++at) {
    if (units[at] != 0) return false;
  }
  return true;
}

bool NextPendingOperation(const char16_t* units, size_t count, size_t& at, PendingOperation& operation) {
  return at < count && units[at] != 0 && PairAt(units, count, at, operation);
}

std::u16string_view PendingPath(std::u16string_view stored) {
  constexpr std::u16string_view kPrefix = u"\\??\\";
  if (stored.substr(0, kPrefix.size()) == kPrefix) stored.remove_prefix(kPrefix.size());
  return stored;
}
