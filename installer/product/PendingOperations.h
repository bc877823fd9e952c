// The file operations Windows performs when it next starts: the Session
// Manager's "PendingFileRenameOperations" value (REG_MULTI_SZ), which every
// program on the machine shares. It holds pairs of a source and a
// destination, each string ended by a null: an empty destination deletes
// the source, one beginning with "!" replaces what is there. One more null
// ends the list (some writers leave it out). An install cancels the pairs
// that would remove what it is about to place, and keeps every other pair
// exactly as it was. Platform-free: names are compared by the caller, and
// nothing here allocates.
#pragma once

#include <cstddef>
#include <string_view>

struct PendingOperation {
  std::u16string_view source;       // as stored, "\??\" prefix included
  std::u16string_view destination;  // empty: the source is deleted
};

// Whether units (count UTF-16 units, as the registry gives them) is a
// well-formed list: every string ended by a null, every source with its
// destination, and nothing but nulls after the list's end (an empty
// source).
bool IsPendingList(const char16_t* units, size_t count);

// The operation starting at units[at] of a well-formed list, at moved past
// it; false at the list's end.
bool NextPendingOperation(const char16_t* units, size_t count, size_t& at, PendingOperation& operation);

// Calls visit(operation) for each operation of units in order, each viewing
// units. False, with nothing visited, when units is not a well-formed list.
template <typename Visit>
bool ForEachPendingOperation(const char16_t* units, size_t count, Visit visit) {
  if (!IsPendingList(units, count)) return false;
  PendingOperation operation;
  for (size_t at = 0; NextPendingOperation(units, count, at, operation);) visit(operation);
  return true;
}

// Writes into out (room for count units) the operations of the well-formed
// list units for which keep(operation) is true, each exactly as stored and
// in its order, then the list's closing null. Returns the units written: 0
// when none is kept (the value is then deleted rather than written).
template <typename Keep>
size_t KeepPendingOperations(const char16_t* units, size_t count, char16_t* out, Keep keep) {
  size_t written = 0;
  PendingOperation operation;
  for (size_t at = 0, start = 0; NextPendingOperation(units, count, at, operation); start = at) {
    if (!keep(operation)) continue;
    for (size_t i = start; i < at; ++i) out[written++] = units[i];
  }
  if (written > 0) out[written++] = 0;
  return written;
}

// A path as a program names it: source without the "\??\" prefix that
// MoveFileEx gives the names it stores.
std::u16string_view PendingPath(std::u16string_view stored);
