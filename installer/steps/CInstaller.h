// CInstaller: the install run's object. The install driver makes one, opens
// its log, and calls its steps in a fixed order: each Java VM kind's install
// step (JavaVmKinds.h), then the uninstaller's placement and entry, then the
// cleanup. No step ends the run: each logs its checks, returns a boolean,
// and leaves what the person must read in `summary` and `vmList` for the
// final message box.
#pragma once

#include <memory>
#include <utility>

#include "installer/product/Companions.h"
#include "installer/product/LogStream.h"
#include "installer/product/PendingRemovals.h"
#include "installer/product/RunningFile.h"
#include "library/core/CString.h"
#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"

class CInstaller {
 public:
  // appDir becomes the directory of the running program (empty when that
  // cannot be found; the steps that need it then fail on their own checks).
  // A silent run shows no message box, not even the one a step would show
  // at once.
  explicit CInstaller(bool silent = false);
  ~CInstaller();
  CInstaller(const CInstaller&) = delete;
  CInstaller& operator=(const CInstaller&) = delete;

  void OpenLog(const char* fileName);

  // Install steps, in the order the driver calls them. The Java VM kinds'
  // steps are defined with the rest of their kind (MicrosoftVM.cpp,
  // SunPlugin.cpp); the uninstaller's in UninstallerEntry.cpp; the cleanup
  // in CleanUp.cpp.
  bool InstallForMicrosoftVM();
  bool InstallForSunPlugin();
  bool PlaceUninstaller();
  bool RegisterUninstall();
  void CleanUp();

  // The detection value (Product::kInstalledVersionValue). Forget: deleted
  // before anything is placed, noting whether the entry was there before
  // this run. Record: written once the run is whole; false, logged, when it
  // cannot be.
  void ForgetWholeInstall();
  bool RecordWholeInstall();
  // Takes back the entry and the uninstaller that this run made, when the
  // entry was not there before it (TakeBack.cpp has what the steps made).
  void WithdrawEntry();
  // Takes back what this run's steps made where nothing was (TakeBack.cpp):
  // the package folders and the folders under org that its extraction
  // created, an archive where there was none, then a runtime's lib\applet
  // it made, when that is empty again. Never through a link; what is in use
  // goes at the next restart.
  void TakeBack();

  // Parts of the Sun plug-in step.
  bool InstallIntoJavaHome(const Vantu::CString& keyPath);
  bool PrepareAppletDirectory(const Vantu::CString& keyPath, Vantu::CFSPath& appletDirectory);
  bool CopyArchive(Vantu::CFSPath& targetDirectory);
  void ProbeOperatingSystem();

  // The final message: its text, caption and message-box type, from whether
  // the archive was installed for any Java VM and what the steps left
  // behind. Changes summary.
  struct Message {
    Vantu::CString text;
    const char* caption;
    unsigned type;
  };
  Message ComposeMessage(bool installedForAnyVm);

  // Adds to the folders this run placed under a class folder's org (the
  // record's elements, each followed by "|"); the entry keeps them.
  void NotePlacedOrgPackages(const Vantu::CString& elements);

  // What the driver and the tests read.
  CLogStream& GetLog() const { return *log; }
  // Gives the log up to the driver, which ends it (EndLog); the run object
  // has none after.
  std::unique_ptr<CLogStream> TakeLog() { return std::move(log); }
  const Vantu::CString& GetSummary() const { return summary; }
  const Vantu::CString& GetVmList() const { return vmList; }
  const Vantu::CString& GetOrgPackages() const { return orgPackages; }
  // The lookup of appDir: E_BadName when this system can name the program's
  // folder only by a stand-in ("Novra" for "Nōvra").
  Vantu::RStatus GetAppDirStatus() const { return appDirStatus; }
  bool HasWarning() const { return warning; }
  bool InUseNoticeGiven() const { return inUseNoticeGiven; }
  // Something placed waits for the next restart to be in place.
  bool RestartNeeded() const { return restartNeeded; }

 private:
  // After the uninstaller is placed in folder: waits while the cleanup batch
  // of an uninstall that has just ended is still in the folder (at most
  // 15 s), then places the copy again if that batch took it.
  bool OutlastEarlierCleanup(const Vantu::CFSPath& folder, const Vantu::CFSPath& uninstaller);
  // Cancels the operations waiting for the restart that would remove one of
  // targets (PendingRemovals.h): false when one could not be cancelled, so
  // that the step places nothing; one that could not be checked asks for
  // the restart (restartNeeded) and the step goes on.
  bool CheckPending(PendingTarget* targets, size_t count);
  // The same for the Microsoft VM's extraction into classDirectory: its
  // package folders, org, and the folders under org that the archive holds
  // (orgFolders). Those whose own removal was pending are taken out of
  // orgBefore: an earlier install of ours placed them.
  bool CancelPendingRemovals(const Vantu::CFSPath& classDirectory, const Vantu::CFSPath& org,
                             const Vantu::CString& orgFolders, Vantu::CString& orgBefore);
  // The same for the archive at path and the new one that may wait beside
  // it (an earlier install's replacement at restart).
  bool CancelPendingOnArchive(const Vantu::CFSPath& archive);
  // Copies source beside destination (in use) as the pending archive and
  // has Windows put it in place at restart (restartNeeded).
  bool ReplaceAtRestart(const Vantu::CFSPath& source, const Vantu::CFSPath& destination);

  // One way to the Sun runtime: its release (or the version named under the
  // plug-in key), the registry key holding its JavaHome, the log line of the
  // copy, whether the VM line ends in ".<MicroVersion>", and when the runtime
  // is out of date.
  struct SunRuntime {
    Vantu::CString release;
    Vantu::CString keyPath;
    const char* copyLine;
    bool readMicroVersion;
    bool (*outOfDate)(const Vantu::CString& release, const Vantu::CString& microVersion);
  };
  // "attempting <release> install", the copy into its lib\applet; on success
  // the VM line and, for an out-of-date runtime, the notice.
  bool AttemptSunInstall(const SunRuntime& runtime);
  void AppendOutOfDateNotice();
  // Reads "MicroVersion" of the runtime key into text, logging what fails;
  // returns whether it was read.
  bool ReadMicroVersion(const char* keyPath, Vantu::CString& text);

  // Checks the delivered file fileName in the application directory against
  // the digest it was delivered with, and holds it when it matches (once per
  // run; later calls give the same answer). A refusal is logged each time
  // it is asked for ("<name> is not the one delivered with this program",
  // "couldn't hold <name> while it is used"): each step says why it fails.
  CCompanion::State CheckDelivered(CCompanion& companion, const Vantu::CFSPath& applicationDirectory,
                                   const char* fileName, const Sha256Digest& expected);

  // The program's own file, held from the start of the run: the uninstaller
  // placed is a copy of it.
  CRunningFile runningFile;
  // The delivered unzip tool and archive, held from their check to the
  // cleanup.
  CCompanion toolFile;
  CCompanion archiveFile;
  Vantu::CString summary;
  Vantu::CString vmList;
  // The folders this run's extraction created under the class directory's
  // org, each followed by "|"; kept in the uninstall key's record.
  Vantu::CString orgPackages;
  Vantu::CFSPath appDir;
  Vantu::RStatus appDirStatus = Vantu::Failure;
  bool warning = false;
  bool inUseNoticeGiven = false;
  // No message box in this run: no one is there to close it.
  const bool silent;
  bool restartNeeded = false;
  // What WithdrawEntry and TakeBack may take back: whether the entry was
  // there before the run, what the uninstaller's placement made, and what
  // the steps made, each native path followed by "|" (no path holds one).
  bool entryBefore = true;
  bool madeProductFolder = false;
  bool placedUninstaller = false;
  Vantu::CString madeFolders;
  Vantu::CString madeFiles;
  // Folders this run made to hold its files (a runtime's lib\applet): they
  // go only when empty, as anything else in them is not this run's.
  Vantu::CString madeHolders;
  // Notes path (a folder, or a file) as made by this run.
  static void NoteMade(Vantu::CString& list, const Vantu::CFSPath& path);
  std::unique_ptr<CLogStream> log;
};
