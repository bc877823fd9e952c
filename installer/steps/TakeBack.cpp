// Taking back what an install run made, when the run cannot leave the
// product installed (its uninstaller could not be placed, or an unattended
// run failed): nothing may stay that no uninstall could remove.
#include "installer/product/Removal.h"
#include "installer/steps/CInstaller.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;

namespace {

enum class Made { kFiles, kTrees, kEmptyFolders };

// Removes each path of list ("path|path|"): files, folders with everything
// in them, or folders only when they are empty; what stays is said.
void TakeBackEach(const CString& list, Made made, CRemoval& removal, CLogStream& log) {
  for (int32_t start = 0, end; (end = list.FindChar('|', start)) >= 0; start = end + 1) {
    CString text;
    text.AssignSubstring(list.GetText(), start, end - start);
    CFSPath path;
    path.SetLocal(text.GetText());
    bool left = false;
    if (made == Made::kEmptyFolders) {
      const RStatus status = gLocalFileSystem.DeleteDirectory(path, false);
      left = !status.IsSuccess() && status != E_NotFound;
    } else {
      left = (made == Made::kTrees ? removal.RemoveTree(path) : removal.RemoveFile(path)) == CRemoval::Outcome::kLeft;
    }
    if (left) log.Printf("couldn't remove %s\n", path.GetNative());
  }
}

}  // namespace

void CInstaller::NoteMade(CString& list, const CFSPath& path) {
  if (!path.IsValid()) return;
  list.Append(path.GetNative());
  list.Append("|");
}

void CInstaller::TakeBack() {
  CRemoval removal(log.get());
  TakeBackEach(madeFiles, Made::kFiles, removal, *log);
  TakeBackEach(madeFolders, Made::kTrees, removal, *log);
  TakeBackEach(madeHolders, Made::kEmptyFolders, removal, *log);
}
