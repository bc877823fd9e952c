/*
 * Resolves the product's places. The uninstall key is the parent key's text followed by the
 * product name. The folder is one plain name below Program Files. RunsFromProductFolder compares
 * the program's directory with that folder by identity, and falls back to comparing names without
 * regard to case.
 */
#include "installer/product/Locations.h"

#include "installer/product/ExactPaths.h"
#include "installer/product/Product.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

RStatus GetOwnFile(CFSPath& file) { return gLocalFileSystem.GetModuleFile(file); }

CString UninstallKeyPath() {
  CString keyPath(Product::kUninstallParentKey);
  keyPath.Append(Product::kName);
  return keyPath;
}

RStatus GetProductFolder(CFSPath& folder) {
  CFSPath programFiles;
  const RStatus found = gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kProgramFilesDir, programFiles);
  if (found.IsFailure()) return found;
  // Ok is returned even when Below gives an unbound path, and the next file-system call on it then
  // fails.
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
  // same counts only when both identities were read.
  if (gLocalFileSystem.IsSameEntry(own, product, same).IsSuccess()) return same;
  // Where the identities cannot be read, the names decide.
  return StrCompareNoCase(own.GetNative(), product.GetNative()) == 0;
}
