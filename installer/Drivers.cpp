// The install and uninstall drivers: make the run object, run the steps in
// their fixed order, and end with the one message box that sums up the run.
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

RStatus GetOwnFile(CFSPath& file) { return gLocalFileSystem.GetModuleFile(file); }

namespace {

class FolderNameCollector final : public CFileSystem::CVisitor {
 public:
  bool Visit(CFileSystem&, const CFSPath& entry, bool) override {
    CString name;
    if (entry.GetPartText(CFSPath::kFileName, name).IsSuccess()) {
      names.Append(name.GetText());
      names.Append("|");
    }
    return true;
  }
  CString names;
};

}  // namespace

CString FolderNames(const CFSPath& directory) {
  FolderNameCollector collector;
  // A missing or unreadable folder has no names to give.
  if (gLocalFileSystem.Enumerate(directory, CFileSystem::kDirectories, collector).IsFailure()) return CString();
  return collector.names;
}

bool ListHolds(const CString& list, const char* name) {
  CString entry(name);
  entry.Append("|");
  for (int32_t at = list.Find(entry.GetText(), 0); at >= 0; at = list.Find(entry.GetText(), at + 1)) {
    if (at == 0 || list.GetText()[at - 1] == '|') return true;
  }
  return false;
}

void AddNames(CString& list, const CString& names, const CString& except) {
  for (int32_t start = 0, end = names.FindChar('|', 0); end >= 0; start = end + 1, end = names.FindChar('|', start)) {
    CString name;
    name.AssignSubstring(names.GetText(), start, end - start);
    if (name.IsEmpty() || ListHolds(list, name.GetText()) || ListHolds(except, name.GetText())) continue;
    list.Append(name.GetText());
    list.Append("|");
  }
}

RStatus CopyOnto(const CFSPath& source, const CFSPath& target, bool overwrite) {
  if (gLocalFileSystem.GetKind(target) == S_FSIsDirectory) return E_FSNotFile;
  return gLocalFileSystem.CopyFileTo(source, target, gLocalFileSystem, overwrite);
}

bool IsAbsolute(const CFSPath& path) {
  if (!path.HasRoot()) return false;
  const char* native = path.GetNative();
  const bool drive = ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z')) &&
                     native[1] == ':' && native[2] == '\\';
  const bool share = native[0] == '\\' && native[1] == '\\';
  return drive || share;
}

CFSPath Below(const CFSPath& directory, const char* name) {
  CFSPath path(directory);
  if (path.Append(name).IsFailure()) return CFSPath();
  return path;
}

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
