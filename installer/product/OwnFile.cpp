#include "installer/product/OwnFile.h"

#include <cwchar>
#include <memory>
#include <new>

#include "library/core/CWideString.h"

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::Win32;

namespace {

// Whether the open file or folder, as the system resolves its name, is
// expected (a long form): no link at it, no junction on the way to it.
bool ResolvesTo(HANDLE file, const wchar_t* expected) {
  auto& os = Win32();
  constexpr DWORD kSize = 32768;
  std::unique_ptr<wchar_t[]> final(new (std::nothrow) wchar_t[kSize]);
  if (!final) return false;
  const DWORD length = os.GetFinalPathNameByHandleW(file, final.get(), kSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= kSize) return false;
  // "\\?\C:\..." is "C:\...", "\\?\UNC\srv\share\..." is "\\srv\share\...".
  const wchar_t* resolved = final.get();
  if (std::wcsncmp(resolved, L"\\\\?\\UNC\\", 8) == 0) {
    final[6] = L'\\';
    resolved += 6;
  } else if (std::wcsncmp(resolved, L"\\\\?\\", 4) == 0) {
    resolved += 4;
  }
  return os.CompareStringOrdinal(resolved, -1, expected, -1, TRUE) == CSTR_EQUAL;
}

// What is at a name this run wants for a file of its own.
enum class Found {
  kOwn,         // a plain file with this one name
  kSecondName,  // a plain file that has another name too (a hard link)
  kLink,        // a link itself (opened without following it)
  kElsewhere,   // a name that leads to another file, seen as that file
};

Found Examine(HANDLE file, const wchar_t* expected) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!Win32().GetFileInformationByHandle(file, &information)) return Found::kElsewhere;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Found::kLink;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !ResolvesTo(file, expected)) {
    return Found::kElsewhere;
  }
  return information.nNumberOfLinks == 1 ? Found::kOwn : Found::kSecondName;
}

// The long form of path ("C:\Users\ADMINI~1\..." is "C:\Users\Administrator\..."),
// without resolving any link; path as it is when that cannot be had.
std::unique_ptr<wchar_t[]> LongForm(const wchar_t* path) {
  constexpr DWORD kSize = 32768;
  std::unique_ptr<wchar_t[]> longer(new (std::nothrow) wchar_t[kSize]);
  if (!longer) return longer;
  const DWORD length = Win32().GetLongPathNameW(path, longer.get(), kSize);
  if (length == 0 || length >= kSize) {
    DWORD at = 0;
    for (; at < kSize - 1 && path[at] != 0; ++at) longer[at] = path[at];
    longer[at] = 0;
  }
  return longer;
}

ScopedHandle Open(const wchar_t* path, DWORD disposition) {
  return ScopedHandle(Win32().CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}


// Whether the folder of path (a full path) is reached without a link: a
// junction on the way would take the file elsewhere.
bool FolderIsItself(const wchar_t* path) {
  std::unique_ptr<wchar_t[]> folder(new (std::nothrow) wchar_t[std::wcslen(path) + 1]);
  if (!folder) return false;
  std::wcscpy(folder.get(), path);
  wchar_t* slash = std::wcsrchr(folder.get(), L'\\');
  if (slash == nullptr) return false;
  *(slash == folder.get() + 2 ? slash + 1 : slash) = 0;  // "C:\x" keeps its root "C:\"
  const ScopedHandle handle(Win32().CreateFileW(folder.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const auto expected = LongForm(folder.get());
  return handle.IsValid() && expected && ResolvesTo(handle.Get(), expected.get());
}

}  // namespace

ScopedHandle OpenOwnFile(const CFSPath& path, OwnFileMode mode) {
  auto& os = Win32();
  const CWideString wide(path.GetNative());
  if (!path.IsValid() || wide.GetLength() == 0 || !FolderIsItself(wide.GetBuffer())) return ScopedHandle();
  ScopedHandle file = Open(wide.GetBuffer(), OPEN_EXISTING);
  if (file.IsValid()) {
    const auto expected = LongForm(wide.GetBuffer());
    const Found found = expected ? Examine(file.Get(), expected.get()) : Found::kElsewhere;
    if (found == Found::kOwn) {
      if (mode == OwnFileMode::kEmptied && (os.SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
                                            !os.SetEndOfFile(file.Get()))) {
        return ScopedHandle();
      }
      return file;
    }
    file.Reset();
    // A second name of a file goes (the file keeps its other one); so does
    // a link itself, which Windows deletes as a link. A name that the system
    // shows as the file it leads to (Wine shows a symbolic link so, and
    // deleting or renaming it by its name acts on that file: checked under
    // Wine 8) is left as it is, and nothing is written.
    if (found == Found::kElsewhere || !os.DeleteFileW(wide.GetBuffer())) return ScopedHandle();
  } else if (os.GetLastError() != ERROR_FILE_NOT_FOUND) {
    return ScopedHandle();  // there, but not to be opened (another run holds it)
  }
  file = Open(wide.GetBuffer(), CREATE_NEW);
  if (!file.IsValid()) return ScopedHandle();
  const auto expected = LongForm(wide.GetBuffer());
  if (!expected || Examine(file.Get(), expected.get()) != Found::kOwn) return ScopedHandle();
  return file;
}
