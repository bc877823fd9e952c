// What the next restart would undo of this run's work: the operations the
// machine keeps for its next start (PendingOperations.h) whose source is
// something this run places or removes for good. An uninstall with files in
// use schedules their removal; an install before that restart places them
// again, and the restart would take them away under an entry that says the
// product is installed. So each step cancels, before it places anything,
// the pending operations on what it is about to place; every other
// operation, another program's or one this run scheduled, stays as it was,
// in its place in the list.
//
// Both lists the Session Manager keeps are looked at, the values
// "PendingFileRenameOperations" and "PendingFileRenameOperations2", which
// Windows performs at its start (Wine performs the first only). Each is read whole, rebuilt and
// written back in one call (or deleted when nothing is left in it), so a
// failure leaves it as it was.
#pragma once

#include <cstddef>

#include "installer/product/LogStream.h"
#include "library/filesystem/CFSPath.h"

// Something a step is about to place.
struct PendingTarget {
  Vantu::CFSPath path;
  // What lies below path is meant too (a package folder of ours with
  // everything in it), not only path itself.
  bool withContents = false;
  // Set by CancelPendingOperations: an operation on path itself (not only
  // on what is below it) was cancelled.
  bool cancelledItself = false;
};

enum class PendingCheck {
  // Nothing pending touched the targets, or what did was cancelled.
  kClear,
  // A list could not be read as a well-formed list (or not at all): it is
  // left alone, and what it holds may still undo the step's work at the
  // restart.
  kUnchecked,
  // An operation on a target is pending and could not be cancelled (the
  // list could not be written): the restart undoes what the step places.
  kNotCancelled,
};

// Cancels every pending operation whose source names one of targets (or,
// for a target withContents, lies below it), with or without the "\??\"
// prefix, without regard to case, by its long or its short name; the
// operation's destination goes with it. The log names each cancelled
// operation ("cancelled at restart: ..."), and says when a list could not be
// checked or written. A list that holds nothing of the targets is not
// written at all.
PendingCheck CancelPendingOperations(PendingTarget* targets, size_t count, CLogStream& log);
template <size_t N>
PendingCheck CancelPendingOperations(PendingTarget (&targets)[N], CLogStream& log) {
  return CancelPendingOperations(targets, N, log);
}

// The two lists' names, values of Product::kSessionManagerKey.
inline constexpr const char* kPendingListValues[] = {"PendingFileRenameOperations", "PendingFileRenameOperations2"};
