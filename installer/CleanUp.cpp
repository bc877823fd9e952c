// The last step of each run: remove what was delivered (install) or the
// uninstaller itself, through a batch that outlives the program.
#include "installer/CleanupBatch.h"
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "platform/ScopedHandles.h"

using namespace Vantu;

namespace {

using Platform::ScopedHandle;
using Platform::ScopedProcessInformation;
using Platform::Win32;

// Writes the batch file afresh; false when it cannot be created.
bool WriteBatch(CLogStream& log, const CFSPath& batchPath, const CString& text) {
  ScopedHandle file(Win32().CreateFileA(batchPath.GetNative(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!log.LogResult(file.IsValid(), "invalid handle value", true)) return false;
  // A batch cut short (a full disk) would run half its commands.
  DWORD written = 0;
  const bool whole = Win32().WriteFile(file.Get(), text.GetText(), static_cast<DWORD>(text.GetLength()), &written,
                                       nullptr) != FALSE &&
                     written == static_cast<DWORD>(text.GetLength());
  return log.LogResult(whole, "couldn't write bat file", true);
}

// Starts the batch hidden, suspended and at idle priority; raises this
// program above it, then lets it run. The batch is never waited for.
bool StartBatch(CLogStream& log, const CFSPath& batchPath, const CFSPath& directory) {
  // Quoted: the batch lives in a folder whose name may have blanks
  // ("Program Files").
  CString commandLine("\"");
  commandLine.Append(batchPath.GetNative());
  commandLine.Append("\"");

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  auto& os = Win32();
  BOOL created = FALSE;
  if (char* line = commandLine.LockBuffer(0)) {
    created = os.CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS,
                                nullptr, directory.GetNative(), &startup, &started);
    commandLine.UnlockBuffer();
  }
  if (!log.LogResult(created != FALSE, "couldn't create process for bat file", true)) return false;
  ScopedProcessInformation batch(started);

  // The priorities only make the program finish before the batch looks at
  // its files; a refused change leaves that to the scheduler and the
  // batch's retries, so their results change nothing.
  os.SetThreadPriority(batch.thread.Get(), THREAD_PRIORITY_IDLE);
  os.SetThreadPriority(os.GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  os.SetPriorityClass(os.GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  batch.process.Reset();  // never waited for
  // A batch that never resumes deletes nothing: that is a failed cleanup.
  const bool resumed = os.ResumeThread(batch.thread.Get()) != static_cast<DWORD>(-1);
  batch.thread.Reset();
  return log.LogResult(resumed, "couldn't resume bat file process", true);
}

}  // namespace

void CInstaller::CleanUp() {
  log->WriteLine("\nCleaning up...\n--------------\n");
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

  const CFSPath batchPath = Below(directory, Product::kBatchFileName);
  const CFSPath unzip = Below(directory, Product::kUnzipFileName);
  const CFSPath archive = Below(directory, Product::kArchiveFileName);
  const CFSPath installer = Below(directory, Product::kInstallerFileName);
  const char* files[] = {unzip.GetNative(), archive.GetNative(), installer.GetNative()};
  // Without the directory every path is empty, and creating the batch fails.
  if (!WriteBatch(*log, batchPath, BuildCleanupBatch(files, 3, batchPath.GetNative()))) return;
  StartBatch(*log, batchPath, directory);
}

bool CUninstaller::CleanUp() {
  log->WriteLine("\nCleaning up...\n--------------\n");
  CFSPath directory;
  if (!log->LogResult(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, directory).IsSuccess(),
                      "couldn't get kApplication dir", true)) {
    return false;
  }
  const CFSPath uninstaller = Below(directory, Product::kUninstallerFileName);
  const CFSPath batchPath = Below(directory, Product::kBatchFileName);
  const char* files[] = {uninstaller.GetNative()};
  if (!WriteBatch(*log, batchPath, BuildCleanupBatch(files, 1, batchPath.GetNative()))) return false;
  if (!StartBatch(*log, batchPath, directory)) return false;
  log->WriteLine("successfully started clean up subprocess");
  return true;
}
