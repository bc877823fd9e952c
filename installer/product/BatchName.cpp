// The names the cleanup batch gives files and the system folder, as the
// command interpreter reads them (Windows build).
#include "installer/product/CleanupBatch.h"

#include "library/core/CWideString.h"
#include "platform/Seam.h"

using namespace Vantu;
using Platform::Win32;

bool NameForBatch(const CFSPath& file, CString& name) {
  CString own;
  if (file.GetPartText(CFSPath::kFileName, own).IsFailure() || own.IsEmpty()) return false;
  // The command interpreter reads batch files in the OEM code page.
  const CWideString wideOwn(own.GetText());
  if (ToMultiByteExactly(CP_OEMCP, wideOwn.GetBuffer(), name)) return true;

  // The short name names the same file; it must convert exactly as well.
  const CWideString widePath(file.GetNative());
  CWideString shortPath;
  {
    BufferGuard<CWideString> guard(shortPath, MAX_PATH + 1);
    if (guard.Get() == nullptr) return false;
    guard.Get()[0] = 0;
    const DWORD length = Win32().GetShortPathNameW(widePath.GetBuffer(), guard.Get(), MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) guard.Get()[0] = 0;
  }
  const wchar_t* shortName = shortPath.GetBuffer();
  for (const wchar_t* p = shortName; *p != 0; ++p) {
    if (*p == L'\\') shortName = p + 1;
  }
  return *shortName != 0 && ToMultiByteExactly(CP_OEMCP, shortName, name);
}

bool SystemFolderForBatch(CString& folder) {
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = Win32().GetSystemDirectoryW(system, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return false;
  if (!ToMultiByteExactly(CP_OEMCP, system, folder)) {
    wchar_t shortName[MAX_PATH + 1] = {};
    const DWORD shortLength = Win32().GetShortPathNameW(system, shortName, MAX_PATH + 1);
    if (shortLength == 0 || shortLength > MAX_PATH || !ToMultiByteExactly(CP_OEMCP, shortName, folder)) return false;
  }
  for (const char* c = folder.GetText(); *c != '\0'; ++c) {
    if (*c == '"' || *c == '%' || *c == '!') return false;
  }
  return !folder.IsEmpty();
}
