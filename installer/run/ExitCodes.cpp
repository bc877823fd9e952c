#include "installer/run/ExitCodes.h"

int ExitCode::OfInstall(bool installedForAnyVm, bool removable, bool restartNeeded) {
  // Without its uninstaller or entry nothing could take the product off the
  // machine again.
  if (!installedForAnyVm || !removable) return kFatalError;
  return restartNeeded ? kRestartRequired : kSuccess;
}

int ExitCode::OfUninstall(bool somethingLeft, bool restartScheduled) {
  if (somethingLeft) return kFatalError;
  return restartScheduled ? kRestartRequired : kSuccess;
}

const char* ExitCode::NameOf(int code) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.code == code) return meaning.name;
  }
  return "unknown";
}
