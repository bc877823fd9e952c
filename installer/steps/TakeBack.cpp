// Taking back what an install run made, when the run cannot leave the
// product installed (its uninstaller could not be placed, or an unattended
// run failed): nothing may stay that no uninstall could remove.
#include "installer/product/Removal.h"
#include "installer/steps/CInstaller.h"

using namespace Vantu;

namespace {

// Removes each path of list ("path|path|"): files, or folders with
// everything in them; what stays is said.
void TakeBackEach(const CString& list, bool folders, CRemoval& removal, CLogStream& log) {
  CString rest(list);
  for (int32_t end = rest.FindChar('|', 0); end >= 0; end = rest.FindChar('|', 0)) {
    CString text(rest.GetText());
    text.Delete(end);
    CFSPath path;
    path.SetLocal(text.GetText());
    const CRemoval::Outcome outcome = folders ? removal.RemoveTree(path) : removal.RemoveFile(path);
    if (outcome == CRemoval::Outcome::kLeft) log.Printf("couldn't remove %s\n", path.GetNative());
    rest.Delete(0, end + 1);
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
  TakeBackEach(madeFiles, false, removal, *log);
  TakeBackEach(madeFolders, true, removal, *log);
}
