// The platform seam: every call the library and the program make into the
// operating system or the C run-time's machine-dependent services goes
// through one of the tables below. Production binds each entry to the real
// function; a test may swap any single entry for its own duration (see
// ScopedCall) to make the call fail with a chosen error or to record its
// arguments.
//
// Usage:  Vantu::Platform::Win32().GetLastError();
//         Vantu::Platform::Runtime().localtime(&t);
#pragma once

#include <ctime>

namespace Vantu::Platform {

// C run-time services whose results depend on the machine: the clock and the
// local time zone. Available on every target.
struct RuntimeCalls {
  std::time_t (*time)(std::time_t*);
  std::time_t (*mktime)(std::tm*);
  std::tm* (*localtime)(const std::time_t*);
};

RuntimeCalls& Runtime();

// Replaces one entry of a call table until the end of the enclosing scope,
// then puts the previous entry back. Nests: the innermost override wins.
template <typename Fn>
class ScopedCall {
 public:
  ScopedCall(Fn& slot, Fn replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
  ~ScopedCall() { slot_ = saved_; }
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;

 private:
  Fn& slot_;
  Fn saved_;
};

}  // namespace Vantu::Platform

#if defined(_WIN32)
#include "platform/Win32.h"

#include <cstdio>

namespace Vantu::Platform {

// Windows services: the Win32 API and the Windows C run-time's buffered
// files. Each Win32 entry has exactly the type of the function it stands
// for, calling convention included.
struct Win32Calls {
  // Errors.
  decltype(&::GetLastError) GetLastError;
  // Text conversion.
  decltype(&::MultiByteToWideChar) MultiByteToWideChar;
  // Time.
  decltype(&::FileTimeToLocalFileTime) FileTimeToLocalFileTime;
  decltype(&::FileTimeToSystemTime) FileTimeToSystemTime;
  decltype(&::GetTickCount) GetTickCount;
  // Files and directories.
  decltype(&::CreateFileA) CreateFileA;
  decltype(&::CloseHandle) CloseHandle;
  decltype(&::WriteFile) WriteFile;
  decltype(&::CopyFileA) CopyFileA;
  decltype(&::MoveFileA) MoveFileA;
  decltype(&::DeleteFileA) DeleteFileA;
  decltype(&::CreateDirectoryA) CreateDirectoryA;
  decltype(&::RemoveDirectoryA) RemoveDirectoryA;
  decltype(&::GetFileAttributesA) GetFileAttributesA;
  decltype(&::SetFileAttributesA) SetFileAttributesA;
  decltype(&::FindFirstFileA) FindFirstFileA;
  decltype(&::FindNextFileA) FindNextFileA;
  decltype(&::FindClose) FindClose;
  decltype(&::GetFileSize) GetFileSize;
  decltype(&::GetFileTime) GetFileTime;
  decltype(&::GetFullPathNameA) GetFullPathNameA;
  // System directories and module names.
  decltype(&::GetTempPathA) GetTempPathA;
  decltype(&::GetWindowsDirectoryA) GetWindowsDirectoryA;
  decltype(&::GetModuleFileNameA) GetModuleFileNameA;
  decltype(&::GetCurrentDirectoryA) GetCurrentDirectoryA;
  // Registry.
  decltype(&::RegOpenKeyExA) RegOpenKeyExA;
  decltype(&::RegCreateKeyExA) RegCreateKeyExA;
  decltype(&::RegQueryValueExA) RegQueryValueExA;
  decltype(&::RegSetValueExA) RegSetValueExA;
  decltype(&::RegQueryInfoKeyA) RegQueryInfoKeyA;
  decltype(&::RegEnumKeyExA) RegEnumKeyExA;
  decltype(&::RegDeleteKeyA) RegDeleteKeyA;
  decltype(&::RegCloseKey) RegCloseKey;
  // Processes and scheduling.
  decltype(&::CreateProcessA) CreateProcessA;
  decltype(&::ResumeThread) ResumeThread;
  decltype(&::SetPriorityClass) SetPriorityClass;
  decltype(&::SetThreadPriority) SetThreadPriority;
  decltype(&::GetCurrentProcess) GetCurrentProcess;
  decltype(&::GetCurrentThread) GetCurrentThread;
  decltype(&::GetVersionExA) GetVersionExA;
  // User interface: the message boxes and the timed wait.
  decltype(&::MessageBoxA) MessageBoxA;
  decltype(&::SetTimer) SetTimer;
  decltype(&::KillTimer) KillTimer;
  decltype(&::GetMessageA) GetMessageA;
  decltype(&::TranslateMessage) TranslateMessage;
  decltype(&::DispatchMessageA) DispatchMessageA;
  // Shell.
  decltype(&::ShellExecuteA) ShellExecuteA;
  // C run-time buffered files, opened with a share mode.
  std::FILE* (*fsopen)(const char* name, const char* mode, int shareFlag);
  size_t (*fread)(void* buffer, size_t size, size_t count, std::FILE* file);
  size_t (*fwrite)(const void* buffer, size_t size, size_t count, std::FILE* file);
  int (*fseek)(std::FILE* file, long offset, int origin);
  long (*ftell)(std::FILE* file);
  int (*fflush)(std::FILE* file);
  int (*fclose)(std::FILE* file);
  int (*chsize)(int descriptor, long size);
  long (*filelength)(int descriptor);
};

Win32Calls& Win32();

}  // namespace Vantu::Platform
#endif
