// The platform seam: every call the library and the program make into the
// operating system or the C run-time's machine-dependent services goes
// through one of the tables below. Production binds each entry to the real
// function; a test may swap any single entry for its own duration (see
// ScopedCall) to make the call fail with a chosen error or to record its
// arguments.
//
// Usage:  Vantu::Platform::Win32().GetLastError();
//         Vantu::Platform::Runtime().localtime(&t);
//
// Adding a call:
//   1. an entry in the table below (Win32Calls or RuntimeCalls), typed
//      Bound<decltype(&::TheFunction)>;
//   2. its binding in Win32Seam.cpp or RuntimeSeam.cpp: leaving it out does
//      not compile, because an entry has no default;
//   3. its import library, if new, in platform/CMakeLists.txt.
#pragma once

#include <ctime>
#include <type_traits>
#include <utility>

namespace Vantu::Platform {

// One entry of a call table: the function a call goes to. It must be given
// when the table is built (there is no default), so a binding left out is a
// build error rather than a null pointer at run time.
template <typename Fn>
class Bound {
 public:
  using Function = Fn;
  constexpr Bound(Fn function) : function_(function) {}  // NOLINT(google-explicit-constructor): tables bind plain functions
  template <typename... Args>
  decltype(auto) operator()(Args&&... args) const {
    return function_(std::forward<Args>(args)...);
  }
  bool operator==(const Bound& other) const { return function_ == other.function_; }

 private:
  Fn function_;
};

static_assert(!std::is_default_constructible_v<Bound<void (*)()>>,
              "a call-table entry must be bound where the table is built");

// C run-time services whose results depend on the machine: the clock and the
// local time zone. Available on every target.
struct RuntimeCalls {
  Bound<std::time_t (*)(std::time_t*)> time;
  Bound<std::time_t (*)(std::tm*)> mktime;
  Bound<std::tm* (*)(const std::time_t*)> localtime;
};

RuntimeCalls& Runtime();

// Replaces one entry of a call table until the end of the enclosing scope,
// then puts the previous entry back. Nests: the innermost override wins.
//   ScopedCall fake(Win32().FindFirstFileA, &MyFindFirst);
template <typename Entry>
class ScopedCall {
 public:
  ScopedCall(Entry& slot, std::type_identity_t<Entry> replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
  ~ScopedCall() { slot_ = saved_; }
  ScopedCall(const ScopedCall&) = delete;
  ScopedCall& operator=(const ScopedCall&) = delete;

 private:
  Entry& slot_;
  Entry saved_;
};

}  // namespace Vantu::Platform

#if defined(_WIN32)
#include "platform/Win32.h"

#include <cstdint>
#include <cstdio>

namespace Vantu::Platform {

// Windows services: the Win32 API and the Windows C run-time's buffered
// files. Each Win32 entry has exactly the type of the function it stands
// for, calling convention included.
struct Win32Calls {
  // Errors.
  Bound<decltype(&::GetLastError)> GetLastError;
  Bound<decltype(&::SetLastError)> SetLastError;
  // Text conversion.
  Bound<decltype(&::MultiByteToWideChar)> MultiByteToWideChar;
  Bound<decltype(&::WideCharToMultiByte)> WideCharToMultiByte;
  Bound<decltype(&::CompareStringOrdinal)> CompareStringOrdinal;
  // Time.
  Bound<decltype(&::FileTimeToLocalFileTime)> FileTimeToLocalFileTime;
  Bound<decltype(&::FileTimeToSystemTime)> FileTimeToSystemTime;
  Bound<decltype(&::GetTickCount)> GetTickCount;
  // Files and directories.
  Bound<decltype(&::CreateFileA)> CreateFileA;
  Bound<decltype(&::CreateFileW)> CreateFileW;
  Bound<decltype(&::DeleteFileW)> DeleteFileW;
  Bound<decltype(&::SetFilePointer)> SetFilePointer;
  Bound<decltype(&::SetEndOfFile)> SetEndOfFile;
  Bound<decltype(&::GetFinalPathNameByHandleW)> GetFinalPathNameByHandleW;
  Bound<decltype(&::GetLongPathNameW)> GetLongPathNameW;
  Bound<decltype(&::CloseHandle)> CloseHandle;
  Bound<decltype(&::WriteFile)> WriteFile;
  Bound<decltype(&::ReadFile)> ReadFile;
  Bound<decltype(&::CopyFileA)> CopyFileA;
  Bound<decltype(&::CopyFileW)> CopyFileW;
  Bound<decltype(&::MoveFileA)> MoveFileA;
  Bound<decltype(&::MoveFileExW)> MoveFileExW;
  Bound<decltype(&::DeleteFileA)> DeleteFileA;
  Bound<decltype(&::CreateDirectoryA)> CreateDirectoryA;
  Bound<decltype(&::RemoveDirectoryA)> RemoveDirectoryA;
  Bound<decltype(&::GetFileAttributesA)> GetFileAttributesA;
  Bound<decltype(&::GetFileAttributesW)> GetFileAttributesW;
  Bound<decltype(&::SetFileAttributesA)> SetFileAttributesA;
  Bound<decltype(&::FindFirstFileA)> FindFirstFileA;
  Bound<decltype(&::FindNextFileA)> FindNextFileA;
  Bound<decltype(&::FindClose)> FindClose;
  Bound<decltype(&::GetFileSize)> GetFileSize;
  Bound<decltype(&::GetFileTime)> GetFileTime;
  Bound<decltype(&::GetFileInformationByHandle)> GetFileInformationByHandle;
  Bound<decltype(&::GetFullPathNameA)> GetFullPathNameA;
  Bound<decltype(&::GetShortPathNameW)> GetShortPathNameW;
  // System directories and module names.
  Bound<decltype(&::GetTempPathW)> GetTempPathW;
  Bound<decltype(&::GetWindowsDirectoryW)> GetWindowsDirectoryW;
  Bound<decltype(&::GetSystemDirectoryW)> GetSystemDirectoryW;
  Bound<decltype(&::GetModuleFileNameW)> GetModuleFileNameW;
  Bound<decltype(&::GetCurrentDirectoryA)> GetCurrentDirectoryA;
  // Registry.
  Bound<decltype(&::RegOpenKeyExA)> RegOpenKeyExA;
  Bound<decltype(&::RegCreateKeyExA)> RegCreateKeyExA;
  Bound<decltype(&::RegQueryValueExA)> RegQueryValueExA;
  Bound<decltype(&::RegQueryValueExW)> RegQueryValueExW;
  Bound<decltype(&::RegSetValueExA)> RegSetValueExA;
  Bound<decltype(&::RegSetValueExW)> RegSetValueExW;
  Bound<decltype(&::RegDeleteValueA)> RegDeleteValueA;
  Bound<decltype(&::RegQueryInfoKeyA)> RegQueryInfoKeyA;
  Bound<decltype(&::RegEnumKeyExA)> RegEnumKeyExA;
  Bound<decltype(&::RegDeleteKeyA)> RegDeleteKeyA;
  Bound<decltype(&::RegCloseKey)> RegCloseKey;
  // Processes and scheduling.
  Bound<decltype(&::CreateProcessW)> CreateProcessW;
  Bound<decltype(&::CreateProcessAsUserW)> CreateProcessAsUserW;
  // A token with the person's rights, for what the program starts in a
  // person's folder.
  Bound<decltype(&::OpenProcessToken)> OpenProcessToken;
  Bound<decltype(&::CreateRestrictedToken)> CreateRestrictedToken;
  Bound<decltype(&::CreateWellKnownSid)> CreateWellKnownSid;
  Bound<decltype(&::SetTokenInformation)> SetTokenInformation;
  Bound<decltype(&::CreateJobObjectW)> CreateJobObjectW;
  Bound<decltype(&::SetInformationJobObject)> SetInformationJobObject;
  Bound<decltype(&::AssignProcessToJobObject)> AssignProcessToJobObject;
  Bound<decltype(&::ResumeThread)> ResumeThread;
  Bound<decltype(&::TerminateThread)> TerminateThread;
  Bound<decltype(&::TerminateProcess)> TerminateProcess;
  Bound<decltype(&::WaitForSingleObject)> WaitForSingleObject;
  Bound<decltype(&::GetExitCodeProcess)> GetExitCodeProcess;
  Bound<decltype(&::SetPriorityClass)> SetPriorityClass;
  Bound<decltype(&::SetThreadPriority)> SetThreadPriority;
  Bound<decltype(&::GetCurrentProcess)> GetCurrentProcess;
  Bound<decltype(&::GetCurrentThread)> GetCurrentThread;
  Bound<decltype(&::GetVersionExA)> GetVersionExA;
  Bound<decltype(&::GetCommandLineW)> GetCommandLineW;
  // Where DLLs are loaded from.
  Bound<decltype(&::GetModuleHandleW)> GetModuleHandleW;
  Bound<decltype(&::GetProcAddress)> GetProcAddress;
  Bound<decltype(&::SetDllDirectoryW)> SetDllDirectoryW;
  // One run at a time on the machine.
  Bound<decltype(&::CreateMutexExW)> CreateMutexExW;
  Bound<decltype(&::ReleaseMutex)> ReleaseMutex;
  // Security: who may make and open the run's mark, and who owns one.
  Bound<decltype(&::ConvertStringSecurityDescriptorToSecurityDescriptorW)>
      ConvertStringSecurityDescriptorToSecurityDescriptorW;
  Bound<decltype(&::GetSecurityInfo)> GetSecurityInfo;
  Bound<decltype(&::IsWellKnownSid)> IsWellKnownSid;
  Bound<decltype(&::LocalFree)> LocalFree;
  // The system's hashing (CryptoAPI).
  Bound<decltype(&::CryptAcquireContextW)> CryptAcquireContextW;
  Bound<decltype(&::CryptReleaseContext)> CryptReleaseContext;
  Bound<decltype(&::CryptCreateHash)> CryptCreateHash;
  Bound<decltype(&::CryptHashData)> CryptHashData;
  Bound<decltype(&::CryptGetHashParam)> CryptGetHashParam;
  Bound<decltype(&::CryptDestroyHash)> CryptDestroyHash;
  // User interface: the message boxes and the timed wait.
  Bound<decltype(&::MessageBoxA)> MessageBoxA;
  Bound<decltype(&::GetProcessWindowStation)> GetProcessWindowStation;
  Bound<decltype(&::GetUserObjectInformationA)> GetUserObjectInformationA;
  Bound<decltype(&::MsgWaitForMultipleObjectsEx)> MsgWaitForMultipleObjectsEx;
  Bound<decltype(&::PeekMessageA)> PeekMessageA;
  Bound<decltype(&::TranslateMessage)> TranslateMessage;
  Bound<decltype(&::DispatchMessageA)> DispatchMessageA;
  // C run-time buffered files, opened with a share mode.
  Bound<std::FILE* (*)(const char* name, const char* mode, int shareFlag)> fsopen;
  Bound<size_t (*)(void* buffer, size_t size, size_t count, std::FILE* file)> fread;
  Bound<size_t (*)(const void* buffer, size_t size, size_t count, std::FILE* file)> fwrite;
  Bound<int (*)(std::FILE* file, long offset, int origin)> fseek;
  Bound<long (*)(std::FILE* file)> ftell;
  Bound<int (*)(std::FILE* file)> fflush;
  Bound<int (*)(std::FILE* file)> fclose;
  Bound<int (*)(int descriptor, long size)> chsize;
  Bound<long (*)(int descriptor)> filelength;
  // A buffered file on a handle the caller opened and checked.
  Bound<int (*)(intptr_t handle, int flags)> open_osfhandle;
  Bound<std::FILE* (*)(int descriptor, const char* mode)> fdopen;
  Bound<int (*)(int descriptor)> close;
};

Win32Calls& Win32();

}  // namespace Vantu::Platform
#endif
