// The files delivered with the program that it uses with administrator
// rights: unzip.exe, which it starts, and NovraApplet.jar, which the tool
// unpacks and the program copies. The delivery folder is the person's
// (Downloads): anything there may have been changed. The program carries
// the SHA-256 digests of the two it was built and delivered with, and uses
// a file only when it holds it (no one can write, rename or delete it
// meanwhile) and the held bytes have that digest. The tool and the copy then
// read the very bytes that were checked.
#pragma once

#include <cstdint>

#include "installer/product/HeldWay.h"
#include "library/filesystem/CFSPath.h"
#include "platform/ScopedHandles.h"

struct Sha256Digest {
  uint8_t bytes[32];
};

struct CompanionDigests {
  Sha256Digest tool;     // unzip.exe
  Sha256Digest archive;  // NovraApplet.jar
};

// The digests this program was built with: defined by the program's own
// build (computed after unzip.exe is signed, when a certificate is given);
// a test links its own.
const CompanionDigests& DeliveredDigests();

class CCompanion {
 public:
  enum class State {
    kNotChecked,
    kHeld,        // held, with the digest delivered
    kMissing,     // no file of that name
    kNotOurs,     // held bytes with another digest: not held
    kCannotHold,  // there, but not to be opened so, or read, or hashed
  };

  // Holds the folders on path's way (CHeldWay: none can be renamed, so the
  // name keeps leading to this file), opens path for reading with sharing
  // that allows reading only, computes the SHA-256 of what that handle
  // reads (the system's own hashing, CryptoAPI in ADVAPI32) and compares it
  // with expected. The file and its way are held only when they match; a
  // second call changes nothing.
  State Check(const Vantu::CFSPath& path, const Sha256Digest& expected);
  State GetState() const { return state_; }
  // Lets the file and its way go (before the cleanup batch, with the
  // person's rights, deletes it).
  void Release();

 private:
  CHeldWay way_;
  Vantu::Platform::ScopedHandle file_;
  State state_ = State::kNotChecked;
};
