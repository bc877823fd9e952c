#include "installer/product/Program.h"

#include <cwchar>
#include <memory>
#include <new>

#include "library/core/Wait.h"

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::ScopedProcessInformation;
using Platform::Win32;

namespace {

// A job that ends every process in it when its last handle closes. Invalid
// when the system refuses one.
ScopedHandle MakeKillOnCloseJob() {
  ScopedHandle job(Win32().CreateJobObjectW(nullptr, nullptr));
  if (!job.IsValid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!Win32().SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    job.Reset();
  }
  return job;
}

// Creates the process, hidden and suspended; false, started untouched, when
// the system refuses (the last error is the system's).
bool CreateSuspended(const wchar_t* program, const wchar_t* arguments, const wchar_t* directory, DWORD flags,
                     HANDLE token, ScopedProcessInformation& started) {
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
  const BOOL created =
      token != nullptr
          ? Win32().CreateProcessAsUserW(token, program, commandLine.get(), nullptr, nullptr, FALSE,
                                         CREATE_SUSPENDED | flags, nullptr, directory, &startup, &process)
          : Win32().CreateProcessW(program, commandLine.get(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | flags,
                                   nullptr, directory, &startup, &process);
  if (!created) return false;
  started = ScopedProcessInformation(process);
  return true;
}

}  // namespace

ScopedHandle PersonToken() {
  auto& os = Win32();
  ScopedHandle own;
  if (!os.OpenProcessToken(os.GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                           own.Receive())) {
    return ScopedHandle();
  }
  alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (!os.CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) return ScopedHandle();
  SID_AND_ATTRIBUTES denyOnly{administrators, 0};
  ScopedHandle person;
  if (!os.CreateRestrictedToken(own.Get(), DISABLE_MAX_PRIVILEGE, 1, &denyOnly, 0, nullptr, 0, nullptr,
                                person.Receive())) {
    return ScopedHandle();
  }
  alignas(SID) BYTE medium[SECURITY_MAX_SID_SIZE];
  size = sizeof medium;
  if (!os.CreateWellKnownSid(WinMediumLabelSid, nullptr, medium, &size)) return ScopedHandle();
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = medium;
  if (!os.SetTokenInformation(person.Get(), TokenIntegrityLevel, &label, sizeof label + size)) return ScopedHandle();
  return person;
}

bool StartProgram(const wchar_t* program, const wchar_t* arguments, const wchar_t* directory,
                  const StartOptions& options, CStartedProgram& started) {
  ScopedProcessInformation created;
  if (!CreateSuspended(program, arguments, directory, options.creationFlags, options.token, created)) return false;

  auto& os = Win32();
  CStartedProgram result;
  if (options.endsWithThisProgram) {
    result.job = MakeKillOnCloseJob();
    result.tied = result.job.IsValid() && os.AssignProcessToJobObject(result.job.Get(), created.process.Get());
    if (!result.tied) result.job.Reset();
  }
  if (options.yieldsToThisProgram) {
    // The priorities only make this program finish first; a refused change
    // leaves that to the scheduler, so their results change nothing.
    os.SetThreadPriority(created.thread.Get(), THREAD_PRIORITY_IDLE);
    os.SetThreadPriority(os.GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    os.SetPriorityClass(os.GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    created.process.Reset();  // never waited for
  }
  if (os.ResumeThread(created.thread.Get()) == static_cast<DWORD>(-1)) {
    // A program that never runs does nothing: it did not start. It is ended
    // rather than left suspended for ever: by its process where that is
    // still held, else by its only thread.
    if (created.process.IsValid()) {
      os.TerminateProcess(created.process.Get(), ERROR_CANCELLED);
    } else {
      os.TerminateThread(created.thread.Get(), ERROR_CANCELLED);
    }
    return false;
  }
  created.thread.Reset();
  result.process = std::move(created.process);
  started = std::move(result);
  return true;
}

ProgramEnd WaitForProgram(const CStartedProgram& program, int maxWaits, uint32_t periodMs) {
  auto& os = Win32();
  const HANDLE process = program.process.Get();
  ProgramEnd end;
  const bool ended = WaitUntil([&] { return os.WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, end.waits,
                               maxWaits, periodMs, process);
  DWORD exitCode = STILL_ACTIVE;
  if (!ended || !os.GetExitCodeProcess(process, &exitCode)) {
    os.TerminateProcess(process, ERROR_TIMEOUT);
    return end;
  }
  end.ended = true;
  end.exitCode = exitCode;
  return end;
}
