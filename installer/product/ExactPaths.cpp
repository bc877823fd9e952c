/*
 * Lets names from the registry or an archive reach the local file system only exactly. Below
 * accepts one plain name under a folder, IsAbsolute accepts drive-rooted or share paths, CopyOnto
 * refuses a target that is a folder, and FolderNames gathers folder names through a visitor into
 * one "|"-separated string.
 */
#include "installer/product/ExactPaths.h"

#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

namespace {

class FolderNameCollector final : public CFileSystem::CVisitor {
 public:
  bool Visit(CFileSystem&, const CFSPath& entry, bool) override {
    CString name;
    if (entry.GetPartText(CFSPath::kFileName, name).IsSuccess()) {
      names.Append(name.GetText());
      names.Append("|");
    }
    return true;
  }
  CString names;
};

}  // namespace

CString FolderNames(const CFSPath& directory) {
  FolderNameCollector collector;
  // A missing or unreadable folder has no names to give.
  if (gLocalFileSystem.Enumerate(directory, CFileSystem::kDirectories, collector).IsFailure()) return CString();
  return collector.names;
}

RStatus CopyOnto(const CFSPath& source, const CFSPath& target, bool overwrite) {
  // The kind is checked first, so nothing is ever copied into a folder.
  if (gLocalFileSystem.GetKind(target) == S_FSIsDirectory) return E_FSNotFile;
  return gLocalFileSystem.CopyFileTo(source, target, gLocalFileSystem, overwrite);
}

bool IsAbsolute(const CFSPath& path) {
  if (!path.HasRoot()) return false;
  const char* native = path.GetNative();
  // "C:\x" passes this test, while "C:x" fails it because native[2] is not a backslash.
  const bool drive = ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z')) &&
                     native[1] == ':' && native[2] == '\\';
  const bool share = native[0] == '\\' && native[1] == '\\';
  return drive || share;
}

CFSPath Below(const CFSPath& directory, const char* name) {
  CFSPath path(directory);
  if (!IsPlainName(name) || path.Append(name).IsFailure()) return CFSPath();
  return path;
}
