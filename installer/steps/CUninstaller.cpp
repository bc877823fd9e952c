// The uninstall run's object: its log, what the run starts from, and what
// is left of the product.
#include "installer/steps/CUninstaller.h"

#include "installer/steps/JavaVmKinds.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

void CUninstaller::OpenLog(const char* fileName) {
  log = std::make_unique<CLogStream>(fileName);
  // The removal reports to this log too; TakeLog clears that pointer before handing the log over.
  removal.SetLog(log.get());
}

void CUninstaller::BeginRun(const OrgRecord& orgRecord, bool runsFromProductFolder, bool packageInstalled) {
  record = orgRecord;
  fromProductFolder = runsFromProductFolder;
  packageOwnsFiles = packageInstalled;
}

bool CUninstaller::StillThere(const CFSPath& path) const {
  // A path waiting for removal at restart counts as gone; any other answer than not-found counts
  // as still there.
  return gLocalFileSystem.GetKind(path) != E_NotFound && !removal.IsScheduled(path);
}

bool CUninstaller::SomethingLeft(bool countEntry, bool countUninstaller) const {
  // The package's files are not ours, so the record and the Java VM kinds are not consulted.
  if (packageOwnsFiles) return EntryOrUninstallerLeft(countEntry, countUninstaller);
  // A damaged record cannot say what is ours, so something counts as left.
  if (record.state == OrgRecord::State::kDamaged) return true;
  if (EntryOrUninstallerLeft(countEntry, countUninstaller)) return true;
  for (const JavaVmKind& kind : kJavaVmKinds) {
    // Each kind's check through its member pointer; the first true one answers.
    if ((this->*kind.somethingLeft)()) return true;
  }
  return false;
}
