// The numbered well-known locations of the local file system, and the
// registry reads behind the shell folders and Program Files.
#include "library/core/CRegistryKey.h"
#include "library/filesystem/CHostApplication.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "library/filesystem/SystemText.h"

namespace Vantu {

namespace {

using Platform::Win32;

constexpr const char* kShellFoldersKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kMachineKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion";

// A directory named by a ...W system call, as an exact local path: Ok and
// result set, or the failure of the call translated (the thread's last
// error is read right after it), or E_BadName.
template <typename Fill>
RStatus LocationFromCall(Fill fill, CFSPath& result) {
  CWideString text;
  if (ReadSystemText(fill, text) == 0) return RStatus::FromLastError();
  return ToExactLocalPath(text.GetBuffer(), result);
}

// The file of a module, as an exact local path; Failure when its name is
// unknown, E_BadName when it has no exact local path.
RStatus ModuleFile(HMODULE module, CFSPath& result) {
  CWideString fileName;
  const DWORD length = ReadSystemText(
      [module](wchar_t* buffer, DWORD size) { return Win32().GetModuleFileNameW(module, buffer, size); }, fileName);
  if (length == 0) return Failure;
  return ToExactLocalPath(fileName.GetBuffer(), result);
}

// The directory holding a module's file.
RStatus ModuleDirectory(HMODULE module, CFSPath& result) {
  CFSPath file;
  const RStatus found = ModuleFile(module, file);
  if (found.IsFailure()) return found;
  return file.GetPart(CFSPath::kParent, result);
}

}  // namespace

RStatus ToExactLocalPath(const wchar_t* wide, CFSPath& result) {
  if (wide == nullptr || *wide == 0) return E_BadArgument;
  CString ansi;
  if (!ToMultiByteExactly(CP_ACP, wide, ansi)) {
    // The ANSI form would be a best-fit stand-in ("Novra" for "Nōvra"),
    // naming another folder or none: the short name names this one.
    CWideString shortName;
    const DWORD length = ReadSystemText(
        [wide](wchar_t* buffer, DWORD size) { return Win32().GetShortPathNameW(wide, buffer, size); }, shortName);
    if (length == 0 || !ToMultiByteExactly(CP_ACP, shortName.GetBuffer(), ansi)) return E_BadName;
  }
  result.SetLocal(ansi.GetText());
  return Ok;
}

RStatus CLocalFileSystem::GetModuleFile(CFSPath& file) { return ModuleFile(nullptr, file); }

RStatus ReadPathFromRegistry(const char* keyPath, const char* valueName, CFSPath& result) {
  CRegistryKey key;
  if (!key.Open(keyPath, CRegistryKey::ReadOnly)) return Failure;
  CWideString value;
  if (!key.QueryWideString(valueName, value)) return Failure;
  return ToExactLocalPath(value.GetBuffer(), result);
}

RStatus CLocalFileSystem::ReadShellFolder(const char* valueName, CFSPath& result) const {
  return ReadPathFromRegistry(kShellFoldersKey, valueName, result);
}

RStatus CLocalFileSystem::GetCurrentDirectory(CFSPath& result) const {
  if (!HostAllowsCurrentDirectory()) return Failure;
  CString text;
  if (ReadSystemText([](char* buffer, DWORD size) { return Win32().GetCurrentDirectoryA(size, buffer); }, text) == 0) {
    return Failure;
  }
  result.SetLocal(text.GetText());
  return Ok;
}

RStatus CLocalFileSystem::GetWellKnownLocation(int32_t index, CFSPath& result) {
  if (index == kApplication) index = kAppDir;
  if (static_cast<uint32_t>(index) > static_cast<uint32_t>(kCommonFilesDir)) return E_BadArgument;

  switch (index) {
    case kTempDir:
      return LocationFromCall([](wchar_t* buffer, DWORD size) { return Win32().GetTempPathW(size, buffer); }, result);
    case kWindowsDir:
      return LocationFromCall([](wchar_t* buffer, DWORD size) { return Win32().GetWindowsDirectoryW(buffer, size); },
                              result);
    case kAppDir:
      return ModuleDirectory(nullptr, result);
    case kModuleDir: {
      const CHostApplication* host = GetHostApplication();
      if (host == nullptr) return Failure;
      return ModuleDirectory(host->GetModule(), result);
    }
    case kFontsDir:
    case kAppDataDir: {
      const bool fonts = index == kFontsDir;
      if (ReadShellFolder(fonts ? "Fonts" : "AppData", result).IsSuccess()) return Ok;
      CFSPath fallback;
      if (GetWellKnownLocation(kWindowsDir, fallback).IsFailure()) return Failure;
      if (fallback.Append(fonts ? "Fonts" : "Application Data").IsFailure()) return Failure;
      if (GetKind(fallback) != S_FSIsDirectory) return Failure;
      result.Assign(fallback);
      return Ok;
    }
    case kPersonalDir:
      return ReadShellFolder("Personal", result);
    case kCurrentDir:
      return GetCurrentDirectory(result);
    case kProgramFilesDir:
      return ReadPathFromRegistry(kMachineKey, "ProgramFilesDir", result);
    case kCommonFilesDir:
      return ReadPathFromRegistry(kMachineKey, "CommonFilesDir", result);
    default:  // 6 names no location
      return E_BadArgument;
  }
}

}  // namespace Vantu
