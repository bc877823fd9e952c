/*
 * Holds the running executable's file open for reading and copies it. The constructor opens the
 * file by the module path and keeps that handle only when it is the very file the image is mapped
 * from: OpenMappedImage opens the mapping's file by name, and SameFile compares the two by volume
 * serial number and file index. CopyTo then copies through the kept handle, so a file put under
 * the module's path after the image was mapped is never copied instead.
 */
#include "installer/product/RunningFile.h"

#include <cwchar>
#include <memory>
#include <new>

#include "library/core/CWideString.h"
#include "library/filesystem/CLocalFileSystem.h"

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::Win32;

// The module's base address, passed as an address inside the mapped image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr DWORD kMaxName = 32768;

// The file the running image is mapped from, by the name the mapping gives
// now, opened for its identity only: "\??\C:\..." (what Wine 8 gives) as
// "\\?\C:\...", and the device form Windows documents for it
// ("\Device\HarddiskVolume2\...") through "\\?\GLOBALROOT", which Wine
// does not know.
ScopedHandle OpenMappedImage() {
  auto& os = Win32();
  using GetMappedFileNameFunction = DWORD(WINAPI*)(HANDLE, LPVOID, LPWSTR, DWORD);
  // The function is looked up at run time; when it is not found the result is an invalid handle.
  const HMODULE kernel = os.GetModuleHandleW(L"kernel32.dll");
  const auto getMapped = kernel != nullptr ? reinterpret_cast<GetMappedFileNameFunction>(reinterpret_cast<void*>(
                                                 os.GetProcAddress(kernel, "K32GetMappedFileNameW")))
                                           : nullptr;
  std::unique_ptr<wchar_t[]> mapped(new (std::nothrow) wchar_t[kMaxName]);
  // The 16 extra characters hold the prefix: "\\?\GLOBALROOT" is 14, so a mapped name of up to
  // kMaxName - 1 characters plus that prefix and a terminator fits.
  std::unique_ptr<wchar_t[]> path(new (std::nothrow) wchar_t[kMaxName + 16]);
  if (getMapped == nullptr || !mapped || !path) return ScopedHandle();
  const DWORD length = getMapped(os.GetCurrentProcess(), &__ImageBase, mapped.get(), kMaxName);
  // Zero is a failure, and a length of kMaxName or more may be truncated.
  if (length == 0 || length >= kMaxName) return ScopedHandle();
  if (std::wcsncmp(mapped.get(), L"\\??\\", 4) == 0) {
    std::wcscpy(path.get(), L"\\\\?\\");
    std::wcscat(path.get(), mapped.get() + 4);
  } else {
    std::wcscpy(path.get(), L"\\\\?\\GLOBALROOT");
    std::wcscat(path.get(), mapped.get());
  }
  // No access rights and full sharing: the handle only identifies the file and blocks no one.
  return ScopedHandle(os.CreateFileW(path.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return Win32().GetFileInformationByHandle(a, &first) && Win32().GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

CRunningFile::CRunningFile() {
  CFSPath own;
  if (gLocalFileSystem.GetModuleFile(own).IsFailure()) return;
  const CWideString name(own.GetNative());
  // Sharing read only, so while this handle is held no one else can open the file to write or
  // delete it.
  ScopedHandle file(Win32().CreateFileW(name.GetBuffer(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid()) return;
  const ScopedHandle image = OpenMappedImage();
  // On any failure file_ stays empty.
  if (!image.IsValid() || !SameFile(file.Get(), image.Get())) return;
  file_ = std::move(file);
}

RStatus CRunningFile::CopyTo(const CFSPath& destination) const {
  if (!IsHeld()) return E_NotOpen;
  auto& os = Win32();
  // A folder is refused before CreateFileW would try to replace it.
  if (gLocalFileSystem.GetKind(destination) == S_FSIsDirectory) return E_FSNotFile;
  const CWideString name(destination.GetNative());
  ScopedHandle target(os.CreateFileW(name.GetBuffer(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
  if (!target.IsValid()) return RStatus::FromLastError();
  // Rewound each time, because the handle is kept and a second copy must start again at the
  // beginning.
  bool whole = os.SetFilePointer(file_.Get(), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  char buffer[16384];
  while (whole) {
    DWORD read = 0;
    if (!os.ReadFile(file_.Get(), buffer, sizeof buffer, &read, nullptr)) {
      whole = false;
    } else if (read == 0) {
      break;  // the end of the file
    } else {
      DWORD written = 0;
      whole = os.WriteFile(target.Get(), buffer, read, &written, nullptr) && written == read;
    }
  }
  // Taken before Close and DeleteFileW can overwrite the last error; when it holds no failure, the
  // generic Failure is returned.
  const RStatus failed = RStatus::FromLastError();
  if (target.Close() && whole) return Ok;
  // A partly written copy is not left behind.
  static_cast<void>(os.DeleteFileW(name.GetBuffer()));
  return failed.IsFailure() ? failed : Failure;
}
