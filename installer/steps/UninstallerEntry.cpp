// Making the product removable, and removing that again: a copy of the
// program under Program Files and its entry under the Windows uninstall
// key, which runs that copy with "-u".
#include "installer/product/ExactPaths.h"
#include "installer/product/Locations.h"
#include "installer/product/Product.h"
#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"
#include "library/core/CRegistryKey.h"
#include "library/core/CTimeStamp.h"
#include "library/core/Wait.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

bool CInstaller::PlaceUninstaller() {
  // The program's own file, under whatever name it was started (a file
  // called DAZizarud.exe beside it may be another program), is what an
  // uninstaller started from the product folder compares itself with.
  CFSPath source;
  static_cast<void>(GetOwnFile(source));
  log->WriteLine("\nAdd/Remove Programs\n---------------\n");

  CFSPath destination;
  if (!log->LogResult(GetProductFolder(destination).IsSuccess(), "couldn't read Program Files dir", true)) {
    return false;
  }
  if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(destination), "Creating Novra Directory", false)) {
    madeProductFolder =
        log->LogStatus(gLocalFileSystem.CreateDirectoryPath(destination), "Unable to create directory", true);
  }
  const CFSPath folder(destination);
  destination = Below(destination, Product::kUninstallerFileName);
  // An earlier uninstall's removal of the uninstaller (and its folder) at
  // restart would leave the entry starting nothing.
  PendingTarget targets[] = {{folder}, {destination}};
  if (!CheckPending(targets, 2)) return false;
  // Started from there (a person double-clicked the uninstaller): it is in
  // place already, and a copy onto itself would fail or empty it.
  bool itself = false;
  if (gLocalFileSystem.IsSameEntry(source, destination, itself).IsSuccess() && itself) {
    log->WriteLine("this program is the uninstaller; it stays as it is");
    return true;
  }
  // The very file this process runs from, held since the run began, onto
  // the uninstaller's own name (a folder of that name is a failure: the
  // entry would point at something that cannot be started).
  if (!runningFile.IsHeld()) {
    log->WriteLine("this program's own file could not be held as the file it runs from; no uninstaller is placed");
  }
  const bool there = gLocalFileSystem.GetKind(destination) != E_NotFound;
  if (!log->LogStatus(runningFile.CopyTo(destination), "copying uninstaller", false)) return false;
  placedUninstaller = !there;
  return OutlastEarlierCleanup(folder, destination);
}

bool CInstaller::OutlastEarlierCleanup(const CFSPath& folder, const CFSPath& uninstaller) {
  // An uninstall that has just ended (a deployment tool's upgrade removes,
  // then installs at once) leaves its batch in the product folder, deleting
  // the uninstaller by name until it goes: the copy just placed would go
  // with it. While that batch is there, for a bounded time, the install
  // waits; then it puts the copy back if it went. A batch left behind by a
  // machine that stopped mid-way only costs the wait.
  const CFSPath batch = Below(folder, Product::kBatchFileName);
  int waits = 0;
  // Only a batch file is one: a folder of that name never ends a wait.
  static_cast<void>(WaitUntil([&] { return gLocalFileSystem.CheckIsFile(batch) != Ok; }, waits, Product::kMaxWaits,
                               Product::kWaitPeriodMs));
  if (waits == 0 || gLocalFileSystem.CheckIsFile(uninstaller) == Ok) return true;
  return log->LogStatus(runningFile.CopyTo(uninstaller), "copying uninstaller", false);
}

bool CInstaller::RegisterUninstall() {
  bool result = true;
  CRegistryKey key;
  if (!log->LogResult(key.Open(UninstallKeyPath().GetText(), CRegistryKey::CreateWritable),
                      "Open Novra Browser Controls uninstall registry key.", true)) {
    return false;
  }
  const auto write = [&](const char* name, const char* value, const char* text, bool failuresOnly) {
    if (!log->LogResult(key.SetString(name, value), text, failuresOnly)) result = false;
  };
  write("DisplayName", Product::kName, "Create DisplayName registry key.", true);

  CFSPath uninstaller;
  if (!log->LogResult(GetProductFolder(uninstaller).IsSuccess(), "couldn't read Program Files dir", true)) {
    return false;
  }
  uninstaller = Below(uninstaller, Product::kUninstallerFileName);
  write("DisplayIcon", uninstaller.GetNative(), "Create DisplayIcon registry key.", false);
  // Quoted: the path has blanks ("Program Files"), and an unquoted command
  // line lets Windows try C:\Program.exe first.
  CString command("\"");
  command.Append(uninstaller.GetNative());
  command.Append("\" -u");
  write("UninstallString", command.GetText(), "Create UninstallString registry key", false);
  // What a deployment tool runs to remove the product without a box.
  command.Append(" /S");
  write("QuietUninstallString", command.GetText(), "Create QuietUninstallString registry key.", true);
  write("Publisher", Product::kPublisher, "Create Publisher registry key.", false);
  write("DisplayVersion", Product::kRegistryVersion, "Create DisplayVersion registry key.", false);
  write("VersionMajor", Product::kRegistryVersion, "Create Major Version registry key.", false);
  write("HelpLink", Product::kSupportPage, "Create HelpLink registry key.", false);
  write("HelpTelephone", Product::kSupportTelephone, "Create HelpTelephone registry key.", false);
  write("URLInfoAbout", Product::kWebAddress, "Create info URL registry key.", false);
  write("URLUpdateInfo", Product::kWebAddress, "Create update URL registry key.", false);
  // The record of what the installs placed under org: an earlier install's
  // (this one's included, written before it placed anything) and what this
  // one's extraction made, now complete. A damaged earlier record gives no
  // names.
  if (!log->LogResult(WriteOrgRecord(key, orgPackages, true), "Create OrgPackages registry key.", true)) {
    result = false;
  }

  CString date;
  CTimeStamp().FormatTime("%Y%m%d", date);
  if (log->LogResult(key.SetString("InstallDate", date.GetText()), "Create InstallDate registry key.", true)) {
    log->Printf("install date = %s\n", date.GetText());
  } else {
    result = false;
  }
  return result;
}

void CInstaller::ForgetWholeInstall() {
  CRegistryKey entry;
  entryBefore = entry.Open(UninstallKeyPath().GetText(), CRegistryKey::OpenWritable) ||
                Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND;
  if (entry.GetHandle() != nullptr && !entry.DeleteValue(Product::kInstalledVersionValue)) {
    log->LogResult(false, "couldn't delete the InstalledVersion registry value", false);
  }
}

bool CInstaller::RecordWholeInstall() {
  CRegistryKey entry;
  return log->LogResult(entry.Open(UninstallKeyPath().GetText(), CRegistryKey::OpenWritable) &&
                            entry.SetString(Product::kInstalledVersionValue, Product::kLogVersion),
                        "Create InstalledVersion registry key.", true);
}

void CInstaller::WithdrawEntry() {
  if (entryBefore) return;
  CFSPath folder;
  if (GetProductFolder(folder).IsSuccess()) {
    if (placedUninstaller) {
      log->LogStatus(gLocalFileSystem.DeleteFile(Below(folder, Product::kUninstallerFileName), true),
                     "removing the uninstaller this run placed", false);
    }
    if (madeProductFolder && gLocalFileSystem.CheckDirectoryEmpty(folder) == Ok) {
      static_cast<void>(gLocalFileSystem.DeleteDirectory(folder, false));
    }
  }
  CRegistryKey parent;
  const bool gone = parent.Open(Product::kUninstallParentKey, CRegistryKey::OpenWritable) &&
                    (parent.DeleteTree(Product::kName) || Platform::Win32().GetLastError() == ERROR_FILE_NOT_FOUND);
  log->LogResult(gone, "removing the entry this run made", false);
}

bool CUninstaller::UnregisterUninstall() {
  // Anything of ours still there that waits for no restart: the entry (and
  // the uninstaller it starts) stays, so that the uninstall can be run
  // again, with the record of what the installs placed.
  if (SomethingLeft(false, false)) {
    log->WriteLine("something of the product is still there: the entry and the uninstaller stay, so that the "
                   "uninstall can be run again");
    entryKept = true;
    return false;
  }
  if (!fromProductFolder && !RemovePlacedUninstaller()) {
    entryKept = true;
    return false;
  }
  CRegistryKey parent;
  if (!log->LogResult(parent.Open(Product::kUninstallParentKey, CRegistryKey::CreateWritable),
                      "opening uninstall reg path", false)) {
    return false;
  }
  if (!log->LogResult(parent.DeleteTree(Product::kName), "deleting uninstall reg keys", false)) return false;
  log->WriteLine("removed uninstal registry entries");
  return true;
}

bool CUninstaller::RemovePlacedUninstaller() {
  CFSPath folder;
  if (GetProductFolder(folder).IsFailure()) return true;  // no Program Files: nothing was placed there
  const CFSPath uninstaller = Below(folder, Product::kUninstallerFileName);
  switch (removal.RemoveFile(uninstaller)) {
    case CRemoval::Outcome::kGone:
      if (gLocalFileSystem.CheckDirectoryEmpty(folder) == Ok) {
        static_cast<void>(gLocalFileSystem.DeleteDirectory(folder, false));
      }
      return true;
    case CRemoval::Outcome::kScheduled:
      // The folder goes after it, when nothing else is in it by then.
      static_cast<void>(removal.RemoveTree(folder));
      return true;
    case CRemoval::Outcome::kLeft:
      break;
  }
  log->Printf("couldn't remove %s\n", uninstaller.GetNative());
  return false;
}

bool CUninstaller::EntryOrUninstallerLeft(bool countEntry, bool countUninstaller) const {
  if (countEntry) {
    CRegistryKey entry;
    if (entry.Open(UninstallKeyPath().GetText(), CRegistryKey::ReadOnly)) return true;
    // A key this run may not open is still there.
    if (Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND) return true;
  }
  if (countUninstaller && !batchStarted) {
    CFSPath folder;
    if (GetProductFolder(folder).IsSuccess() && StillThere(Below(folder, Product::kUninstallerFileName))) return true;
  }
  return false;
}
