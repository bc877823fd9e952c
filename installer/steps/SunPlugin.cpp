// The Sun Java Plug-in: the archive is copied into lib\applet of the Java
// runtime that the plug-in uses, found through the registry: release 1.4,
// else 1.3, else a version named under the plug-in key; the first attempt
// that succeeds ends the install step. Here are its install step, its
// removal (from every runtime an install may have used) and whether
// anything of it is left, over the same names (JavaVmKinds.h).
#include <cstring>

#include "installer/product/Companions.h"
#include "installer/product/ExactPaths.h"
#include "installer/product/MachineVariables.h"
#include "installer/product/PendingRemovals.h"
#include "installer/product/Product.h"
#include "installer/product/Record.h"
#include "installer/product/Texts.h"
#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"
#include "library/core/CRegistryKey.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

namespace {

// The registry key of a Java Plug-in version named under the plug-in key.
CString PluginVersionKey(const CString& version) {
  CString keyPath(Product::kPluginKey);
  keyPath.Append("\\");
  keyPath.Append(version.GetText());
  return keyPath;
}

// Where a runtime takes the archive: JavaHome\lib\applet.
CFSPath AppletDirectoryOf(const CFSPath& javaHome) {
  return Below(Below(javaHome, Product::kLibFolder), Product::kAppletFolder);
}

// The JavaHome of the runtime whose registry key is keyPath, with what fails
// logged ("couldn't open plug-in reg key", "couldn't read JavaHome").
// A JavaHome that is not an absolute path (IsAbsolute) names no folder of its
// own; one so long that the new archive waiting in its lib\applet could not
// be named is one no install of ours ever placed anything in.
// Without a log nothing is written.
enum class JavaHomeLookup { kNoKey, kNoValue, kNotAbsolute, kFound };
JavaHomeLookup FindJavaHome(CLogStream* log, const CString& keyPath, CFSPath& javaHome) {
  const auto check = [log](bool ok, const char* failureLine) { return log == nullptr ? ok : log->LogResult(ok, failureLine, true); };
  CRegistryKey key;
  if (!check(key.Open(keyPath.GetText(), CRegistryKey::ReadOnly), "couldn't open plug-in reg key")) {
    return JavaHomeLookup::kNoKey;
  }
  CString text;
  bool expandable = false;
  if (!check(key.QueryString("JavaHome", text, &expandable), "couldn't read JavaHome")) {
    return JavaHomeLookup::kNoValue;
  }
  // "%ProgramFiles%\Java\jre", as some installers store it.
  if (expandable) ExpandMachineVariables(text);
  // Some runtimes' installers store "C:/Program Files/Java/...": Windows
  // takes "/" for "\" in a path, and so does this lookup.
  if (char* buffer = text.LockBuffer(0)) {
    for (char* at = buffer; *at != '\0'; ++at) {
      if (*at == '/') *at = '\\';
    }
    text.UnlockBuffer();
  }
  CFSPath home;
  home.SetLocal(text.GetText());
  if (!IsAbsolute(home)) return JavaHomeLookup::kNotAbsolute;
  const CFSPath longest = Below(AppletDirectoryOf(home), Product::kPendingArchiveFileName);
  if (!longest.IsValid() || std::strlen(longest.GetNative()) > static_cast<size_t>(CLocalFSPathDefinition::kMaxPathLength)) {
    return JavaHomeLookup::kNotAbsolute;
  }
  javaHome.Assign(home);
  return JavaHomeLookup::kFound;
}

}  // namespace

void CInstaller::AppendOutOfDateNotice() {
  for (const char* paragraph : Texts::kOutOfDateNotice) summary.Append(paragraph);
  summary.Append("\t");
  summary.Append(Product::kJavaPluginDownload);
  summary.Append("\n\n");
  warning = true;
}

bool CInstaller::ReadMicroVersion(const char* keyPath, CString& text) {
  CRegistryKey key;
  if (!log->LogResult(key.Open(keyPath, CRegistryKey::ReadOnly), "couldn't open plug-in master reg key", true)) {
    return false;
  }
  if (!log->LogResult(key.QueryString("MicroVersion", text), "couldn't read MicroVersion", true)) return false;
  return true;
}

namespace {

bool Always(const CString&, const CString&) { return true; }
bool MicroVersionZero(const CString&, const CString& micro) { return std::strcmp(micro.GetText(), "0") == 0; }
bool FirstRelease14(const CString& release, const CString&) { return release.Find("1.4.0", 0) >= 0; }

}  // namespace

bool CInstaller::AttemptSunInstall(const SunRuntime& runtime) {
  CString announce("attempting ");
  announce.Append(runtime.release.GetText());
  announce.Append(" install");
  log->WriteLine(announce.GetText());
  if (!log->LogResult(InstallIntoJavaHome(runtime.keyPath), runtime.copyLine, false)) return false;

  CString micro;
  const bool haveMicro = runtime.readMicroVersion && ReadMicroVersion(runtime.keyPath.GetText(), micro);
  if (runtime.outOfDate(runtime.release, micro)) AppendOutOfDateNotice();
  vmList.Append(Texts::kSunVmLine);
  vmList.Append(runtime.release.GetText());
  if (haveMicro) {
    vmList.Append(".");
    vmList.Append(micro.GetText());
  }
  vmList.Append("\n");
  return true;
}

bool CInstaller::InstallForSunPlugin() {
  log->WriteLine("\nSun Plug-in installation\n------------------------\n");
  ProbeOperatingSystem();

  // A 1.4 runtime is out of date in its first release (micro version 0),
  // every 1.3 runtime is.
  if (AttemptSunInstall({"1.4", Product::kRuntime14Key, "copying JAR file to Sun Plug-in 1.4 dir", true,
                         MicroVersionZero})) {
    return true;
  }
  if (AttemptSunInstall({"1.3", Product::kRuntime13Key, "copying JAR file to Sun Plug-in 1.3 dir", true, Always})) {
    return true;
  }

  // Versions named under the plug-in key. Each name is the last qualifying
  // one the registry enumerates, compared byte by byte.
  CString newerThan13;
  CString newerThan14;
  {
    CRegistryKey plugin(Product::kPluginKey, CRegistryKey::ReadOnly);
    CRegistryKeyIterator versions(plugin);
    CString name;
    while (versions.Next(name)) {
      if (std::strcmp(name.GetText(), "1.3") > 0) newerThan13 = name;
      if (std::strcmp(name.GetText(), "1.4") > 0) newerThan14 = name;
    }
  }
  if (!newerThan14.IsEmpty() && AttemptSunInstall({newerThan14, PluginVersionKey(newerThan14),
                                                   "copying JAR file to Sun 1.4 Plug-in dir", false, FirstRelease14})) {
    return true;
  }
  return !newerThan13.IsEmpty() && AttemptSunInstall({newerThan13, PluginVersionKey(newerThan13),
                                                      "copying JAR file to Sun 1.3 Plug-in dir", false, Always});
}

bool CInstaller::InstallIntoJavaHome(const CString& keyPath) {
  CFSPath appletDirectory;
  return PrepareAppletDirectory(keyPath, appletDirectory) && CopyArchive(appletDirectory);
}

bool CInstaller::PrepareAppletDirectory(const CString& keyPath, CFSPath& appletDirectory) {
  CFSPath home;
  switch (FindJavaHome(log.get(), keyPath, home)) {
    case JavaHomeLookup::kNoKey:
      return false;
    case JavaHomeLookup::kNoValue:
      summary.Append(Texts::kNoJavaHome);
      return false;
    case JavaHomeLookup::kNotAbsolute:
      // "." or "jre" would make lib\applet wherever the program runs.
      log->LogResult(false, "Java Home directory doesn't exist", true);
      summary.Append(Texts::kJavaHomeMissing);
      return false;
    case JavaHomeLookup::kFound:
      break;
  }
  bool result = true;
  appletDirectory.Assign(home);
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok, "Java Home directory doesn't exist",
                      true)) {
    summary.Append(Texts::kJavaHomeMissing);
    return false;
  }

  appletDirectory = Below(appletDirectory, Product::kLibFolder);
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok, "checking if JavaHome/lib exists",
                      false)) {
    if (!log->LogResult(gLocalFileSystem.CreateDirectoryPath(appletDirectory).IsSuccess(),
                        "couldn't create lib directory", true)) {
      result = false;
      summary.Append(Texts::kNoLibFolder);
    }
  }
  appletDirectory = Below(appletDirectory, Product::kAppletFolder);
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok,
                      "checking if JavaHome/lib/applet exists", false)) {
    // Written down first: the uninstall takes away what an install made.
    static_cast<void>(NoteMadeFolder(appletDirectory));
    NoteMade(madeHolders, appletDirectory);
    if (!log->LogResult(gLocalFileSystem.CreateDirectoryPath(appletDirectory).IsSuccess(),
                        "couldn't create applet subdirectory", true)) {
      result = false;
      summary.Append(Texts::kNoAppletFolder);
    }
  }
  return result;
}

bool CInstaller::CopyArchive(CFSPath& targetDirectory) {
  targetDirectory = Below(targetDirectory, Product::kArchiveFileName);
  const CFSPath& destination = targetDirectory;

  CFSPath source;
  if (!log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, source).IsSuccess(),
                      "couldn't read kAppDir", true)) {
    summary.Append(Texts::kNoApplicationDirectory);
    return false;
  }
  const CFSPath applicationDirectory(source);
  source = Below(source, Product::kArchiveFileName);
  if (!log->LogResult(gLocalFileSystem.CheckIsFile(source) == Ok, "source file missing", true)) return false;
  // Only the archive delivered with this program, held while it is copied;
  // any other is as good as missing.
  const CCompanion::State archive =
      CheckDelivered(archiveFile, applicationDirectory, Product::kArchiveFileName, DeliveredDigests().archive);
  if (archive == CCompanion::State::kNotOurs || archive == CCompanion::State::kCannotHold) {
    log->LogResult(false, "source file missing", true);
    return false;
  }

  const bool destinationExists = gLocalFileSystem.CheckIsFile(destination) == Ok;
  log->LogResult(!destinationExists, "dest JAR already exists", true);
  if (destinationExists &&
      // Ours to replace: a read-only mark (an archive copied from a CD by an
      // earlier version) is cleared, as the uninstall clears it.
      !log->LogStatus(gLocalFileSystem.DeleteFile(destination, true), "couldn't delete pre-existing JAR", true)) {
    // No one can close the browsers for an unattended install: the new
    // archive waits beside the old one and takes its place at restart.
    if (silent) return ReplaceAtRestart(source, destination);
    if (!inUseNoticeGiven) {
      // A browser still holds the older archive: tell the user once per run.
      for (const char* paragraph : Texts::kArchiveInUse) summary.Append(paragraph);
      inUseNoticeGiven = true;
      warning = true;
      return false;
    }
  }

  // An uninstall's pending removal of the archive, or an earlier install's
  // pending replacement of it, would undo this copy at the restart.
  if (!CancelPendingOnArchive(destination)) return false;
  // Onto the archive's own name: a folder of that name is a failure, never
  // a place to copy into.
  const RStatus copied = CopyOnto(source, destination, false);
  log->Printf("attempting to copy %s to %s\n", source.GetNative(), destination.GetNative());
  if (copied.IsSuccess() && !destinationExists) NoteMade(madeFiles, destination);
  return log->LogStatus(copied, "copy operation", false);
}

bool CInstaller::ReplaceAtRestart(const CFSPath& source, const CFSPath& destination) {
  CFSPath pending;
  if (destination.GetPart(CFSPath::kParent, pending).IsFailure()) return false;
  pending = Below(pending, Product::kPendingArchiveFileName);
  // What an earlier run left waiting goes; this run's replacement comes after.
  if (!CancelPendingOnArchive(destination)) return false;
  if (!log->LogStatus(CopyOnto(source, pending, true), "copying JAR file beside the one in use", false) ||
      !log->LogStatus(gLocalFileSystem.ReplaceAtRestart(pending, destination), "replacing it at restart", false)) {
    return false;
  }
  log->Printf("%s replaces %s when Windows restarts\n", pending.GetNative(), destination.GetNative());
  restartNeeded = true;
  return true;
}

bool CInstaller::CancelPendingOnArchive(const CFSPath& archive) {
  CFSPath folder;
  if (archive.GetPart(CFSPath::kParent, folder).IsFailure()) return true;
  PendingTarget targets[] = {{archive}, {Below(folder, Product::kPendingArchiveFileName)}};
  return CheckPending(targets, 2);
}

void CInstaller::ProbeOperatingSystem() {
  OSVERSIONINFOEXA version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  auto* record = reinterpret_cast<OSVERSIONINFOA*>(&version);
  if (log->LogResult(Platform::Win32().GetVersionExA(record) != FALSE, "couldn't read OSVersionInfoEx", true)) return;
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  if (!log->LogResult(Platform::Win32().GetVersionExA(record) != FALSE, "couldn't read GetVersionEx", true)) {
    summary.Append(Texts::kNoOperatingSystem);
  }
}

bool CUninstaller::FindAppletDirectory(const CString& keyPath, CFSPath& appletDirectory) {
  CFSPath home;
  if (FindJavaHome(log.get(), keyPath, home) != JavaHomeLookup::kFound) return false;
  appletDirectory = AppletDirectoryOf(home);
  return true;
}

void CUninstaller::RemovePendingArchive(const CFSPath& appletDirectory) {
  // A new archive an unattended install left waiting for a restart would
  // take the old one's place again: its replacement is cancelled and the
  // copy goes (at the restart, after that, when it is in use).
  PendingTarget pending[] = {{Below(appletDirectory, Product::kPendingArchiveFileName)}};
  static_cast<void>(CancelPendingOperations(pending, *log));
  static_cast<void>(removal.RemoveFile(pending[0].path));
}

void CUninstaller::RemoveMadeFolders(const CFSPath& appletDirectory) {
  // Only when an install of ours made it and nothing is in it now (a folder
  // is deleted only when empty).
  if (RecordsMadeFolder(appletDirectory) && gLocalFileSystem.DeleteDirectory(appletDirectory, false).IsSuccess()) {
    log->Printf("removed %s\n", appletDirectory.GetNative());
  }
}

bool CUninstaller::RemoveArchive(const CFSPath& appletDirectory) {
  RemovePendingArchive(appletDirectory);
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
    RemoveMadeFolders(appletDirectory);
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
    RemovePendingArchive(appletDirectory);
    const CFSPath archive = Below(appletDirectory, Product::kArchiveFileName);
    if (gLocalFileSystem.CheckIsFile(archive) != Ok || removal.RemoveFile(archive) != CRemoval::Outcome::kGone) continue;
    log->PutString("removing ");
    log->PutString(name.GetText());
    log->WriteLine(" - succeeded");
    result = true;
  }
  return result;
}

bool CUninstaller::SunPluginLeft() const {
  // The runtimes an install may have placed the archive for: 1.4, 1.3 and
  // every version named under the plug-in key.
  const auto archiveThere = [&](const CString& keyPath) {
    CFSPath home;
    if (FindJavaHome(nullptr, keyPath, home) != JavaHomeLookup::kFound) return false;
    return StillThere(Below(AppletDirectoryOf(home), Product::kArchiveFileName));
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
