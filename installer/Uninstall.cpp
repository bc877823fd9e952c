// The uninstall steps: remove the unpacked packages from the Microsoft VM's
// class directory, the archive from the Sun runtimes, and the product's
// Add/Remove Programs entry.
#include <cstring>

#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/core/CRegistryKey.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

bool CUninstaller::UnregisterUninstall() {
  CRegistryKey parent;
  if (!log->LogResult(parent.Open(Product::kUninstallParentKey, CRegistryKey::CreateWritable),
                      "opening uninstall reg path", false)) {
    return false;
  }
  if (!log->LogResult(parent.DeleteTree(Product::kName), "deleting uninstall reg keys", false)) return false;
  log->WriteLine("removed uninstal registry entries");
  return true;
}

bool CUninstaller::RemoveOwnOrgPackages(const CFSPath& org, const char* failureLine) {
  const OrgRecord record = ReadOrgRecord();
  if (record.state == OrgRecord::State::kMissing) {
    // An entry from before the record: which of org's folders are ours is
    // not known, so none goes.
    log->Printf("no record of the packages placed under %s; nothing there is removed\n", org.GetNative());
    return false;
  }
  if (record.state == OrgRecord::State::kDamaged) {
    log->Printf("the record of the packages placed under %s %s; nothing there is removed\n", org.GetNative(),
                record.damage);
    log->WriteLine(failureLine);
    return false;
  }
  bool orgIsLink = true;
  if (gLocalFileSystem.IsLink(org, orgIsLink).IsFailure() || orgIsLink) {
    // What lies behind a link is some other folder: nothing there is ours.
    log->Printf("%s is a link, not the folder the packages were placed in; nothing there is removed\n",
                org.GetNative());
    log->WriteLine(failureLine);
    return false;
  }
  bool result = true;
  ForEachRecordElement(record.text, [&](const char* element, bool plain) {
    if (!plain) {
      log->Printf("the record names \"%s\", which is not a folder name; it is left\n",
                  ShownElement(element).GetText());
      result = false;
      return;
    }
    const CFSPath package = Below(org, element);
    const RStatus kind = gLocalFileSystem.GetKind(package);
    if (kind == E_NotFound) return;  // already gone
    bool link = true;
    if (kind != S_FSIsDirectory || gLocalFileSystem.IsLink(package, link).IsFailure() || link) {
      log->Printf("%s is not a package folder; it is left\n", package.GetNative());
      result = false;
      return;
    }
    if (gLocalFileSystem.DeleteDirectoryTree(package, true).IsFailure()) result = false;
  });
  // org goes too once nothing else is in it; another vendor's packages keep it.
  if (result && gLocalFileSystem.CheckDirectoryEmpty(org) == Ok &&
      gLocalFileSystem.DeleteDirectory(org, true).IsFailure()) {
    result = false;
  }
  if (!result) log->WriteLine(failureLine);
  return result;
}

bool CUninstaller::UninstallFromMicrosoftVM() {
  bool result = true;
  log->WriteLine("\nIE uninstallation\n---------------\n");
  CFSPath javaDirectory;
  if (!log->LogStatus(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, javaDirectory),
                      "Unable to get Windows system dir", true)) {
    return false;
  }
  javaDirectory = Below(javaDirectory, "JAVA");

  // Removes one package directory with everything in it, read-only entries
  // included; false (with the line given) when that fails.
  const auto remove = [&](const CFSPath& directory, const char* failureLine) {
    if (gLocalFileSystem.DeleteDirectoryTree(directory, true).IsSuccess()) return true;
    log->WriteLine(failureLine);
    return false;
  };

  const CFSPath lib = Below(javaDirectory, "lib");
  if (gLocalFileSystem.CheckIsDirectory(Below(lib, "novra3")) == Ok) {
    // Every package directory of the lib layout must be there to go.
    if (!remove(Below(lib, "novra3"), "Cannot remove Java/lib/novra3 directory")) result = false;
    const CFSPath org = Below(lib, Product::kOrgRoot);
    if (gLocalFileSystem.CheckIsDirectory(org) != Ok) {
      log->WriteLine("Cannot remove Java/lib/org directory");
      result = false;
    } else if (!RemoveOwnOrgPackages(org, "Cannot remove Java/lib/org directory")) {
      result = false;
    }
    if (!remove(Below(lib, "novra"), "Cannot remove Java/lib/novra directory")) result = false;
    log->WriteLine("uninstall from WINDIR/Java/lib successful");
    return result;
  }

  const CFSPath trustlib = Below(javaDirectory, "trustlib");
  const CFSPath package = Below(trustlib, "novra3");
  if (gLocalFileSystem.CheckIsDirectory(package) != Ok) return false;
  if (!remove(package, "Cannot remove Java/trustlib/novra3 directory")) result = false;
  const CFSPath novra = Below(trustlib, "novra");
  if (gLocalFileSystem.CheckIsDirectory(novra) == Ok &&
      !remove(novra, "Cannot remove Java/trustlib/novra directory")) {
    result = false;
  }
  const CFSPath org = Below(trustlib, Product::kOrgRoot);
  if (gLocalFileSystem.CheckIsDirectory(org) == Ok &&
      !RemoveOwnOrgPackages(org, "Cannot remove Java/trustlib/org directory")) {
    result = false;
  }
  log->WriteLine("uninstall from WINDIR/Java/trustlib successful");
  return result;
}

bool CUninstaller::FindAppletDirectory(const CString& keyPath, CFSPath& appletDirectory) {
  CFSPath home;
  if (FindJavaHome(log.get(), keyPath, home) != JavaHomeLookup::kFound) return false;
  appletDirectory = Below(Below(home, "lib"), "applet");
  return true;
}

bool CUninstaller::RemoveArchive(const CFSPath& appletDirectory) {
  const CFSPath archive = Below(appletDirectory, Product::kArchiveFileName);
  CString display;
  // Unabbreviated, the display text is the native name, which a failure
  // leaves in place too: the line shows it either way.
  static_cast<void>(archive.GetDisplayText(display, -1, nullptr));
  if (gLocalFileSystem.CheckIsFile(archive) != Ok || gLocalFileSystem.DeleteFile(archive, true).IsFailure()) {
    log->Printf("couldn't remove %s\n", display.GetText());
    return false;
  }
  log->Printf("removed %s\n", display.GetText());
  return true;
}

bool CUninstaller::UninstallFromSunPlugin() {
  bool result = false;
  log->WriteLine("\nSun uninstallation\n------------------------\n");

  // One archive directory for all passes: a pass whose lookup fails leaves it.
  CFSPath appletDirectory;
  log->WriteLine("attempting 1.4 uninstall");
  if (log->LogResult(FindAppletDirectory(Product::kRuntime14Key, appletDirectory),
                     "attempting removal from Sun Plug-in 1.4 version", false) &&
      RemoveArchive(appletDirectory)) {
    result = true;
  }
  log->WriteLine("attempting 1.3 uninstall");
  if (log->LogResult(FindAppletDirectory(Product::kRuntime13Key, appletDirectory),
                     "attempting removal from Sun Plug-in 1.3 version", false) &&
      RemoveArchive(appletDirectory)) {
    result = true;
  }

  CRegistryKey plugin(Product::kPluginKey, CRegistryKey::ReadOnly);
  CRegistryKeyIterator versions(plugin);
  CString name;
  while (versions.Next(name)) {
    // The walk ends at the first name that is not newer than 1.3.
    if (std::strcmp(name.GetText(), "1.3") <= 0) break;
    if (!log->LogResult(FindAppletDirectory(PluginVersionKey(name), appletDirectory),
                        "attempting removal from old Java Plug-in version", false)) {
      continue;
    }
    const CFSPath archive = Below(appletDirectory, Product::kArchiveFileName);
    if (gLocalFileSystem.CheckIsFile(archive) != Ok || gLocalFileSystem.DeleteFile(archive, true).IsFailure()) continue;
    log->PutString("removing ");
    log->PutString(name.GetText());
    log->WriteLine(" - succeeded");
    result = true;
  }
  return result;
}

bool ProductRemains(const OrgRecord& orgRecord) {
  if (orgRecord.state == OrgRecord::State::kDamaged) return true;
  // Anything at the path, or a path that cannot be looked at, counts.
  const auto there = [](const CFSPath& path) { return gLocalFileSystem.GetKind(path) != E_NotFound; };

  CRegistryKey entry;
  if (entry.Open(UninstallKeyPath().GetText(), CRegistryKey::ReadOnly)) return true;
  // A key this run may not open is still there.
  if (Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND) return true;

  CFSPath windows;
  if (gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, windows).IsFailure()) return true;
  const CFSPath java = Below(windows, "JAVA");
  for (const char* classes : {"lib", "trustlib"}) {
    const CFSPath directory = Below(java, classes);
    if (there(Below(directory, Product::kPackageDirectory)) || there(Below(directory, "novra"))) return true;
    bool orgPackage = false;
    const CFSPath org = Below(directory, Product::kOrgRoot);
    ForEachRecordElement(orgRecord.text, [&](const char* name, bool plain) {
      orgPackage = orgPackage || !plain || there(Below(org, name));
    });
    if (orgPackage) return true;
  }

  // The runtimes an install may have placed the archive for: 1.4, 1.3 and
  // every version named under the plug-in key.
  const auto archiveThere = [&](const CString& keyPath) {
    CFSPath home;
    if (FindJavaHome(nullptr, keyPath, home) != JavaHomeLookup::kFound) return false;
    return there(Below(Below(Below(home, "lib"), "applet"), Product::kArchiveFileName));
  };
  if (archiveThere(Product::kRuntime14Key) || archiveThere(Product::kRuntime13Key)) return true;
  CRegistryKey plugin(Product::kPluginKey, CRegistryKey::ReadOnly);
  CRegistryKeyIterator versions(plugin);
  CString name;
  while (versions.Next(name)) {
    if (archiveThere(PluginVersionKey(name))) return true;
  }
  return false;
}
