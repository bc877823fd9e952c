// The install run's object: its making, its log and its final message.
#include "installer/steps/CInstaller.h"

#include "installer/product/ExactPaths.h"
#include "installer/product/Record.h"
#include "installer/product/Texts.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

CInstaller::CInstaller(bool silent) : silent(silent) {
  // Without its own directory appDir stays unbound: every step that needs it
  // then fails on its own path check and logs why.
  appDirStatus = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, appDir);
}

CInstaller::~CInstaller() = default;

void CInstaller::OpenLog(const char* fileName) { log = std::make_unique<CLogStream>(fileName); }

CCompanion::State CInstaller::CheckDelivered(CCompanion& companion, const CFSPath& applicationDirectory,
                                             const char* fileName, const Sha256Digest& expected) {
  const CCompanion::State state = companion.Check(Below(applicationDirectory, fileName), expected);
  CString line;
  if (state == CCompanion::State::kNotOurs) {
    line.Assign(fileName);
    line.Append(" is not the one delivered with this program");
  } else if (state == CCompanion::State::kCannotHold) {
    line.Assign("couldn't hold ");
    line.Append(fileName);
    line.Append(" while it is used");
  }
  if (!line.IsEmpty()) log->LogResult(false, line.GetText(), false);
  return state;
}

bool CInstaller::CheckPending(PendingTarget* targets, size_t count) {
  switch (CancelPendingOperations(targets, count, *log)) {
    case PendingCheck::kClear:
      return true;
    case PendingCheck::kUnchecked:
      restartNeeded = true;
      return true;
    case PendingCheck::kNotCancelled:
      break;
  }
  return false;
}

void CInstaller::NotePlacedOrgPackages(const CString& elements) { AddElements(orgPackages, elements); }

CInstaller::Message CInstaller::ComposeMessage(bool installedForAnyVm) {
  if (!installedForAnyVm) {
    // Installed for no Java VM: only what the failing steps had to say.
    return Message{summary, Texts::kFatalErrorCaption, MB_ICONHAND};
  }
  summary.Insert("\n", 0);
  summary.Insert(vmList.GetText(), 0);
  summary.Insert(Texts::kInstalledHeading, 0);
  if (warning) return Message{summary, Texts::kWarningCaption, MB_ICONEXCLAMATION};
  return Message{summary, Texts::kSuccessCaption, MB_OK};
}
