// What the steps share: paths below a folder, exact copies, the program's own
// file, lists of folder names, the uninstall key.
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

RStatus GetOwnFile(CFSPath& file) { return gLocalFileSystem.GetModuleFile(file); }

namespace {

// Collects the names of the entries it visits, each followed by "|", which is the list form that
// ListHolds and AddNames read.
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

CString UninstallKeyPath() {
  // The product name is the last part of the key, under the system's list of uninstall entries.
  CString keyPath(Product::kUninstallParentKey);
  keyPath.Append(Product::kName);
  return keyPath;
}

RStatus GetProductFolder(CFSPath& folder) {
  CFSPath programFiles;
  const RStatus found = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kProgramFilesDir, programFiles);
  if (found.IsFailure()) return found;
  folder = Below(programFiles, Product::kProductFolder);
  return Ok;
}

bool RunsFromProductFolder() {
  CFSPath own;
  CFSPath product;
  if (gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, own).IsFailure() ||
      GetProductFolder(product).IsFailure()) {
    return false;
  }
  bool same = false;
  // The two folders are compared as file-system entries first, so different spellings of the same
  // folder still match.
  if (gLocalFileSystem.IsSameEntry(own, product, same).IsSuccess()) return same;
  // Where the identities cannot be read, the names decide.
  return StrCompareNoCase(own.GetNative(), product.GetNative()) == 0;
}

RStatus CopyOnto(const CFSPath& source, const CFSPath& target, bool overwrite) {
  // A directory at target is refused with E_FSNotFile rather than handed to the copy.
  if (gLocalFileSystem.GetKind(target) == S_FSIsDirectory) return E_FSNotFile;
  return gLocalFileSystem.CopyFileTo(source, target, gLocalFileSystem, overwrite);
}

bool IsAbsolute(const CFSPath& path) {
  if (!path.HasRoot()) return false;
  const char* native = path.GetNative();
  const bool drive = ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z')) &&
                     native[1] == ':' && native[2] == '\\';
  const bool share = native[0] == '\\' && native[1] == '\\';
  return drive || share;
}

CFSPath Below(const CFSPath& directory, const char* name) {
  CFSPath path(directory);
  // A name that is not one plain folder name, such as .., yields an empty path instead of a path
  // outside directory.
  if (!IsPlainName(name) || path.Append(name).IsFailure()) return CFSPath();
  return path;
}
