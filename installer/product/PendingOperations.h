// The file operations Windows performs when it next starts: the Session
// Manager's "PendingFileRenameOperations" value (REG_MULTI_SZ), which every
// program on the machine shares. It holds pairs of a source and a
// destination, each string ended by a null: an empty destination deletes
// the source, one beginning with "!" replaces what is there. One more null
// ends the list (some writers leave it out). An install cancels the pairs
// that would remove what it has just placed, and keeps every other pair
// exactly as it was. Platform-free: names are compared by the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct PendingOperation {
  std::u16string_view source;       // as stored, "\??\" prefix included
  std::u16string_view destination;  // empty: the source is deleted
};

// Splits the value's units (count UTF-16 units, as the registry gives
// them) into operations that view units. False, with operations left
// empty, when units are not a well-formed list: a string not ended by a
// null, a source without its destination, or anything but nulls after the
// list's end (an empty source).
bool ReadPendingOperations(const char16_t* units, size_t count, std::vector<PendingOperation>& operations);

// The value's units for operations: each pair as it was read, then the
// list's closing null. Empty when there are no operations (the value is
// then deleted rather than written).
std::u16string WritePendingOperations(const std::vector<PendingOperation>& operations);

// A path as a program names it: source without the "\??\" prefix that
// MoveFileEx gives the names it stores.
std::u16string_view PendingPath(std::u16string_view stored);
