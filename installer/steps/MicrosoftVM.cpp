// The Microsoft Java VM: the archive's tree is unpacked by the unzip tool
// delivered beside the installer into the VM's class folder under the
// Windows directory (JAVA\lib, else JAVA\trustlib). Here are its install
// step, its removal and whether anything of it is left, over the same names
// (JavaVmKinds.h).
#include <cstring>
#include <memory>
#include <new>

#include "installer/product/ArchiveListing.h"
#include "installer/product/Companions.h"
#include "installer/product/ExactPaths.h"
#include "installer/product/PendingRemovals.h"
#include "installer/product/Product.h"
#include "installer/product/Program.h"
#include "installer/product/Record.h"
#include "installer/product/Texts.h"
#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"
#include "library/core/CStream.h"
#include "library/core/CWideString.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/Seam.h"

using namespace Vantu;

namespace {

// Starts the unzip tool delivered in directory, by its full path and only
// when it is a file there (a bare name would let the search path start
// another "unzip.exe" with the program's rights), with directory as its
// current directory, in a job that ends it with this program. Where the
// system refuses the job, the tool runs without one (the log says so); the
// wait's bound still ends it.
bool StartUnzipTool(CLogStream& log, const CFSPath& directory, const CString& parameters, CStartedProgram& tool) {
  const CFSPath path = Below(directory, Product::kUnzipFileName);
  if (gLocalFileSystem.CheckIsFile(path) != Ok) return false;
  // Both are exact local paths (ANSI, or a short name), so each converts
  // back to exactly the file the system named.
  const CWideString program(path.GetNative());
  const CWideString arguments(parameters.GetText());
  const CWideString folder(directory.GetNative());
  if (!StartProgram(program.GetBuffer(), arguments.GetBuffer(), folder.GetBuffer(), {CREATE_NO_WINDOW, true, false},
                    tool)) {
    return false;
  }
  if (!tool.tied) log.LogResult(false, "couldn't tie unzip.exe to this program's end", false);
  return true;
}

// The folders under org that the archive names (ArchiveListing.h), read
// from its directory; "" when it cannot be read.
CString ArchiveOrgFolders(const CFSPath& archive) {
  CFileStream file;
  int32_t length = 0;
  if (file.Open(archive, SF_ReadOnly | SF_OpenExisting).IsFailure() || !file.GetLength(length)) return CString();
  const int32_t tailLength = length < kMaxArchiveTail ? length : kMaxArchiveTail;
  std::unique_ptr<uint8_t[]> tail(new (std::nothrow) uint8_t[tailLength > 0 ? tailLength : 1]);
  int32_t done = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  if (!tail || !file.Seek(length - tailLength) || !file.Read(tailLength, tail.get(), &done) || done != tailLength ||
      !FindCentralDirectory(tail.get(), tailLength, length, offset, size)) {
    return CString();
  }
  std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
  if (!directory || !file.Seek(static_cast<int32_t>(offset)) ||
      !file.Read(static_cast<int32_t>(size), directory.get(), &done) || done != static_cast<int32_t>(size)) {
    return CString();
  }
  return OrgFoldersOfDirectory(directory.get(), size);
}

}  // namespace

namespace {

constexpr size_t kMaxPendingTargets = 32;
// The unzip tool's exit status when a file in use waits for the restart.
constexpr unsigned long kClassesAtRestart = 1;

}  // namespace

bool CInstaller::CancelPendingRemovals(const CFSPath& classDirectory, const CFSPath& org, const CString& orgFolders,
                                       CString& orgBefore) {
  // The package folders, org, then org's folders (the delivered archive
  // holds a few; any beyond the bound are not looked for).
  PendingTarget targets[kMaxPendingTargets];
  size_t count = 0;
  for (const char* package : Product::kPackageDirectories) targets[count++] = {Below(classDirectory, package), true};
  targets[count++] = {org, false};
  const size_t firstOrgFolder = count;
  ForEachRecordElement(orgFolders, [&](const char* name, const RecordElement& parsed) {
    if (parsed.usable && parsed.classFolder == nullptr && count < kMaxPendingTargets) {
      targets[count++] = {Below(org, name), true};
    }
  });
  if (!CheckPending(targets, count)) return false;
  // Taken out of what was there before, each becomes the record's again.
  CString kept;
  ForEachRecordElement(orgBefore, [&](const char* name, const RecordElement&) {
    bool ours = false;
    for (size_t i = firstOrgFolder; i < count; ++i) {
      CString folderName;
      if (targets[i].cancelledItself && targets[i].path.GetPartText(CFSPath::kFileName, folderName).IsSuccess() &&
          StrCompareNoCase(folderName.GetText(), name) == 0) {
        ours = true;
      }
    }
    if (!ours) {
      kept.Append(name);
      kept.Append("|");
    }
  });
  orgBefore = kept;
  return true;
}

bool CInstaller::InstallForMicrosoftVM() {
  log->WriteLine("\nIE installation\n---------------\n");

  CFSPath classDirectory;
  const RStatus windows = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, classDirectory);
  if (!log->LogStatus(windows, "Unable to get Windows system dir", true)) {
    if (!silent) Platform::Win32().MessageBoxA(nullptr, Texts::kNoWindowsDirectory, Texts::kErrorCaption, MB_ICONHAND);
    return false;
  }
  classDirectory = Below(classDirectory, Product::kJavaDirectory);
  const CFSPath javaDirectory(classDirectory);

  const char* classFolder = Product::kLibFolder;
  classDirectory = Below(classDirectory, classFolder);
  if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(classDirectory), classDirectory.GetNative(), false)) {
    classDirectory.Assign(javaDirectory);
    classFolder = Product::kTrustlibFolder;
    classDirectory = Below(classDirectory, classFolder);
    if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(classDirectory), classDirectory.GetNative(), false)) {
      return false;
    }
  }

  // The directory goes to the unzip tool as one argument: a blank in it
  // would split it in two, so such a directory is quoted.
  CString outdir(classDirectory.GetNative());
  if (outdir.FindChar(' ', 0) >= 0) {
    outdir.Insert("\"", 0);
    outdir.Append("\"");
  }
  // "-o -R NovraApplet.jar -d <outdir> -x META-INF/*", with the directory:
  // a class file a running VM holds is replaced when Windows restarts.
  CString parameters("-o -R NovraApplet.jar -d ");
  parameters.Append(outdir.GetText());
  parameters.Append(" -x META-INF/*");

  CFSPath applicationDirectory;
  const bool haveAppDir =
      log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, applicationDirectory).IsSuccess(),
                     "couldn't read kAppDir", true);
  // The tool and the archive it unpacks are the ones delivered with this
  // program, held from here on; anything else is neither started nor
  // unpacked. (A missing one is the tool's start's, or the tool's, to tell.)
  if (haveAppDir) {
    const auto refused = [](CCompanion::State state) {
      return state == CCompanion::State::kNotOurs || state == CCompanion::State::kCannotHold;
    };
    if (refused(CheckDelivered(archiveFile, applicationDirectory, Product::kArchiveFileName,
                               DeliveredDigests().archive))) {
      summary.Append(Texts::kMicrosoftVmNotExtracted);
      return false;
    }
    if (refused(CheckDelivered(toolFile, applicationDirectory, Product::kUnzipFileName, DeliveredDigests().tool))) {
      log->LogResult(false, "Unpacking Novra JAR file", false);
      summary.Append(Texts::kMicrosoftVmNotStarted);
      return false;
    }
  }
  // What is under org before the extraction is someone else's (or an
  // earlier installation's, which its own record names).
  const CFSPath org = Below(classDirectory, Product::kOrgRoot);
  const CString orgFolders = ArchiveOrgFolders(Below(applicationDirectory, Product::kArchiveFileName));
  // An uninstall that found files in use left their removal to the restart,
  // which would take away what this extraction places: those removals go
  // first. A folder under org whose own removal was pending is one an
  // install of ours placed (the uninstall removes only those), so it stays
  // in the record.
  CString orgBefore = FolderNames(org);
  if (haveAppDir && !CancelPendingRemovals(classDirectory, org, orgFolders, orgBefore)) {
    summary.Append(Texts::kMicrosoftVmNotStarted);
    return false;
  }
  // Written down before anything is placed: the folders under org that the
  // archive holds and that are not there yet. An install ended at any moment
  // leaves the next uninstall able to remove them, and the next install
  // able to tell them from someone else's.
  CString toPlace;
  AddPackages(toPlace, classFolder, orgFolders, orgBefore);
  const bool recorded =
      haveAppDir && log->LogResult(WriteOrgRecord(toPlace, false), "couldn't record what is about to be placed", true);
  CStartedProgram tool;
  // What the extraction makes where nothing was can be taken back.
  const auto noteIfAbsent = [&](const CFSPath& folder) {
    if (recorded && gLocalFileSystem.GetKind(folder) == E_NotFound) NoteMade(madeFolders, folder);
  };
  for (const char* package : Product::kPackageDirectories) noteIfAbsent(Below(classDirectory, package));
  noteIfAbsent(org);
  const bool started = recorded && StartUnzipTool(*log, applicationDirectory, parameters, tool);
  if (!log->LogResult(started, "Unpacking Novra JAR file", false)) {
    summary.Append(Texts::kMicrosoftVmNotStarted);
    return false;
  }

  // The tool's end is part of the wait: a package directory left by an
  // earlier installation says nothing about this extraction, and the final
  // box must not appear while the tool still writes.
  // Still writing after the bound, the tool is ended rather than left to
  // write into the class directory after the step has failed.
  const CFSPath packageDirectory = Below(classDirectory, Product::kPackageDirectory);
  const ProgramEnd end = WaitForProgram(tool, Product::kMaxWaits, Product::kWaitPeriodMs);
  // The tool's 1: done, but a class file in use is replaced at restart.
  const bool atRestart = end.exitCode == kClassesAtRestart;
  const bool found = end.ended && (end.exitCode == 0 || atRestart) &&
                     gLocalFileSystem.CheckIsDirectory(packageDirectory) == Ok;
  if (found) {
    if (atRestart) {
      log->WriteLine("class files in use are replaced when Windows restarts");
      restartNeeded = true;
      summary.Append(Texts::kInstalledAtRestart);
    }
    CString placed;
    AddPackages(placed, classFolder, FolderNames(org), orgBefore);
    NotePlacedOrgPackages(placed);
    ForEachRecordElement(placed, [&](const char*, const RecordElement& element) {
      if (element.usable) NoteMade(madeFolders, Below(org, element.name));
    });
    // What really appeared goes into the record at once, whatever the later
    // steps do.
    log->LogResult(WriteOrgRecord(orgPackages, false), "couldn't record what was placed", true);
    log->Printf("novra3 appearred after %d checks\n", end.waits);
    vmList.Append(Texts::kMicrosoftVmLine);
    return true;
  }
  if (end.ended && end.exitCode != 0) log->Printf("unzip.exe failed with exit code %lu\n", end.exitCode);
  log->WriteLine("novra3 didn't appear after 15 seconds");
  summary.Append(Texts::kMicrosoftVmNotExtracted);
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
  javaDirectory = Below(javaDirectory, Product::kJavaDirectory);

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

  const CFSPath lib = Below(javaDirectory, Product::kLibFolder);
  const CFSPath trustlib = Below(javaDirectory, Product::kTrustlibFolder);
  // The layout looked at first (lib when it holds novra3, else trustlib), and
  // the only one with the step's usual lines, when it holds our package.
  const char* layout = nullptr;
  const bool libLayout = gLocalFileSystem.CheckIsDirectory(Below(lib, Product::kPackageDirectory)) == Ok;
  legacyClassFolder = libLayout ? Product::kLibFolder : Product::kTrustlibFolder;
  if (libLayout) {
    layout = Product::kLibFolder;
    // Every package directory of the lib layout must be there to go.
    if (!remove(Below(lib, Product::kPackageDirectory), "Cannot remove Java/lib/novra3 directory")) result = false;
    const CFSPath org = Below(lib, Product::kOrgRoot);
    if (gLocalFileSystem.CheckIsDirectory(org) != Ok) {
      log->WriteLine("Cannot remove Java/lib/org directory");
      result = false;
    } else if (!RemoveOwnOrgPackages(org, Product::kLibFolder, true, "Cannot remove Java/lib/org directory")) {
      result = false;
    }
    if (!remove(Below(lib, Product::kOlderPackageDirectory), "Cannot remove Java/lib/novra directory")) result = false;
    log->WriteLine("uninstall from WINDIR/Java/lib successful");
  } else if (gLocalFileSystem.CheckIsDirectory(Below(trustlib, Product::kPackageDirectory)) == Ok) {
    layout = Product::kTrustlibFolder;
    if (!remove(Below(trustlib, Product::kPackageDirectory), "Cannot remove Java/trustlib/novra3 directory")) result = false;
    const CFSPath novra = Below(trustlib, Product::kOlderPackageDirectory);
    if (gLocalFileSystem.CheckIsDirectory(novra) == Ok &&
        !remove(novra, "Cannot remove Java/trustlib/novra directory")) {
      result = false;
    }
    const CFSPath org = Below(trustlib, Product::kOrgRoot);
    if (gLocalFileSystem.CheckIsDirectory(org) == Ok &&
        !RemoveOwnOrgPackages(org, Product::kTrustlibFolder, true, "Cannot remove Java/trustlib/org directory")) {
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
  for (const char* classFolder : Product::kClassFolders) {
    if (layout != nullptr && std::strcmp(layout, classFolder) == 0) continue;
    const CFSPath classDirectory = Below(javaDirectory, classFolder);
    for (const char* package : Product::kPackageDirectories) {
      const CFSPath directory = Below(classDirectory, package);
      if (gLocalFileSystem.GetKind(directory) == E_NotFound) continue;
      if (RemoveNamed(directory) != CRemoval::Outcome::kGone) result = false;
    }
    if (!RemoveOwnOrgPackages(Below(classDirectory, Product::kOrgRoot), classFolder, false, nullptr)) result = false;
  }
  return result;
}


bool CUninstaller::MicrosoftVmLeft() const {
  CFSPath windows;
  // Where the Windows directory cannot be found, nothing can be told.
  if (gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, windows).IsFailure()) return true;
  const CFSPath java = Below(windows, Product::kJavaDirectory);
  for (const char* classFolder : Product::kClassFolders) {
    const CFSPath directory = Below(java, classFolder);
    for (const char* package : Product::kPackageDirectories) {
      if (StillThere(Below(directory, package))) return true;
    }
    bool orgPackage = false;
    const CFSPath org = Below(directory, Product::kOrgRoot);
    ForEachRecordElement(record.text, [&](const char*, const RecordElement& parsed) {
      orgPackage = orgPackage || !parsed.usable || (Applies(parsed, classFolder) && StillThere(Below(org, parsed.name)));
    });
    if (orgPackage) return true;
  }
  return false;
}
