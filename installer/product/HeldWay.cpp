#include "installer/product/HeldWay.h"

#include <cwchar>
#include <new>

#include "library/core/CWideString.h"

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::Win32;

namespace {

// Where the part of a full path that can be renamed begins: after "C:\" or
// after "\\server\share\"; 0 for any other form.
size_t RootLength(const wchar_t* path) {
  if (path[0] != 0 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path[0] != L'\\' || path[1] != L'\\') return 0;
  // The separators after the server's name and after the share's.
  size_t at = 2;
  for (int separators = 0; path[at] != 0; ++at) {
    if (path[at] == L'\\' && ++separators == 2) return at + 1;
  }
  return 0;
}

}  // namespace

bool CHeldWay::Hold(const CFSPath& path) {
  Release();
  const CWideString wide(path.GetNative());
  if (!path.IsValid() || wide.GetLength() == 0) return false;
  const size_t length = static_cast<size_t>(wide.GetLength());
  std::unique_ptr<wchar_t[]> way(new (std::nothrow) wchar_t[length + 1]);
  if (!way) return false;
  std::wcscpy(way.get(), wide.GetBuffer());
  const size_t root = RootLength(way.get());
  if (root == 0) return false;
  int32_t folders = 0;
  for (size_t i = root; i < length; ++i) folders += way[i] == L'\\' ? 1 : 0;
  std::unique_ptr<ScopedHandle[]> held(new (std::nothrow) ScopedHandle[folders > 0 ? folders : 1]);
  if (!held) return false;
  // Listing access takes part in the sharing check (access to attributes
  // alone would not), so a later open for deletion, as a rename makes, fails.
  int32_t count = 0;
  for (size_t i = root; i < length; ++i) {
    if (way[i] != L'\\') continue;
    way[i] = 0;
    held[count] = ScopedHandle(Win32().CreateFileW(way.get(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    way[i] = L'\\';
    if (!held[count].IsValid()) return false;
    ++count;
  }
  folders_ = std::move(held);
  count_ = count;
  return true;
}

void CHeldWay::Release() {
  folders_.reset();
  count_ = 0;
}
