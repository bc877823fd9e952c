// The install run's object: its making, its log and its final message.
#include "installer/steps/CInstaller.h"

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
