// What stops unzip.exe: a fault found in the archive, its names or the disk,
// with the exit status it gives, decided where the fault is found.
// Platform-free.
#pragma once

#include <string>

namespace Unzip {

// The tool's exit statuses, as Info-ZIP documents its own.
enum Status : int {
  kDone = 0,
  kAtRestart = 1,       // done, but a file in use is replaced when Windows restarts (-R)
  kDamaged = 2,         // bad structure, CRC mismatch, entries that share bytes
  kRefused = 3,         // a name or size the tool will not write, or a file it cannot write
  kNoArchive = 9,       // missing, or no zip archive
  kBadCommandLine = 10,
  kNoMatch = 11,        // no entry matches the members named
  kDiskFull = 50,
  kUnsupported = 81,    // a method, encryption, zip64 or a split archive
};

// What stops the tool: the status it ends with, decided where the fault is
// found, and the message it writes.
struct Fault {
  Status status = kDamaged;
  std::string message;
};

}  // namespace Unzip
