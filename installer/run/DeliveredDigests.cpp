// The digests of the unzip.exe and NovraApplet.jar this program is
// delivered with, computed by its build (cmake/companion-digests) after the
// tool was signed, when a certificate was given.
#include "installer/product/Companions.h"

const CompanionDigests& DeliveredDigests() {
  static const CompanionDigests digests{
#include "CompanionDigests.inc"
  };
  return digests;
}
