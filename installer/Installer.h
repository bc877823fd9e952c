// The run objects and drivers. An install run and an uninstall run each make
// one run object, which owns the run's log; its operations are the steps,
// called in a fixed order by the driver. No step ends the run: each logs its
// checks, reports a boolean, and (on the install side) leaves what the user
// must read in `summary` and `vmList` for the final message box.
#pragma once

#include <memory>

#include "installer/CommandLine.h"
#include "installer/LogStream.h"
#include "installer/Record.h"
#include "installer/Removal.h"
#include "library/core/CString.h"
#include "library/core/Wait.h"
#include "library/filesystem/CFSPath.h"

// Copies source onto exactly target, never into a folder that has target's
// name: E_FSNotFile (nothing copied) when target is a folder, else the
// copy's status.
Vantu::RStatus CopyOnto(const Vantu::CFSPath& source, const Vantu::CFSPath& target, bool overwrite);

// An absolute local path: a drive and its root ("C:\...") or a network share
// ("\\srv\share..."); "." , "dir", "\dir" and "C:dir" depend on where the
// program runs.
bool IsAbsolute(const Vantu::CFSPath& path);

// The names of the folders directly inside directory, each followed by "|"
// ("" when there are none or directory is missing).
Vantu::CString FolderNames(const Vantu::CFSPath& directory);
// Checks done() at once, then after each wait of kWaitPeriodMs (the thread's
// window messages keep flowing), at most kMaxWaits waits: 15 s in all. A
// wait ends early when wakeOn (a handle whose signal makes done() true,
// such as a process that ends) is signalled. Returns whether done() came
// true; waits receives the waits begun.
inline constexpr int kMaxWaits = 150;
inline constexpr uint32_t kWaitPeriodMs = 100;
template <typename Done>
bool WaitUntil(Done done, int& waits, void* wakeOn = nullptr) {
  waits = 0;
  bool finished = done();
  while (!finished && waits < kMaxWaits) {
    ++waits;
    Vantu::WaitPumpingMessages(kWaitPeriodMs, wakeOn);
    finished = done();
  }
  return finished;
}

// The product's folder under Program Files, where the uninstaller goes; the
// failure of finding Program Files otherwise, folder untouched.
Vantu::RStatus GetProductFolder(Vantu::CFSPath& folder);
// Whether this program runs from the product's folder: it is then the
// placed uninstaller (started without "-u"), and a run that is not an
// uninstall deletes nothing there. Compared by identity (case and short
// names do not matter); where that cannot be read, by name.
bool RunsFromProductFolder();

// The product's own key under the Windows uninstall key.
Vantu::CString UninstallKeyPath();

// The running program's own file, by the name the system started it under
// (a browser saves a second download as "DAZizarud (1).exe").
Vantu::RStatus GetOwnFile(Vantu::CFSPath& file);

// The name the cleanup batch gives file (relative to the batch's folder), as
// the command interpreter reads it: the file's own name in the OEM code page
// when every character converts exactly, else its short (8.3) name; false
// when it has neither.
bool NameForBatch(const Vantu::CFSPath& file, Vantu::CString& name);

// The registry key of a Java Plug-in version named under the plug-in key.
Vantu::CString PluginVersionKey(const Vantu::CString& version);

// The JavaHome of the runtime whose registry key is keyPath, with what fails
// logged ("couldn't open plug-in reg key", "couldn't read JavaHome").
// A JavaHome that is not an absolute path (IsAbsolute) names no folder of its own.
// Without a log nothing is written.
enum class JavaHomeLookup { kNoKey, kNoValue, kNotAbsolute, kFound };
JavaHomeLookup FindJavaHome(CLogStream* log, const Vantu::CString& keyPath, Vantu::CFSPath& javaHome);

class CInstaller {
 public:
  // appDir becomes the directory of the running program (empty when that
  // cannot be found; the uninstaller placement then fails by itself).
  CInstaller();
  ~CInstaller();
  CInstaller(const CInstaller&) = delete;
  CInstaller& operator=(const CInstaller&) = delete;

  void OpenLog(const char* fileName);

  // Install steps, in the order the driver calls them.
  bool InstallForMicrosoftVM();
  bool InstallForSunPlugin();
  bool PlaceUninstaller();
  bool RegisterUninstall();
  void CleanUp();

  // After the uninstaller is placed in folder: waits while the cleanup batch
  // of an uninstall that has just ended is still in the folder (at most
  // 15 s), then places the copy again if that batch took it.
  bool OutlastEarlierCleanup(const Vantu::CFSPath& folder, const Vantu::CFSPath& source,
                             const Vantu::CFSPath& uninstaller);

  // Parts of the Sun plug-in step.
  bool InstallIntoJavaHome(const Vantu::CString& keyPath);
  bool PrepareAppletDirectory(const Vantu::CString& keyPath, Vantu::CFSPath& appletDirectory);
  bool CopyArchive(Vantu::CFSPath& targetDirectory);
  // Copies source beside destination (in use) as the pending archive and
  // has Windows put it in place at restart (restartNeeded).
  bool ReplaceAtRestart(const Vantu::CFSPath& source, const Vantu::CFSPath& destination);
  void ProbeOperatingSystem();

  // The final message: its text, caption and message-box type, from the two
  // Java VM results and what the steps left behind. Changes summary.
  struct Message {
    Vantu::CString text;
    const char* caption;
    unsigned type;
  };
  Message ComposeMessage(bool microsoftResult, bool sunResult);

  Vantu::CString summary;
  Vantu::CString vmList;
  // The folders this run's extraction created under the class directory's
  // org, each followed by "|"; kept in the uninstall key's record.
  Vantu::CString orgPackages;
  Vantu::CFSPath appDir;
  bool warning;
  bool inUseNoticeGiven;
  // No message box in this run: no one is there to close it.
  bool silent = false;
  // Something placed waits for the next restart to be in place.
  bool restartNeeded = false;
  std::unique_ptr<CLogStream> log;

 private:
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
};

class CUninstaller {
 public:
  CUninstaller() = default;
  ~CUninstaller() = default;
  CUninstaller(const CUninstaller&) = delete;
  CUninstaller& operator=(const CUninstaller&) = delete;

  // Opens the log, which the removal reports to as well.
  void OpenLog(const char* fileName);
  // Reads, before anything goes, the record and whether this run is the
  // placed uninstaller.
  void BeginRun();

  // Uninstall steps, in the order the driver calls them.
  bool UninstallFromMicrosoftVM();
  bool UninstallFromSunPlugin();
  // Deletes the entry only when nothing of ours is left that waits for no
  // restart; before that, when this run is not the placed uninstaller, the
  // uninstaller under Program Files goes (and its folder, when empty).
  // Otherwise the entry stays (entryKept), so that the uninstall can be run
  // again, and the step fails.
  bool UnregisterUninstall();
  // The batch that removes this program, when it is the placed uninstaller
  // and the entry went; nothing when the entry stays, or when this run is
  // another copy of the program (it is not ours to delete).
  bool CleanUp();

  // Removes the folders under org that the record names for classFolder,
  // then org when nothing else is left in it; what is in use goes at
  // restart. Without a usable record nothing under org goes; an element
  // that is not a plain name, or that names a file or a link rather than a
  // folder, is left, and so is everything under an org that is a link. In
  // the layout looked at first (firstLayout) the failures, the record's faults and
  // failureLine are logged; elsewhere each removal is named. False when
  // anything that may be ours is not gone now.
  bool RemoveOwnOrgPackages(const Vantu::CFSPath& org, const char* classFolder, bool firstLayout,
                            const char* failureLine);

  // JavaHome\lib\applet of the runtime whose key is keyPath.
  bool FindAppletDirectory(const Vantu::CString& keyPath, Vantu::CFSPath& appletDirectory);

  // Whether anything an install places is still on the machine and does not
  // wait for the restart: the package folders in JAVA\lib and JAVA\trustlib
  // (those under org as the record names them), the archive in the
  // lib\applet folder of a registered Java runtime, and, when asked, the
  // entry and the uninstaller under Program Files (unless this run's batch
  // removes it). True too when that cannot be told: no Windows directory, a
  // damaged record, or an element of it that is not a plain name (it may
  // stand for something of ours). Writes nothing to any log.
  bool SomethingLeft(bool countEntry, bool countUninstaller) const;

  std::unique_ptr<CLogStream> log;
  // The product's record, read before anything is removed (ReadOrgRecord).
  OrgRecord record;
  // What this run removed at restart rather than now.
  CRemoval removal{nullptr};
  // This run is the placed uninstaller (RunsFromProductFolder).
  bool fromProductFolder = false;
  bool entryKept = false;
  bool batchStarted = false;

 private:
  // Whether the element of the record stands for a folder under
  // classFolder's org.
  bool Applies(const RecordElement& element, const char* classFolder) const;
  // Removes the folder at path with everything in it (CRemoval::RemoveTree)
  // and names the removal in the log: "removed <path>", or "couldn't
  // remove <path>" when it stays.
  CRemoval::Outcome RemoveNamed(const Vantu::CFSPath& folder);
  // Removes the uninstaller under Program Files (this run is another copy);
  // false, logged, when it stays.
  bool RemovePlacedUninstaller();
  // Deletes the archive in appletDirectory and logs which way it went.
  bool RemoveArchive(const Vantu::CFSPath& appletDirectory);

  // The class folder where names recorded alone ("novra|", by an earlier
  // version) were placed: the one of the layout looked at first.
  const char* legacyClassFolder = "lib";
};

// directory\name, for one plain name (IsPlainName). Any other name ("",
// ".", "..", "a/b", "x:") gives an unbound path, so that the step's next
// file-system call fails and is logged: it never names the directory
// itself, its parent or anything outside it.
Vantu::CFSPath Below(const Vantu::CFSPath& directory, const char* name);

// The drivers: the steps of one install or uninstall, the final box (none
// when the request is silent), then the log closed and copied where asked.
// Each returns the run's exit code (ExitCodes.h).
int RunInstall(const RunRequest& request = RunRequest());
int RunUninstall(const RunRequest& request = RunRequest());
// The run the command line asks for: the help box, or one install or
// uninstall at a time on the machine, silent where no one could see a box.
// Returns the exit code.
int RunRequested(RunRequest request);
