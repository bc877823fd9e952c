// CUninstaller: the uninstall run's object. The uninstall driver makes one,
// opens its log, tells it what the run starts from (BeginRun), and calls
// its steps in a fixed order: each Java VM kind's removal (JavaVmKinds.h),
// the entry, the cleanup. Everything goes through its CRemoval (Removal.h),
// which never follows a link and schedules what is in use for the restart;
// under org only what the record names (Record.h) is ever touched.
#pragma once

#include <memory>
#include <utility>

#include "installer/product/LogStream.h"
#include "installer/product/Record.h"
#include "installer/product/Removal.h"
#include "library/core/CString.h"
#include "library/filesystem/CFSPath.h"

class CUninstaller {
 public:
  CUninstaller() = default;
  ~CUninstaller() = default;
  CUninstaller(const CUninstaller&) = delete;
  CUninstaller& operator=(const CUninstaller&) = delete;

  // Opens the log, which the removal reports to as well.
  void OpenLog(const char* fileName);
  // What the run starts from, read before anything goes: the product's
  // record (ReadOrgRecord) and whether this run is the placed uninstaller
  // (RunsFromProductFolder). When the product's Windows Installer package
  // is installed (packageOwnsFiles) the files are the package's: the run
  // removes only the entry and the uninstaller, and only they can be left.
  void BeginRun(const OrgRecord& record, bool fromProductFolder, bool packageOwnsFiles = false);

  // Uninstall steps, in the order the driver calls them. The Java VM kinds'
  // removals are defined with the rest of their kind (MicrosoftVM.cpp,
  // SunPlugin.cpp); the entry's in UninstallerEntry.cpp; the cleanup in
  // CleanUp.cpp.
  bool UninstallFromMicrosoftVM();
  bool UninstallFromSunPlugin();
  // Deletes the entry only when nothing of ours is left that waits for no
  // restart; before that, when this run is not the placed uninstaller, the
  // uninstaller under Program Files goes (and its folder, when empty).
  // Otherwise the entry stays, so that the uninstall can be run again, and
  // the step fails.
  bool UnregisterUninstall();
  // The batch that removes this program, when it is the placed uninstaller
  // and the entry went; nothing when the entry stays, or when this run is
  // another copy of the program (it is not ours to delete).
  bool CleanUp();

  // JavaHome\lib\applet of the runtime whose key is keyPath.
  bool FindAppletDirectory(const Vantu::CString& keyPath, Vantu::CFSPath& appletDirectory);

  // Whether each Java VM kind left anything of ours on the machine that does
  // not wait for the restart (defined with the kind's steps).
  bool MicrosoftVmLeft() const;
  bool SunPluginLeft() const;
  // Whether anything an install places is still on the machine and does not
  // wait for the restart: what each Java VM kind places and, when asked, the
  // entry and the uninstaller under Program Files (unless this run's batch
  // removes it). True too when that cannot be told: a damaged record, or an
  // element of it that is not a plain name (it may stand for something of
  // ours). Writes nothing to any log.
  bool SomethingLeft(bool countEntry, bool countUninstaller) const;

  // What the driver and the tests read.
  CLogStream& GetLog() const { return *log; }
  // Gives the log up to the driver, which ends it (EndLog); the run object
  // has none after.
  std::unique_ptr<CLogStream> TakeLog() {
    removal.SetLog(nullptr);
    return std::move(log);
  }
  // Whether this run left anything to be removed at the next restart.
  bool AnyScheduled() const { return removal.AnyScheduled(); }

 private:
  // Anything at path that does not wait for the restart, or a path that
  // cannot be looked at.
  bool StillThere(const Vantu::CFSPath& path) const;
  // The entry, and the placed uninstaller when no batch of this run removes
  // it.
  bool EntryOrUninstallerLeft(bool countEntry, bool countUninstaller) const;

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
  // Cancels the replacement of the archive in appletDirectory that an
  // install left waiting for the restart, and removes the new archive that
  // waits for it.
  void RemovePendingArchive(const Vantu::CFSPath& appletDirectory);
  // Removes appletDirectory where an install of ours made it (Record.h)
  // and nothing is in it.
  void RemoveMadeFolders(const Vantu::CFSPath& appletDirectory);
  // Deletes the archive in appletDirectory and logs which way it went.
  bool RemoveArchive(const Vantu::CFSPath& appletDirectory);

  std::unique_ptr<CLogStream> log;
  // The product's record, read before anything is removed.
  OrgRecord record;
  // What this run removed at restart rather than now.
  CRemoval removal{nullptr};
  // This run is the placed uninstaller (RunsFromProductFolder).
  bool fromProductFolder = false;
  bool packageOwnsFiles = false;
  bool entryKept = false;
  bool batchStarted = false;
  // The class folder where names recorded alone ("novra|", by an earlier
  // version) were placed: the one of the layout looked at first.
  const char* legacyClassFolder = "lib";
};
