#include "installer/product/Removal.h"

#include <cstring>

#include "installer/product/ExactPaths.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

namespace {

// The entries of a folder, listed before any of them is removed (removing
// while the listing runs could skip or repeat names). Each name is
// followed by "/" for a folder or "|" for anything else; no name holds
// either.
class EntryCollector final : public CFileSystem::CVisitor {
 public:
  bool Visit(CFileSystem&, const CFSPath& entry, bool isDirectory) override {
    CString name;
    if (entry.GetPartText(CFSPath::kFileName, name).IsSuccess()) {
      names.Append(name.GetText());
      names.Append(isDirectory ? "/" : "|");
    }
    return true;
  }

  // Calls visit(name, isFolder) for every entry listed, in order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    const char* text = names.GetText();
    int32_t start = 0;
    for (int32_t i = 0; text[i] != '\0'; ++i) {
      if (text[i] != '/' && text[i] != '|') continue;
      CString name;
      name.AssignSubstring(text, start, i - start);
      visit(name.GetText(), text[i] == '/');
      start = i + 1;
    }
  }

 private:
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

bool CRemoval::IsScheduled(const CFSPath& path) const {
  const char* native = path.GetNative();
  const size_t length = std::strlen(native);
  // Each scheduled path is followed by "|"; a match must be a whole one.
  for (const char* entry = scheduled_.GetText(); *entry != '\0';) {
    const char* end = std::strchr(entry, '|');
    if (end == nullptr) break;
    if (static_cast<size_t>(end - entry) == length && std::strncmp(entry, native, length) == 0) return true;
    entry = end + 1;
  }
  return false;
}

CRemoval::Outcome CRemoval::RemoveFile(const CFSPath& path) {
  // Scheduled once is enough: a second entry would only fail at restart.
  if (IsScheduled(path)) return Outcome::kScheduled;
  const RStatus kind = gLocalFileSystem.GetKind(path);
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
  entries.ForEach([&](const char* name, bool isFolder) {
    const CFSPath entry = Below(folder, name);
    const Outcome outcome = isFolder ? RemoveTree(entry) : RemoveFile(entry);
    scheduled = scheduled || outcome == Outcome::kScheduled;
    left = left || outcome == Outcome::kLeft;
  });
  if (left) return Outcome::kLeft;
  if (gLocalFileSystem.DeleteDirectory(folder, true).IsSuccess()) return scheduled ? Outcome::kScheduled : Outcome::kGone;
  return Schedule(folder) ? Outcome::kScheduled : Outcome::kLeft;
}
