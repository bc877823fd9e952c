// Removing what the product placed, now or at the next restart. A file in
// use (a browser holds the archive, a running VM a class file) cannot go
// while the run lasts: it is scheduled for removal when Windows next starts,
// a folder after everything in it, and the log names each scheduled path.
// What was scheduled is remembered for the run, so that the uninstall can
// tell what is left from what only waits for the restart.
#pragma once

#include "installer/product/LogStream.h"
#include "library/core/CString.h"
#include "library/filesystem/CFSPath.h"

class CRemoval {
 public:
  enum class Outcome {
    kGone,       // removed now, or there was nothing to remove
    kScheduled,  // removed, or left to be removed, when Windows restarts
    kLeft,       // still there and not scheduled
  };

  // The log receives "scheduled for removal at restart: <path>" for each
  // scheduled path; without a log nothing is written.
  explicit CRemoval(CLogStream* log) : log_(log) {}
  void SetLog(CLogStream* log) { log_ = log; }

  // Removes the file at path (read-only too, it is ours). A file that
  // cannot go now is scheduled, once however often it is asked for. A
  // folder at path is never touched: kLeft.
  Outcome RemoveFile(const Vantu::CFSPath& path);
  // Removes the folder at path with everything in it; read-only entries go
  // too, and a link inside goes as a link, never entered. What cannot go now
  // is scheduled, each folder after its contents; a link that cannot go is
  // left (what it points at is not ours), and so is the folder around it.
  // A path that is itself a link: only the link.
  Outcome RemoveTree(const Vantu::CFSPath& path);
  // Schedules the folder at path as it is: at restart it goes when it is
  // empty by then (what was scheduled before it has gone), and stays, with
  // whatever else is in it, otherwise.
  bool ScheduleFolder(const Vantu::CFSPath& path) { return Schedule(path); }
  // Whether path (as spelt when it was scheduled) waits for the restart.
  bool IsScheduled(const Vantu::CFSPath& path) const;
  bool AnyScheduled() const { return !scheduled_.IsEmpty(); }

 private:
  bool Schedule(const Vantu::CFSPath& path);
  Outcome Sweep(const Vantu::CFSPath& folder);

  CLogStream* log_;
  // Native paths, each followed by "|" (no path holds one).
  Vantu::CString scheduled_;
};
