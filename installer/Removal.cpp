/*
 * Removes files and folder trees. What can go now is deleted, and what is in use is handed to the
 * system to delete at restart; each path scheduled this way is added to a "|"-terminated list that
 * IsScheduled searches. RemoveTree falls back to Sweep, which enumerates a folder and calls
 * RemoveFile or RemoveTree on each entry, so the two recurse through the tree. Each call reports
 * its entry as gone, scheduled or left.
 */
#include "installer/Removal.h"

#include "installer/Installer.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

namespace {

// The names in a folder, each followed by "|", with a "/" after a folder's.
class EntryCollector final : public CFileSystem::CVisitor {
 public:
  bool Visit(CFileSystem&, const CFSPath& entry, bool isDirectory) override {
    CString name;
    if (entry.GetPartText(CFSPath::kFileName, name).IsSuccess()) {
      names.Append(name.GetText());
      names.Append(isDirectory ? "/|" : "|");
    }
    return true;
  }
  CString names;
};

}  // namespace

bool CRemoval::Schedule(const CFSPath& path) {
  if (gLocalFileSystem.DeleteAtRestart(path).IsFailure()) return false;
  scheduled_.Append(path.GetNative());
  scheduled_.Append("|");
  if (log_ != nullptr) log_->Printf("scheduled for removal at restart: %s\n", path.GetNative());
  return true;
}

bool CRemoval::IsScheduled(const CFSPath& path) const { return ListHolds(scheduled_, path.GetNative()); }

CRemoval::Outcome CRemoval::RemoveFile(const CFSPath& path) {
  const RStatus kind = gLocalFileSystem.GetKind(path);
  // A missing file counts as removed; anything that is not a plain file is left untouched.
  if (kind == E_NotFound) return Outcome::kGone;
  if (kind != S_FSIsFile) return Outcome::kLeft;
  if (gLocalFileSystem.DeleteFile(path, true).IsSuccess()) return Outcome::kGone;
  return Schedule(path) ? Outcome::kScheduled : Outcome::kLeft;
}

CRemoval::Outcome CRemoval::RemoveTree(const CFSPath& path) {
  const RStatus kind = gLocalFileSystem.GetKind(path);
  if (kind == E_NotFound) return Outcome::kGone;
  if (kind != S_FSIsDirectory) return Outcome::kLeft;
  if (gLocalFileSystem.DeleteDirectoryTree(path, true).IsSuccess()) return Outcome::kGone;
  bool link = true;
  // A link, or a folder whose link status cannot be read, is left rather than swept, so the sweep
  // never works through whatever it points to.
  if (gLocalFileSystem.IsLink(path, link).IsFailure() || link) return Outcome::kLeft;
  // Something in it is in use: what can go goes now, the rest at restart.
  return Sweep(path);
}

CRemoval::Outcome CRemoval::Sweep(const CFSPath& folder) {
  EntryCollector entries;
  if (gLocalFileSystem.Enumerate(folder, CFileSystem::kFiles | CFileSystem::kDirectories, entries).IsFailure()) {
    return Outcome::kLeft;
  }
  bool scheduled = false;
  bool left = false;
  // The names come as a list of the record's form ("name|", "folder/|").
  ForEachRecordElement(entries.names, [&](const char* element, const RecordElement&) {
    CString name(element);
    // EntryCollector marks folders with a trailing "/"; it is cut off before Below, which accepts
    // only a plain name.
    const bool isFolder = name.GetLength() > 0 && name.GetText()[name.GetLength() - 1] == '/';
    if (isFolder) name.Delete(name.GetLength() - 1, 1);
    const CFSPath entry = Below(folder, name.GetText());
    const Outcome outcome = isFolder ? RemoveTree(entry) : RemoveFile(entry);
    scheduled = scheduled || outcome == Outcome::kScheduled;
    left = left || outcome == Outcome::kLeft;
  });
  if (left) return Outcome::kLeft;
  // The folder is gone now, but if any child is waiting for restart, the whole folder counts as
  // scheduled.
  if (gLocalFileSystem.DeleteDirectory(folder, true).IsSuccess()) return scheduled ? Outcome::kScheduled : Outcome::kGone;
  return Schedule(folder) ? Outcome::kScheduled : Outcome::kLeft;
}
