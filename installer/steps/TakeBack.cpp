// Taking back what an install run made, when the run cannot leave the
// product installed (its uninstaller could not be placed, or an unattended
// run failed): nothing may stay that no uninstall could remove.
#include "installer/product/Removal.h"
#include "installer/steps/CInstaller.h"

using namespace Vantu;

namespace {

// Calls visit(path) for each path of list ("path|path|").
template <typename Visit>
void ForEachMade(const CString& list, Visit visit) {
  CString rest(list);
  for (int32_t end = rest.FindChar('|', 0); end >= 0; end = rest.FindChar('|', 0)) {
    CString text(rest.GetText());
    text.Delete(end);
    CFSPath path;
    path.SetLocal(text.GetText());
    visit(path);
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
  log->WriteLine("\nTaking back what this run placed\n--------------\n");
  CRemoval removal(log.get());
  ForEachMade(madeFiles, [&](const CFSPath& file) {
    if (removal.RemoveFile(file) == CRemoval::Outcome::kLeft) log->Printf("couldn't remove %s\n", file.GetNative());
  });
  ForEachMade(madeFolders, [&](const CFSPath& folder) {
    if (removal.RemoveTree(folder) == CRemoval::Outcome::kLeft) log->Printf("couldn't remove %s\n", folder.GetNative());
  });
  if (removal.AnyScheduled()) restartNeeded = true;
}
