// The folders on the way to a file that is used by its name while it lies
// where the person can change things (the delivery folder, typically in
// Downloads). Holding the file keeps its bytes, but not its name: a folder
// on the way renamed aside and another of its name put in its place would
// give the name to a file someone else chose, between its check and its use.
#pragma once

#include <cstdint>
#include <memory>

#include "library/filesystem/CFSPath.h"
#include "platform/ScopedHandles.h"

class CHeldWay {
 public:
  // Opens every folder on the way to the file at path (a full path; a drive
  // or a share's root excepted, which no one can rename), from the root
  // down, for listing, sharing reading and writing but not deletion: while
  // they are held, none of them can be renamed or deleted. False, with
  // nothing held, when any of them cannot be opened so (someone holds it
  // for deletion, or it is not there). What an earlier call held is let go
  // first.
  bool Hold(const Vantu::CFSPath& path);
  void Release();
  int32_t GetHeldCount() const { return count_; }

 private:
  std::unique_ptr<Vantu::Platform::ScopedHandle[]> folders_;
  int32_t count_ = 0;
};
