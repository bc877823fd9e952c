// Installing for the Microsoft Java VM: the archive is unpacked by the unzip
// tool delivered beside the installer into the VM's class directory under
// the Windows directory, and the step waits for the package directory to
// appear there.
#include "installer/ArchiveListing.h"
#include "installer/Installer.h"
#include "installer/Launch.h"
#include "installer/Product.h"
#include "library/core/CStream.h"
#include "library/core/CWideString.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/ScopedHandles.h"

#include <memory>
#include <new>
#include <utility>

using namespace Vantu;
using Vantu::Platform::ScopedHandle;

namespace {

// The unzip tool's process, and the job that ends it when this program ends
// (a deployment tool that gives up on the install ends the program, and the
// tool must not go on writing into the class directory).
struct StartedTool {
  ScopedHandle process;
  ScopedHandle job;
};

// Starts the unzip tool delivered in directory, by its full path and only
// when it is a file there (a bare name would let the search path start
// another "unzip.exe" with the program's rights), with directory as its
// current directory. Returns the tool's process, or none when it did not
// start. Where the system refuses a job (a program in a job of its own on
// older Windows), the tool runs without one; the wait's bound still ends it.
StartedTool StartUnzipTool(CLogStream& log, const CFSPath& directory, const CString& parameters) {
  StartedTool tool;
  const CFSPath path = Below(directory, Product::kUnzipFileName);
  if (gLocalFileSystem.CheckIsFile(path) != Ok) return tool;
  // Both are exact local paths (ANSI, or a short name), so each converts
  // back to exactly the file the system named.
  const CWideString program(path.GetNative());
  const CWideString arguments(parameters.GetText());
  const CWideString folder(directory.GetNative());
  Platform::ScopedProcessInformation started;
  if (!StartSuspended(program.GetBuffer(), arguments.GetBuffer(), folder.GetBuffer(), CREATE_NO_WINDOW, started)) {
    return tool;
  }

  auto& os = Platform::Win32();
  tool.job = MakeKillOnCloseJob();
  if (!tool.job.IsValid() || !os.AssignProcessToJobObject(tool.job.Get(), started.process.Get())) {
    tool.job.Reset();
    log.LogResult(false, "couldn't tie unzip.exe to this program's end", false);
  }
  if (os.ResumeThread(started.thread.Get()) == static_cast<DWORD>(-1)) {
    // A tool that never runs extracts nothing: it did not start.
    os.TerminateProcess(started.process.Get(), ERROR_CANCELLED);
    return StartedTool();
  }
  tool.process = std::move(started.process);
  return tool;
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

bool CInstaller::InstallForMicrosoftVM() {
  log->WriteLine("\nIE installation\n---------------\n");

  CFSPath classDirectory;
  const RStatus windows = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, classDirectory);
  if (!log->LogStatus(windows, "Unable to get Windows system dir", true)) {
    if (!silent) Platform::Win32().MessageBoxA(nullptr, "Unable to get Windows directory location", "Error!", MB_ICONHAND);
    return false;
  }
  classDirectory = Below(classDirectory, "JAVA");
  const CFSPath javaDirectory(classDirectory);

  const char* classFolder = "lib";
  classDirectory = Below(classDirectory, classFolder);
  if (!log->LogStatus(gLocalFileSystem.CheckIsDirectory(classDirectory), classDirectory.GetNative(), false)) {
    classDirectory.Assign(javaDirectory);
    classFolder = "trustlib";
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
  // "-o NovraApplet.jar -d <outdir> -x META-INF/*", with the directory.
  CString parameters("-o NovraApplet.jar -d ");
  parameters.Append(outdir.GetText());
  parameters.Append(" -x META-INF/*");

  CFSPath applicationDirectory;
  const bool haveAppDir =
      log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, applicationDirectory).IsSuccess(),
                     "couldn't read kAppDir", true);
  // What is under org before the extraction is someone else's (or an
  // earlier installation's, which its own record names).
  const CFSPath org = Below(classDirectory, Product::kOrgRoot);
  const CString orgBefore = FolderNames(org);
  // Written down before anything is placed: the folders under org that the
  // archive holds and that are not there yet. An install ended at any moment
  // leaves the next uninstall able to remove them, and the next install
  // able to tell them from someone else's.
  CString toPlace;
  AddPackages(toPlace, classFolder, ArchiveOrgFolders(Below(applicationDirectory, Product::kArchiveFileName)),
              orgBefore);
  const bool recorded =
      haveAppDir && log->LogResult(WriteOrgRecord(toPlace, false), "couldn't record what is about to be placed", true);
  StartedTool started;
  if (recorded) started = StartUnzipTool(*log, applicationDirectory, parameters);
  const ScopedHandle& tool = started.process;
  if (!log->LogResult(tool.IsValid(), "Unpacking Novra JAR file", false)) {
    summary.Append("Unable to install Novra for Microsoft VM.\n\n");
    return false;
  }

  // The tool's end is part of the wait: a package directory left by an
  // earlier installation says nothing about this extraction, and the final
  // box must not appear while the tool still writes.
  const CFSPath packageDirectory = Below(classDirectory, Product::kPackageDirectory);
  auto& os = Platform::Win32();
  int checks = 0;
  const bool ended =
      WaitUntil([&] { return os.WaitForSingleObject(tool.Get(), 0) == WAIT_OBJECT_0; }, checks, tool.Get());
  DWORD exitCode = STILL_ACTIVE;
  if (!ended || !os.GetExitCodeProcess(tool.Get(), &exitCode)) {
    // Still writing after the bound: it is ended rather than left to write
    // into the class directory after the step has failed.
    os.TerminateProcess(tool.Get(), ERROR_TIMEOUT);
    exitCode = STILL_ACTIVE;
  }
  const bool found = exitCode == 0 && gLocalFileSystem.CheckIsDirectory(packageDirectory) == Ok;
  if (found) {
    AddPackages(orgPackages, classFolder, FolderNames(org), orgBefore);
    // What really appeared goes into the record at once, whatever the later
    // steps do.
    log->LogResult(WriteOrgRecord(orgPackages, false), "couldn't record what was placed", true);
    log->Printf("novra3 appearred after %d checks\n", checks);
    vmList.Append("\tMicrosoft Java VM\n");
    return true;
  }
  if (ended && exitCode != 0) log->Printf("unzip.exe failed with exit code %lu\n", static_cast<unsigned long>(exitCode));
  log->WriteLine("novra3 didn't appear after 15 seconds");
  summary.Append("Unable to extract Novra files for Microsoft VM installation.\n\n");
  return false;
}
