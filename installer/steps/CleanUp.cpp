// The last step of each run: remove what was delivered (install) or the
// uninstaller itself, through a batch that outlives the program.
#include "installer/product/CleanupBatch.h"
#include "installer/product/ExactPaths.h"
#include "installer/product/Locations.h"
#include "installer/product/Product.h"
#include "installer/product/Program.h"
#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"
#include "library/core/CWideString.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/ScopedHandles.h"

#include <cstddef>
#include <cwchar>
#include <memory>

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::Win32;

namespace {

// Writes the batch file afresh; false when it cannot be created or written
// whole. A batch cut short (a full disk) could name another file in a cut
// "del" line: it is deleted, never started.
bool WriteBatch(CLogStream& log, const CFSPath& batchPath, const CString& text) {
  ScopedHandle file(Win32().CreateFileA(batchPath.GetNative(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!log.LogResult(file.IsValid(), "invalid handle value", true)) return false;
  DWORD written = 0;
  const bool whole = Win32().WriteFile(file.Get(), text.GetText(), static_cast<DWORD>(text.GetLength()), &written,
                                       nullptr) != FALSE &&
                     written == static_cast<DWORD>(text.GetLength());
  file.Reset();
  if (whole) return true;
  // The batch is ours and half of it must not run: it goes now.
  static_cast<void>(gLocalFileSystem.DeleteFile(batchPath, false));
  return log.LogResult(false, "invalid handle value", true);
}

// The system's own command interpreter, by its full path ("" when the
// system directory cannot be had).
std::unique_ptr<wchar_t[]> CommandInterpreter() {
  constexpr wchar_t kName[] = L"\\cmd.exe";
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = Win32().GetSystemDirectoryW(system, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) system[0] = 0;
  std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[MAX_PATH + sizeof kName / sizeof kName[0]]);
  if (!path) return path;
  std::wcscpy(path.get(), system);
  if (system[0] != 0) std::wcscat(path.get(), kName);
  return path;
}

// Starts the batch hidden, at idle priority, with this program raised
// above it; it is never waited for.
bool StartBatch(CLogStream& log, const CFSPath& directory) {
  // The system's interpreter by its full path, the batch by its name in its
  // own folder (the current directory): no folder name reaches the command
  // line, so nothing in one is expanded or searched. /D leaves out the
  // AutoRun commands of the Command Processor keys, /V:OFF delayed expansion
  // ("!x!"), whatever those keys say; /E:ON keeps the commands the batch
  // uses. Its console stays hidden rather than absent: the interpreter the
  // uninstaller's batch starts last needs one to outlive it.
  const std::unique_ptr<wchar_t[]> interpreter = CommandInterpreter();
  const CWideString folder(directory.GetNative());
  CStartedProgram batch;
  const bool started = interpreter && interpreter[0] != 0 && directory.IsValid() &&
                       StartProgram(interpreter.get(), kBatchArguments, folder.GetBuffer(),
                                    {IDLE_PRIORITY_CLASS, false, true}, batch);
  return log.LogResult(started, "couldn't create process for bat file", true);
}

// The running program's own file name, which the batch deletes once the
// program has exited; empty when it cannot be found.
CString OwnFileName() {
  CFSPath own;
  CString name;
  if (GetOwnFile(own).IsSuccess() && own.GetPartText(CFSPath::kFileName, name).IsSuccess()) return name;
  return CString();
}

// Writes and starts the batch that deletes files of directory, each by the
// name the command interpreter reads; a file it cannot name stays, and the
// log says so.
// The most files a batch deletes: the archive, the unzip tool and the
// program itself.
constexpr int32_t kMaxBatchFiles = 3;

bool RunCleanupBatchOf(CLogStream& log, const CFSPath& directory, const char* const* fileNames, int32_t fileCount,
                       const char* folderToRemove) {
  const CFSPath batchPath = Below(directory, Product::kBatchFileName);
  CString names[kMaxBatchFiles];
  const char* texts[kMaxBatchFiles];
  int32_t count = 0;
  for (int32_t i = 0; i < fileCount && directory.IsValid(); ++i) {
    const char* fileName = fileNames[i];
    if (*fileName == '\0') continue;
    const CFSPath file = Below(directory, fileName);
    // A read-only file (a delivery copied from a CD) is not forced: it stays,
    // rather than keep the batch retrying it for a day.
    bool readOnly = false;
    if (gLocalFileSystem.GetAttribute(file, CFileSystem::kReadOnly, readOnly).IsSuccess() && readOnly) {
      log.Printf("%s is read-only; it stays\n", file.GetNative());
    } else if (NameForBatch(file, names[count])) {
      texts[count] = names[count].GetText();
      ++count;
    } else {
      log.Printf("no name for %s in the clean up batch; it stays\n", file.GetNative());
    }
  }
  const CString text = BuildCleanupBatch(texts, count, Product::kBatchFileName, folderToRemove);
  // Without the directory every path is empty, and creating the batch fails.
  return WriteBatch(log, batchPath, text) && StartBatch(log, directory);
}

template <size_t N>
bool RunCleanupBatch(CLogStream& log, const CFSPath& directory, const char* const (&fileNames)[N],
                     const char* folderToRemove = nullptr) {
  static_assert(N <= kMaxBatchFiles);
  return RunCleanupBatchOf(log, directory, fileNames, static_cast<int32_t>(N), folderToRemove);
}

}  // namespace

void CInstaller::CleanUp() {
  log->WriteLine("\nCleaning up...\n--------------\n");
  // The program is then the uninstaller the entry starts: deleting it, or
  // anything beside it, would leave the product impossible to remove.
  if (RunsFromProductFolder()) {
    log->WriteLine("this program runs from the product folder; nothing there is deleted");
    return;
  }
  CFSPath directory;
  const bool haveDirectory = log->LogResult(
      gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, directory).IsSuccess(),
      "couldn't get kApplication dir", true);
  if (haveDirectory) {
    for (const char* name : {Product::kArchiveFileName, Product::kUnzipFileName, Product::kLicenseFileName}) {
      const CFSPath file = Below(directory, name);
      if (gLocalFileSystem.DeleteFile(file, false).IsFailure()) {
        log->Printf("couldn't delete file %s\n", file.GetNative());
      }
    }
  }

  // The batch tries the two tools again (in case the direct deletion found
  // them still in use) and the program's own file, by its own name.
  const CString self = OwnFileName();
  static_cast<void>(
      RunCleanupBatch(*log, directory, {Product::kUnzipFileName, Product::kArchiveFileName, self.GetText()}));
}

bool CUninstaller::CleanUp() {
  log->WriteLine("\nCleaning up...\n--------------\n");
  if (entryKept) {
    log->WriteLine("the uninstaller stays with the entry; no clean up subprocess is started");
    return false;
  }
  if (!fromProductFolder) {
    // Another copy of the program (the delivery's, say): the placed
    // uninstaller went with the entry, and this file is not ours to delete.
    log->WriteLine("this program is not the placed uninstaller; it stays where it is");
    return true;
  }
  CFSPath directory;
  if (!log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, directory).IsSuccess(),
                      "couldn't get kApplication dir", true)) {
    return false;
  }
  // A copy of a program from a CD keeps its read-only mark: the uninstaller
  // is ours, and the batch must be able to delete it.
  CFSPath own;
  if (GetOwnFile(own).IsSuccess()) {
    static_cast<void>(gLocalFileSystem.SetAttribute(own, CFileSystem::kReadOnly, false));
  }
  // The uninstaller deletes itself, by its own name, then its folder when
  // nothing else is in it.
  const CString self = OwnFileName();
  if (!RunCleanupBatch(*log, directory, {self.GetText()}, Product::kProductFolder)) return false;
  batchStarted = true;
  log->WriteLine("successfully started clean up subprocess");
  return true;
}
