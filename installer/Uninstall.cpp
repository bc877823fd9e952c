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

bool CUninstaller::RemoveOwnOrgPackages(const CFSPath& org, const char* classFolder, bool firstLayout,
                                        const char* failureLine) {
  if (record.state != OrgRecord::State::kRead) {
    // Outside the first layout nothing is known to be ours; a damaged
    // record counts as something left all the same.
    if (!firstLayout) return true;
    if (record.state == OrgRecord::State::kMissing) {
      // An entry from before the record: which of org's folders are ours is
      // not known, so none goes.
      log->Printf("no record of the packages placed under %s; nothing there is removed\n", org.GetNative());
      return false;
    }
    log->Printf("the record of the packages placed under %s %s; nothing there is removed\n", org.GetNative(),
                record.damage);
    log->WriteLine(failureLine);
    return false;
  }
  const RStatus orgKind = gLocalFileSystem.GetKind(org);
  if (orgKind == E_NotFound) return true;
  bool orgIsLink = true;
  if (orgKind != S_FSIsDirectory || gLocalFileSystem.IsLink(org, orgIsLink).IsFailure() || orgIsLink) {
    // What lies behind a link is some other folder: nothing there is ours.
    log->Printf("%s is a link, not the folder the packages were placed in; nothing there is removed\n",
                org.GetNative());
    if (firstLayout) log->WriteLine(failureLine);
    return false;
  }
  bool result = true;
  bool scheduled = false;
  ForEachRecordElement(record.text, [&](const char* element, const RecordElement& parsed) {
    if (!parsed.usable) {
      // Said in the first layout; left either way.
      if (firstLayout) {
        log->Printf("the record names \"%s\", which is not a folder name; it is left\n",
                    ShownElement(element).GetText());
        result = false;
      }
      return;
    }
    if (!Applies(parsed, classFolder)) return;
    const CFSPath package = Below(org, parsed.name);
    const RStatus kind = gLocalFileSystem.GetKind(package);
    if (kind == E_NotFound) return;  // already gone
    bool link = true;
    if (kind != S_FSIsDirectory || gLocalFileSystem.IsLink(package, link).IsFailure() || link) {
      log->Printf("%s is not a package folder; it is left\n", package.GetNative());
      result = false;
      return;
    }
    // Outside the first layout every removal is named.
    const CRemoval::Outcome outcome = firstLayout ? removal.RemoveTree(package) : RemoveNamed(package);
    if (outcome != CRemoval::Outcome::kGone) result = false;
    scheduled = scheduled || outcome == CRemoval::Outcome::kScheduled;
  });
  // org goes too once nothing else is in it; another vendor's packages keep it.
  if (result && gLocalFileSystem.CheckDirectoryEmpty(org) == Ok &&
      gLocalFileSystem.DeleteDirectory(org, true).IsFailure()) {
    result = false;
  }
  // After ours that wait for the restart, when nothing else is in it then.
  if (scheduled) static_cast<void>(removal.ScheduleFolder(org));
  if (!result && firstLayout) log->WriteLine(failureLine);
  return result;
}

CRemoval::Outcome CUninstaller::RemoveNamed(const CFSPath& folder) {
  const CRemoval::Outcome outcome = removal.RemoveTree(folder);
  // What waits for the restart has its own line from the removal.
  if (outcome != CRemoval::Outcome::kScheduled) {
    log->Printf(outcome == CRemoval::Outcome::kGone ? "removed %s\n" : "couldn't remove %s\n", folder.GetNative());
  }
  return outcome;
}

bool CUninstaller::Applies(const RecordElement& element, const char* classFolder) const {
  if (element.classFolder != nullptr) return std::strcmp(element.classFolder, classFolder) == 0;
  // A name recorded alone stands for the class folder of the first layout.
  return std::strcmp(legacyClassFolder, classFolder) == 0;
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
  // included (what is in use goes at restart); false, with the line given,
  // unless it is gone now.
  const auto remove = [&](const CFSPath& directory, const char* failureLine) {
    if (gLocalFileSystem.GetKind(directory) != E_NotFound &&
        removal.RemoveTree(directory) == CRemoval::Outcome::kGone) {
      return true;
    }
    log->WriteLine(failureLine);
    return false;
  };

  const CFSPath lib = Below(javaDirectory, "lib");
  const CFSPath trustlib = Below(javaDirectory, "trustlib");
  // The layout looked at first (lib when it holds novra3, else trustlib), and
  // the only one with the step's usual lines, when it holds our package.
  const char* layout = nullptr;
  const bool libLayout = gLocalFileSystem.CheckIsDirectory(Below(lib, "novra3")) == Ok;
  legacyClassFolder = libLayout ? "lib" : "trustlib";
  if (libLayout) {
    layout = "lib";
    // Every package directory of the lib layout must be there to go.
    if (!remove(Below(lib, "novra3"), "Cannot remove Java/lib/novra3 directory")) result = false;
    const CFSPath org = Below(lib, Product::kOrgRoot);
    if (gLocalFileSystem.CheckIsDirectory(org) != Ok) {
      log->WriteLine("Cannot remove Java/lib/org directory");
      result = false;
    } else if (!RemoveOwnOrgPackages(org, "lib", true, "Cannot remove Java/lib/org directory")) {
      result = false;
    }
    if (!remove(Below(lib, "novra"), "Cannot remove Java/lib/novra directory")) result = false;
    log->WriteLine("uninstall from WINDIR/Java/lib successful");
  } else if (gLocalFileSystem.CheckIsDirectory(Below(trustlib, "novra3")) == Ok) {
    layout = "trustlib";
    if (!remove(Below(trustlib, "novra3"), "Cannot remove Java/trustlib/novra3 directory")) result = false;
    const CFSPath novra = Below(trustlib, "novra");
    if (gLocalFileSystem.CheckIsDirectory(novra) == Ok &&
        !remove(novra, "Cannot remove Java/trustlib/novra directory")) {
      result = false;
    }
    const CFSPath org = Below(trustlib, Product::kOrgRoot);
    if (gLocalFileSystem.CheckIsDirectory(org) == Ok &&
        !RemoveOwnOrgPackages(org, "trustlib", true, "Cannot remove Java/trustlib/org directory")) {
      result = false;
    }
    log->WriteLine("uninstall from WINDIR/Java/trustlib successful");
  } else {
    // Neither layout: the step has nothing to say and fails.
    result = false;
  }

  // Whatever of ours is in a class folder those lines did not cover (an
  // install ended part-way, an earlier install into the other one) goes
  // too, each removal named in the log.
  for (const char* classFolder : {"lib", "trustlib"}) {
    if (layout != nullptr && std::strcmp(layout, classFolder) == 0) continue;
    const CFSPath classDirectory = Below(javaDirectory, classFolder);
    for (const char* package : {Product::kPackageDirectory, "novra"}) {
      const CFSPath directory = Below(classDirectory, package);
      if (gLocalFileSystem.GetKind(directory) == E_NotFound) continue;
      if (RemoveNamed(directory) != CRemoval::Outcome::kGone) result = false;
    }
    if (!RemoveOwnOrgPackages(Below(classDirectory, Product::kOrgRoot), classFolder, false, nullptr)) result = false;
  }
  return result;
}

bool CUninstaller::FindAppletDirectory(const CString& keyPath, CFSPath& appletDirectory) {
  CFSPath home;
  if (FindJavaHome(log.get(), keyPath, home) != JavaHomeLookup::kFound) return false;
  appletDirectory = Below(Below(home, "lib"), "applet");
  return true;
}

bool CUninstaller::RemoveArchive(const CFSPath& appletDirectory) {
  // A new archive an unattended install left waiting for a restart would
  // take the old one's place again: it goes first.
  static_cast<void>(removal.RemoveFile(Below(appletDirectory, Product::kPendingArchiveFileName)));
  const CFSPath archive = Below(appletDirectory, Product::kArchiveFileName);
  CString display;
  // Unabbreviated, the display text is the native name, which a failure
  // leaves in place too: the line shows it either way.
  static_cast<void>(archive.GetDisplayText(display, -1, nullptr));
  if (gLocalFileSystem.CheckIsFile(archive) != Ok) {
    log->Printf("couldn't remove %s\n", display.GetText());
    return false;
  }
  if (gLocalFileSystem.DeleteFile(archive, true).IsSuccess()) {
    log->Printf("removed %s\n", display.GetText());
    return true;
  }
  log->Printf("couldn't remove %s\n", display.GetText());
  // One that a browser holds goes at restart.
  static_cast<void>(removal.RemoveFile(archive));
  return false;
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
    if (gLocalFileSystem.CheckIsFile(archive) != Ok || removal.RemoveFile(archive) != CRemoval::Outcome::kGone) continue;
    log->PutString("removing ");
    log->PutString(name.GetText());
    log->WriteLine(" - succeeded");
    result = true;
  }
  return result;
}

bool CUninstaller::SomethingLeft(bool countEntry, bool countUninstaller) const {
  if (record.state == OrgRecord::State::kDamaged) return true;
  // Anything at the path that does not wait for the restart, or a path that
  // cannot be looked at, counts.
  const auto there = [&](const CFSPath& path) {
    return gLocalFileSystem.GetKind(path) != E_NotFound && !removal.IsScheduled(path);
  };

  if (countEntry) {
    CRegistryKey entry;
    if (entry.Open(UninstallKeyPath().GetText(), CRegistryKey::ReadOnly)) return true;
    // A key this run may not open is still there.
    if (Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND) return true;
  }
  if (countUninstaller && !batchStarted) {
    CFSPath folder;
    if (GetProductFolder(folder).IsSuccess() && there(Below(folder, Product::kUninstallerFileName))) return true;
  }

  CFSPath windows;
  if (gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, windows).IsFailure()) return true;
  const CFSPath java = Below(windows, "JAVA");
  for (const char* classFolder : {"lib", "trustlib"}) {
    const CFSPath directory = Below(java, classFolder);
    if (there(Below(directory, Product::kPackageDirectory)) || there(Below(directory, "novra"))) return true;
    bool orgPackage = false;
    const CFSPath org = Below(directory, Product::kOrgRoot);
    ForEachRecordElement(record.text, [&](const char*, const RecordElement& parsed) {
      orgPackage = orgPackage || !parsed.usable ||
                   (Applies(parsed, classFolder) && there(Below(org, parsed.name)));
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
