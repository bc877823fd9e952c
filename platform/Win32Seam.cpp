#include <io.h>
#include <share.h>

#include "platform/Seam.h"

namespace Vantu::Platform {

Win32Calls& Win32() {
  static Win32Calls calls = {
      .GetLastError = &::GetLastError,
      .SetLastError = &::SetLastError,
      .MultiByteToWideChar = &::MultiByteToWideChar,
      .WideCharToMultiByte = &::WideCharToMultiByte,
      .FileTimeToLocalFileTime = &::FileTimeToLocalFileTime,
      .FileTimeToSystemTime = &::FileTimeToSystemTime,
      .GetTickCount = &::GetTickCount,
      .CreateFileA = &::CreateFileA,
      .CloseHandle = &::CloseHandle,
      .WriteFile = &::WriteFile,
      .CopyFileA = &::CopyFileA,
      .CopyFileW = &::CopyFileW,
      .MoveFileA = &::MoveFileA,
      .DeleteFileA = &::DeleteFileA,
      .CreateDirectoryA = &::CreateDirectoryA,
      .RemoveDirectoryA = &::RemoveDirectoryA,
      .GetFileAttributesA = &::GetFileAttributesA,
      .GetFileAttributesW = &::GetFileAttributesW,
      .SetFileAttributesA = &::SetFileAttributesA,
      .FindFirstFileA = &::FindFirstFileA,
      .FindNextFileA = &::FindNextFileA,
      .FindClose = &::FindClose,
      .GetFileSize = &::GetFileSize,
      .GetFileTime = &::GetFileTime,
      .GetFullPathNameA = &::GetFullPathNameA,
      .GetShortPathNameW = &::GetShortPathNameW,
      .GetTempPathA = &::GetTempPathA,
      .GetTempPathW = &::GetTempPathW,
      .GetWindowsDirectoryA = &::GetWindowsDirectoryA,
      .GetWindowsDirectoryW = &::GetWindowsDirectoryW,
      .GetModuleFileNameA = &::GetModuleFileNameA,
      .GetModuleFileNameW = &::GetModuleFileNameW,
      .GetCurrentDirectoryA = &::GetCurrentDirectoryA,
      .RegOpenKeyExA = &::RegOpenKeyExA,
      .RegCreateKeyExA = &::RegCreateKeyExA,
      .RegQueryValueExA = &::RegQueryValueExA,
      .RegQueryValueExW = &::RegQueryValueExW,
      .RegSetValueExA = &::RegSetValueExA,
      .RegQueryInfoKeyA = &::RegQueryInfoKeyA,
      .RegEnumKeyExA = &::RegEnumKeyExA,
      .RegDeleteKeyA = &::RegDeleteKeyA,
      .RegCloseKey = &::RegCloseKey,
      .CreateProcessA = &::CreateProcessA,
      .ResumeThread = &::ResumeThread,
      .TerminateThread = &::TerminateThread,
      .TerminateProcess = &::TerminateProcess,
      .WaitForSingleObject = &::WaitForSingleObject,
      .GetExitCodeProcess = &::GetExitCodeProcess,
      .SetPriorityClass = &::SetPriorityClass,
      .SetThreadPriority = &::SetThreadPriority,
      .GetCurrentProcess = &::GetCurrentProcess,
      .GetCurrentThread = &::GetCurrentThread,
      .GetVersionExA = &::GetVersionExA,
      .GetCommandLineW = &::GetCommandLineW,
      .CreateMutexW = &::CreateMutexW,
      .ReleaseMutex = &::ReleaseMutex,
      .MessageBoxA = &::MessageBoxA,
      .GetProcessWindowStation = &::GetProcessWindowStation,
      .GetUserObjectInformationA = &::GetUserObjectInformationA,
      .SetTimer = &::SetTimer,
      .KillTimer = &::KillTimer,
      .GetMessageA = &::GetMessageA,
      .TranslateMessage = &::TranslateMessage,
      .DispatchMessageA = &::DispatchMessageA,
      .ShellExecuteExA = &::ShellExecuteExA,
      .fsopen = +[](const char* name, const char* mode, int shareFlag) { return ::_fsopen(name, mode, shareFlag); },
      .fread = +[](void* buffer, size_t size, size_t count, std::FILE* file) {
        return std::fread(buffer, size, count, file);
      },
      .fwrite = +[](const void* buffer, size_t size, size_t count, std::FILE* file) {
        return std::fwrite(buffer, size, count, file);
      },
      .fseek = +[](std::FILE* file, long offset, int origin) { return std::fseek(file, offset, origin); },
      .ftell = +[](std::FILE* file) { return std::ftell(file); },
      .fflush = +[](std::FILE* file) { return std::fflush(file); },
      .fclose = +[](std::FILE* file) { return std::fclose(file); },
      .chsize = +[](int descriptor, long size) { return ::_chsize(descriptor, size); },
      .filelength = +[](int descriptor) { return ::_filelength(descriptor); },
  };
  return calls;
}

}  // namespace Vantu::Platform
