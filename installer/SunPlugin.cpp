// Installing for the Sun Java Plug-in: the archive is copied into lib\applet
// of the Java runtime that the plug-in uses, found through the registry:
// release 1.4, else 1.3, else a version named under the plug-in key. The
// first attempt that succeeds ends the step.
#include <cstring>

#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/core/CRegistryKey.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

// Adds the upgrade notice to the summary and sets warning. Each branch of InstallForSunPlugin
// calls it at most once before returning.
void CInstaller::AppendOutOfDateNotice() {
  summary.Append("Note that the Sun Java Plug-in version installed for use with your web browser   \n");
  summary.Append("is out of date, and has known bugs which affect the Novra Browser Controls.\n");
  summary.Append("Please consider upgrading by visiting\n\n");
  summary.Append("\t");
  summary.Append(Product::kJavaPluginDownload);
  summary.Append("\n\n");
  warning = true;
}

// Reads the MicroVersion string under keyPath; a key that will not open or a value that cannot be
// read is logged as a failure and gives false.
bool CInstaller::ReadMicroVersion(const char* keyPath, CString& text) {
  CRegistryKey key;
  if (!log->LogResult(key.Open(keyPath, CRegistryKey::ReadOnly), "couldn't open plug-in master reg key", true)) {
    return false;
  }
  if (!log->LogResult(key.QueryString("MicroVersion", text), "couldn't read MicroVersion", true)) return false;
  return true;
}

bool CInstaller::InstallForSunPlugin() {
  log->WriteLine("\nSun Plug-in installation\n------------------------\n");
  // The probe only logs, and adds a summary line when no version can be read; the steps below do
  // not depend on it.
  ProbeOperatingSystem();

  log->WriteLine("attempting 1.4 install");
  // Each attempt goes through InstallIntoJavaHome; the first to succeed records the runtime in
  // vmList and ends the step.
  if (log->LogResult(InstallIntoJavaHome(Product::kRuntime14Key), "copying JAR file to Sun Plug-in 1.4 dir", false)) {
    vmList.Append("\tSun Java VM version 1.4");
    CString micro;
    if (ReadMicroVersion(Product::kRuntime14Key, micro)) {
      // A micro version of "0" gives the notice and the vmList line Sun Java VM version 1.4.0.
      if (std::strcmp(micro.GetText(), "0") == 0) AppendOutOfDateNotice();
      vmList.Append(".");
      vmList.Append(micro.GetText());
    }
    vmList.Append("\n");
    return true;
  }

  log->WriteLine("attempting 1.3 install");
  if (log->LogResult(InstallIntoJavaHome(Product::kRuntime13Key), "copying JAR file to Sun Plug-in 1.3 dir", false)) {
    // Every 1.3 runtime is out of date.
    AppendOutOfDateNotice();
    vmList.Append("\tSun Java VM version 1.3");
    CString micro;
    if (ReadMicroVersion(Product::kRuntime13Key, micro)) {
      vmList.Append(".");
      vmList.Append(micro.GetText());
    }
    vmList.Append("\n");
    return true;
  }

  // Versions named under the plug-in key. Each name is the last qualifying
  // one the registry enumerates, compared byte by byte.
  CString newerThan13;
  CString newerThan14;
  {
    // The plug-in key and its iterator end with this block, before any attempt below.
    CRegistryKey plugin(Product::kPluginKey, CRegistryKey::ReadOnly);
    CRegistryKeyIterator versions(plugin);
    CString name;
    while (versions.Next(name)) {
      // The comparison is byte by byte: 1.3.1 and 1.4.2 both exceed 1.3, but 1.10 does not, since
      // 1 sorts before 3. A name such as 1.4.2 can land in both variables.
      if (std::strcmp(name.GetText(), "1.3") > 0) newerThan13 = name;
      if (std::strcmp(name.GetText(), "1.4") > 0) newerThan14 = name;
    }
  }

  bool result = false;
  // Builds the plug-in key path, a backslash and the version name: the key whose JavaHome the
  // attempt reads.
  const auto versionKey = [](const CString& name) {
    CString keyPath(Product::kPluginKey);
    keyPath.Append("\\");
    keyPath.Append(name.GetText());
    return keyPath;
  };
  const auto announce = [this](const CString& name) {
    CString line("attempting ");
    line.Append(name.GetText());
    line.Append(" install");
    log->WriteLine(line.GetText());
  };

  if (newerThan14.GetLength() > 0) {
    announce(newerThan14);
    if (log->LogResult(InstallIntoJavaHome(versionKey(newerThan14)), "copying JAR file to Sun 1.4 Plug-in dir",
                       false)) {
      result = true;
      // The notice follows whenever 1.4.0 appears anywhere in the name: 1.4.0_01 gets it, 1.4.1
      // does not.
      if (newerThan14.Find("1.4.0", 0) >= 0) AppendOutOfDateNotice();
      vmList.Append("\tSun Java VM version ");
      vmList.Append(newerThan14.GetText());
      vmList.Append("\n");
    }
  }
  // This is tried only when no name above 1.4 was found or its install failed. This attempt always
  // gives the notice, even when the name it holds is above 1.4.
  if (!result && newerThan13.GetLength() > 0) {
    announce(newerThan13);
    if (log->LogResult(InstallIntoJavaHome(versionKey(newerThan13)), "copying JAR file to Sun 1.3 Plug-in dir",
                       false)) {
      result = true;
      AppendOutOfDateNotice();
      vmList.Append("\tSun Java VM version ");
      vmList.Append(newerThan13.GetText());
      vmList.Append("\n");
    }
  }
  return result;
}

// The archive is copied only when the applet directory was found or made.
bool CInstaller::InstallIntoJavaHome(const CString& keyPath) {
  CFSPath appletDirectory;
  return PrepareAppletDirectory(keyPath, appletDirectory) && CopyArchive(appletDirectory);
}

bool CInstaller::PrepareAppletDirectory(const CString& keyPath, CFSPath& appletDirectory) {
  CRegistryKey key;
  if (!log->LogResult(key.Open(keyPath.GetText(), CRegistryKey::ReadOnly), "couldn't open plug-in reg key", true)) {
    return false;
  }
  // A failed lib creation sets result false but the applet step still runs, so both failures reach
  // the summary; no copy follows either way.
  bool result = true;
  CString javaHome;
  if (!log->LogResult(key.QueryString("JavaHome", javaHome), "couldn't read JavaHome", true)) {
    summary.Append("Unable to determine Java Home directory.\n");
    return false;
  }
  CFSPath home;
  home.SetLocal(javaHome.GetText());
  appletDirectory.Assign(home);
  // JavaHome must already exist: only lib and applet below it are ever created.
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok, "Java Home directory doesn't exist",
                      true)) {
    summary.Append("Java Home directory does not exist.\n");
    return false;
  }

  appletDirectory = Below(appletDirectory, "lib");
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok, "checking if JavaHome/lib exists",
                      false)) {
    if (!log->LogResult(gLocalFileSystem.CreateDirectoryPath(appletDirectory).IsSuccess(),
                        "couldn't create lib directory", true)) {
      result = false;
      summary.Append("Unable to create lib subdirectory.\n");
    }
  }
  appletDirectory = Below(appletDirectory, "applet");
  if (!log->LogResult(gLocalFileSystem.CheckIsDirectory(appletDirectory) == Ok,
                      "checking if JavaHome/lib/applet exists", false)) {
    if (!log->LogResult(gLocalFileSystem.CreateDirectoryPath(appletDirectory).IsSuccess(),
                        "couldn't create applet subdirectory", true)) {
      result = false;
      summary.Append("Unable to create applet subdirectory.\n");
    }
  }
  return result;
}

bool CInstaller::CopyArchive(CFSPath& targetDirectory) {
  // The caller's targetDirectory becomes the archive's own path, and destination refers to that
  // same object.
  targetDirectory = Below(targetDirectory, Product::kArchiveFileName);
  const CFSPath& destination = targetDirectory;

  CFSPath source;
  if (!log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, source).IsSuccess(),
                      "couldn't read kAppDir", true)) {
    summary.Append("Unable to determine temp directory.\n");
    return false;
  }
  source = Below(source, Product::kArchiveFileName);
  if (!log->LogResult(gLocalFileSystem.CheckIsFile(source) == Ok, "source file missing", true)) return false;

  const bool destinationExists = gLocalFileSystem.CheckIsFile(destination) == Ok;
  // Logs a line only when the archive already exists.
  log->LogResult(!destinationExists, "dest JAR already exists", true);
  if (destinationExists &&
      !log->LogStatus(gLocalFileSystem.DeleteFile(destination, false), "couldn't delete pre-existing JAR", true)) {
    // Only the first failed delete in a run writes the notice and ends the attempt. A later one
    // falls through to the copy, which is told not to overwrite.
    if (!inUseNoticeGiven) {
      // A browser still holds the older archive: tell the user once per run.
      summary.Append("An older version of the Novra Browser Controls appears to be in use.\n");
      summary.Append("This is preventing installation for some Java VMs on your system.\n");
      summary.Append("Please close all browser windows and repeat Browser Control installation.\n");
      inUseNoticeGiven = true;
      warning = true;
      return false;
    }
  }

  const RStatus copied = gLocalFileSystem.Copy(source, destination, gLocalFileSystem, false);
  // The attempt is logged after the copy; the next line logs and returns the copy's status.
  log->Printf("attempting to copy %s to %s\n", source.GetNative(), destination.GetNative());
  return log->LogStatus(copied, "copy operation", false);
}

void CInstaller::ProbeOperatingSystem() {
  OSVERSIONINFOEXA version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  // The extended record starts with the plain record's fields, so a pointer to it can serve as
  // one.
  auto* record = reinterpret_cast<OSVERSIONINFOA*>(&version);
  if (log->LogResult(Platform::Win32().GetVersionExA(record) != FALSE, "couldn't read OSVersionInfoEx", true)) return;
  // When the extended size is refused, the call is repeated with the plain size that older Windows
  // accepts.
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  if (!log->LogResult(Platform::Win32().GetVersionExA(record) != FALSE, "couldn't read GetVersionEx", true)) {
    summary.Append("Unable to determine operating system.\n");
  }
}
