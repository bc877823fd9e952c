// The running program's own file, held for the run. It becomes the
// uninstaller that the entry later runs with administrator rights, so the
// copy placed under Program Files must be the very file this process was
// started from, not whatever has its name by then: a running program's
// file can be renamed away and another put in its place (the delivery
// folder is the person's).
#pragma once

#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"
#include "platform/ScopedHandles.h"

class CRunningFile {
 public:
  // Opens the program's own file, by the name the system started it under,
  // for reading and sharing reading only: from then on no one can write,
  // rename or delete it. Then checks that it is the file the running image
  // is mapped from: its identity (volume serial and file index) against
  // that of the file the mapping names now (K32GetMappedFileNameW, looked up
  // at run time). Not held when either cannot be done.
  CRunningFile();
  CRunningFile(const CRunningFile&) = delete;
  CRunningFile& operator=(const CRunningFile&) = delete;

  bool IsHeld() const { return file_.IsValid(); }
  // Writes the held bytes onto destination (replacing a file there): Ok;
  // E_NotOpen when nothing is held; else the failure, and a destination
  // written in part is deleted.
  Vantu::RStatus CopyTo(const Vantu::CFSPath& destination) const;

 private:
  Vantu::Platform::ScopedHandle file_;
};
