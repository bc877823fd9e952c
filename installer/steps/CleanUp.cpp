// The last step of each run: remove what was delivered (install) or the
// uninstaller itself, through a batch that outlives the program.
#include "installer/product/CleanupBatch.h"
#include "installer/product/ExactPaths.h"
#include "installer/product/Locations.h"
#include "installer/product/OwnFile.h"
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
  // Never through a link someone laid in the delivery folder.
  ScopedHandle file = OpenOwnFile(batchPath, OwnFileMode::kEmptied);
  if (!log.LogResult(file.IsValid(), "invalid handle value", true)) return false;
  DWORD written = 0;
  const bool whole = Win32().WriteFile(file.Get(), text.GetText(), static_cast<DWORD>(text.GetLength()), &written,
                                       nullptr) != FALSE &&
                     written == static_cast<DWORD>(text.GetLength());
  if (file.Close() && whole) return true;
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
// above it, and with the person's rights when asked (personRights: a batch
// in a folder the person can write, which only deletes what the person may
// delete anyway); it is never waited for. The interpreter starts in folder
// with arguments (kBatchArguments or kFolderBatchArguments).
bool StartBatch(CLogStream& log, const CFSPath& folder, const wchar_t* arguments, bool personRights) {
  // The system's interpreter by its full path, the batch by its name in its
  // own folder: no folder name of the machine's reaches the command line, so
  // nothing in one is expanded or searched. /D leaves out the AutoRun
  // commands of the Command Processor keys, /V:OFF delayed expansion
  // ("!x!"), whatever those keys say; /E:ON keeps the commands the batch
  // uses. Its console stays hidden rather than absent: the interpreter the
  // uninstaller's batch starts last needs one to outlive it.
  ScopedHandle token;
  if (personRights) {
    token = PersonToken();
    // Without the person's rights nothing is started: the files stay.
    if (!log.LogResult(token.IsValid(), "couldn't make the person's rights for the clean up batch", true)) return false;
  }
  const std::unique_ptr<wchar_t[]> interpreter = CommandInterpreter();
  const CWideString directory(folder.GetNative());
  CStartedProgram batch;
  StartOptions options{IDLE_PRIORITY_CLASS, false, true};
  options.token = token.IsValid() ? token.Get() : nullptr;
  const bool started = interpreter && interpreter[0] != 0 && folder.IsValid() &&
                       StartProgram(interpreter.get(), arguments, directory.GetBuffer(), options, batch);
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
// log says so. The last of the names is the running program's own file.
// removesProductFolder: directory is the product folder, which the batch
// removes last, once it is empty.
// The most files a batch deletes: the archive, the unzip tool, the licence
// and the program itself.
constexpr int32_t kMaxBatchFiles = 4;

bool RunCleanupBatchOf(CLogStream& log, const CFSPath& directory, const char* const* fileNames, int32_t fileCount,
                       bool removesProductFolder, bool personRights) {
  const CFSPath batchPath = Below(directory, Product::kBatchFileName);
  CString names[kMaxBatchFiles];
  const char* texts[kMaxBatchFiles];
  int32_t count = 0;
  int32_t running = -1;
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
      if (i == fileCount - 1) running = count;
      ++count;
    } else {
      log.Printf("no name for %s in the clean up batch; it stays\n", file.GetNative());
    }
  }
  CString systemFolder;
  if (!log.LogResult(SystemFolderForBatch(systemFolder), "no name for the system folder in the clean up batch", true)) {
    return false;
  }
  const CString text = BuildCleanupBatch(texts, count, running, Product::kBatchFileName, systemFolder.GetText(),
                                         removesProductFolder ? Product::kProductFolder : nullptr);
  // Without the directory every path is empty, and creating the batch fails.
  if (!WriteBatch(log, batchPath, text)) return false;
  if (!removesProductFolder) return StartBatch(log, directory, kBatchArguments, personRights);
  CFSPath parent;
  static_cast<void>(directory.GetPart(CFSPath::kParent, parent));
  return StartBatch(log, parent, kFolderBatchArguments, personRights);
}

template <size_t N>
bool RunCleanupBatch(CLogStream& log, const CFSPath& directory, const char* const (&fileNames)[N],
                     bool removesProductFolder, bool personRights) {
  static_assert(N <= kMaxBatchFiles);
  return RunCleanupBatchOf(log, directory, fileNames, static_cast<int32_t>(N), removesProductFolder, personRights);
}

}  // namespace

void CInstaller::CleanUp() {
  log->WriteLine("\nCleaning up...\n--------------\n");
  // The batch deletes them: this program lets them go first.
  toolFile.Release();
  archiveFile.Release();
  // The program is then the uninstaller the entry starts: deleting it, or
  // anything beside it, would leave the product impossible to remove.
  if (RunsFromProductFolder()) {
    log->WriteLine("this program runs from the product folder; nothing there is deleted");
    return;
  }
  CFSPath directory;
  static_cast<void>(log->LogResult(
      gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, directory).IsSuccess(),
      "couldn't get kApplication dir", true));

  // The delivery folder is the person's (Downloads): nothing there is
  // deleted with this program's rights. The batch deletes what was
  // delivered, the program's own file last (by the name it was started
  // under), with the person's rights.
  const CString self = OwnFileName();
  static_cast<void>(RunCleanupBatch(
      *log, directory,
      {Product::kUnzipFileName, Product::kArchiveFileName, Product::kLicenseFileName, self.GetText()}, false, true));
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
  // Program Files is the administrators': this batch keeps the program's rights.
  if (!RunCleanupBatch(*log, directory, {self.GetText()}, true, false)) return false;
  batchStarted = true;
  log->WriteLine("successfully started clean up subprocess");
  return true;
}
