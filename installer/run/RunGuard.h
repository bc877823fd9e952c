// One run at a time: the machine-wide mark of a run in progress.
#pragma once

#include "platform/ScopedHandles.h"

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
