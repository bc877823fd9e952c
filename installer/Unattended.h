// What a run needs to go unattended: whether anyone can see its boxes, one
// run at a time on the machine, the usage text, and a copy of the log where
// the caller asked for it.
#pragma once

#include "library/core/CString.h"
#include "library/filesystem/CFSPath.h"
#include "platform/ScopedHandles.h"

// Whether the process's window station is shown on a screen. A service or a
// program run as SYSTEM (as deployment tools start installers) has a window
// station no one sees: a message box there waits for ever. When the
// question cannot be answered the station counts as visible.
bool WindowStationIsVisible();

// Holds the machine-wide mark that a run of the program (install or
// uninstall, by whichever user) is going on, for as long as it lives. Only
// a run with administrator rights can make the mark or open it; an object of
// its name that such a run cannot open, or that someone without those
// rights made, is not a run in progress: the run goes on unguarded
// (kUnknown) rather than wait on it.
class CRunGuard {
 public:
  enum class State {
    kHeld,     // this run holds the mark
    kBusy,     // another run holds it
    kUnknown,  // the mark cannot be made; the run goes on unguarded
  };
  CRunGuard();
  ~CRunGuard();
  CRunGuard(const CRunGuard&) = delete;
  CRunGuard& operator=(const CRunGuard&) = delete;
  State GetState() const { return state; }

 private:
  Vantu::Platform::ScopedHandle mutex;
  State state;
};

// The help text: the switches and the exit codes.
Vantu::CString UsageText();

// Copies the closed log file to destination: onto that file (replacing it),
// or into it as the log's own name when it is a folder. Returns 0, or the
// Win32 error of the failed copy (nothing is created then).
unsigned long CopyLogTo(const Vantu::CFSPath& log, const wchar_t* destination);
