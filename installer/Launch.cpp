/*
 * Starts a program hidden and suspended by its full path, and makes a job object whose processes
 * end when its last handle closes. A caller starts the program, puts the still-suspended process
 * into the job, and only then resumes its thread, so the program never runs outside the job.
 */
#include "installer/Launch.h"

#include <cwchar>
#include <memory>

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::ScopedProcessInformation;
using Platform::Win32;

bool StartSuspended(const wchar_t* program, const wchar_t* arguments, const wchar_t* directory, DWORD extraFlags,
                    ScopedProcessInformation& started) {
  // The program's own name comes first, quoted, as its argument zero.
  const size_t length = std::wcslen(program) + std::wcslen(arguments) + 4;
  std::unique_ptr<wchar_t[]> commandLine(new (std::nothrow) wchar_t[length]);
  if (!commandLine) return false;
  std::wcscpy(commandLine.get(), L"\"");
  std::wcscat(commandLine.get(), program);
  std::wcscat(commandLine.get(), L"\" ");
  std::wcscat(commandLine.get(), arguments);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command-line argument, so it gets this writable heap copy
  // rather than a literal.
  if (!Win32().CreateProcessW(program, commandLine.get(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED | extraFlags, nullptr, directory, &startup,
                              &process)) {
    return false;
  }
  started = ScopedProcessInformation(process);
  return true;
}

ScopedHandle MakeKillOnCloseJob() {
  ScopedHandle job(Win32().CreateJobObjectW(nullptr, nullptr));
  if (!job.IsValid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // A job that cannot be given kill-on-close is dropped, so the caller gets an invalid handle
  // rather than a job without that limit.
  if (!Win32().SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    job.Reset();
  }
  return job;
}
