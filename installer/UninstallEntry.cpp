// Making the product removable: a copy of the program under Program Files
// and its entry under the Windows uninstall key, which runs that copy with
// "-u".
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/core/CRegistryKey.h"
#include "library/core/CTimeStamp.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

bool CInstaller::PlaceUninstaller() {
  // The program copies itself, under whatever name it was started: a file
  // called DAZizarud.exe beside it may be another program.
  // Without it, source stays unbound and the copy below fails and is logged.
  CFSPath source;
  static_cast<void>(GetOwnFile(source));
  log->WriteLine("\nAdd/Remove Programs\n---------------\n");

  CFSPath destination;
  if (!log->LogResult(GetProductFolder(destination).IsSuccess(), "couldn't read Program Files dir", true)) {
    return false;
  }
  if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(destination), "Creating Novra Directory", false)) {
    log->LogStatus(gLocalFileSystem.CreateDirectoryPath(destination), "Unable to create directory", true);
  }
  const CFSPath folder(destination);
  destination = Below(destination, Product::kUninstallerFileName);
  // Started from there (a person double-clicked the uninstaller): it is in
  // place already, and a copy onto itself would fail or empty it.
  bool itself = false;
  if (gLocalFileSystem.IsSameEntry(source, destination, itself).IsSuccess() && itself) {
    log->WriteLine("this program is the uninstaller; it stays as it is");
    return true;
  }
  // Onto the uninstaller's own name: a folder of that name is a failure (the
  // entry would point at something that cannot be started).
  if (!log->LogStatus(CopyOnto(source, destination, true), "copying uninstaller", false)) return false;
  return OutlastEarlierCleanup(folder, source, destination);
}

bool CInstaller::OutlastEarlierCleanup(const CFSPath& folder, const CFSPath& source, const CFSPath& uninstaller) {
  // An uninstall that has just ended (a deployment tool's upgrade removes,
  // then installs at once) leaves its batch in the product folder, deleting
  // the uninstaller by name until it goes: the copy just placed would go
  // with it. While that batch is there, for a bounded time, the install
  // waits; then it puts the copy back if it went. A batch left behind by a
  // machine that stopped mid-way only costs the wait.
  const CFSPath batch = Below(folder, Product::kBatchFileName);
  int waits = 0;
  // Only a batch file is one: a folder of that name never ends a wait.
  static_cast<void>(WaitUntil([&] { return gLocalFileSystem.CheckIsFile(batch) != Ok; }, waits));
  if (waits == 0 || gLocalFileSystem.CheckIsFile(uninstaller) == Ok) return true;
  return log->LogStatus(CopyOnto(source, uninstaller, true), "copying uninstaller", false);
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
