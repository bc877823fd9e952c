/*
 * Keeps the one installed host application in a function-local static, null until
 * SetHostApplication, and says whether it permits using the current directory.
 */
#include "library/filesystem/CHostApplication.h"

namespace Vantu {

namespace {

CHostApplication*& Host() {
  static CHostApplication* host = nullptr;
  return host;
}

}  // namespace

void SetHostApplication(CHostApplication* host) { Host() = host; }

CHostApplication* GetHostApplication() { return Host(); }

bool HostAllowsCurrentDirectory() {
  const CHostApplication* host = Host();
  return host != nullptr && (host->GetFlags() & CHostApplication::kAllowCurrentDirectory) != 0;
}

}  // namespace Vantu
