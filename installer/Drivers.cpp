// The install and uninstall drivers: make the run object, run the steps in
// their fixed order, and end with the one message box that sums up the run.
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

CInstaller::CInstaller() : warning(false), inUseNoticeGiven(false) {
  // Without its own directory appDir stays unbound: every step that needs it
  // then fails on its own path check and logs why.
  static_cast<void>(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, appDir));
}

CInstaller::~CInstaller() = default;

void CInstaller::OpenLog(const char* fileName) { log = std::make_unique<CLogStream>(fileName); }

void CUninstaller::OpenLog(const char* fileName) { log = std::make_unique<CLogStream>(fileName); }

CInstaller::Message CInstaller::ComposeMessage(bool microsoftResult, bool sunResult) {
  if (!microsoftResult && !sunResult) {
    // Installed for no Java VM: only what the failing steps had to say.
    return Message{summary, "Fatal Error!", MB_ICONHAND};
  }
  CString heading(Product::kName);
  heading.Append(" were installed for use with the following Java VMs:     \n\n");
  summary.Insert("\n", 0);
  summary.Insert(vmList.GetText(), 0);
  summary.Insert(heading.GetText(), 0);
  if (warning) return Message{summary, "Warning!", MB_ICONEXCLAMATION};
  return Message{summary, "Success!", MB_OK};
}

bool RunInstall() {
  auto installer = std::make_unique<CInstaller>();
  installer->OpenLog(Product::kLogFileName);

  // The program works in its own folder or changes nothing: a folder whose
  // name this system can only give as a stand-in ("Novra" for "Nōvra") is
  // not named at all, and the run stops here.
  CFSPath ownFolder;
  const RStatus named = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, ownFolder);
  if (named == E_BadName) {
    installer->log->LogStatus(named, "the folder this program runs from has no name it can use; nothing was changed",
                              false);
    Platform::Win32().MessageBoxA(nullptr, Product::kUnnamedFolderText, "Fatal Error!", MB_ICONHAND);
    return true;
  }

  const bool microsoftResult = installer->InstallForMicrosoftVM();
  const bool sunResult = installer->InstallForSunPlugin();
  const bool placed = installer->PlaceUninstaller();
  installer->log->LogResult(placed, "Copying uninstaller", false);
  if (placed) installer->log->LogResult(installer->RegisterUninstall(), "Create registry entries", false);
  installer->CleanUp();

  const CInstaller::Message message = installer->ComposeMessage(microsoftResult, sunResult);
  Platform::Win32().MessageBoxA(nullptr, message.text.GetText(), message.caption, message.type);

  // The log stays open while the box is shown and closes with the run object.
  return true;
}

bool RunUninstall() {
  auto uninstaller = std::make_unique<CUninstaller>();
  uninstaller->OpenLog(Product::kLogFileName);

  // Every step runs, whatever the ones before it gave.
  const bool microsoftResult = uninstaller->UninstallFromMicrosoftVM();
  const bool sunResult = uninstaller->UninstallFromSunPlugin();
  const bool unregistered = uninstaller->UnregisterUninstall();
  const bool cleaned = uninstaller->CleanUp();
  const bool overall = microsoftResult && sunResult && unregistered && cleaned;

  // The log is closed before the box appears.
  uninstaller.reset();

  if (overall) {
    CString removed(Product::kName);
    removed.Append(" removed");
    Platform::Win32().MessageBoxA(nullptr, removed.GetText(), "Success!", MB_OK);
  } else {
    Platform::Win32().MessageBoxA(nullptr,
                                  "Novra Browser Control uninstall complete.\nSome components couldn't be removed.",
                                  "Warning!", MB_OK);
  }
  return true;
}
