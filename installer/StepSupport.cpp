// What the steps share: paths below a folder, exact copies, the program's own
// file, lists of folder names, the uninstall key.
#include "installer/Installer.h"
#include "installer/Product.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

RStatus GetOwnFile(CFSPath& file) { return gLocalFileSystem.GetModuleFile(file); }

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

bool ListHolds(const CString& list, const char* name) {
  CString entry(name);
  entry.Append("|");
  for (int32_t at = list.Find(entry.GetText(), 0); at >= 0; at = list.Find(entry.GetText(), at + 1)) {
    if (at == 0 || list.GetText()[at - 1] == '|') return true;
  }
  return false;
}

void AddNames(CString& list, const CString& names, const CString& except) {
  ForEachName(names, [&](const char* name) {
    if (ListHolds(list, name) || ListHolds(except, name)) return;
    list.Append(name);
    list.Append("|");
  });
}

CString UninstallKeyPath() {
  CString keyPath(Product::kUninstallParentKey);
  keyPath.Append(Product::kName);
  return keyPath;
}

RStatus CopyOnto(const CFSPath& source, const CFSPath& target, bool overwrite) {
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
  if (path.Append(name).IsFailure()) return CFSPath();
  return path;
}
