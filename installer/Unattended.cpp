// Running without a person: the window station check, the machine-wide run
// guard, the usage text and the log's copy.
#include "installer/Unattended.h"

#include <cwchar>
#include <memory>

#include "installer/ExitCodes.h"
#include "installer/Product.h"
#include "library/core/CWideString.h"
#include "platform/Seam.h"

using namespace Vantu;
using Platform::Win32;

static_assert(ExitCode::kFatalError == ERROR_INSTALL_FAILURE);
static_assert(ExitCode::kRestartRequired == ERROR_SUCCESS_REBOOT_REQUIRED);
static_assert(ExitCode::kAnotherRunInProgress == ERROR_INSTALL_ALREADY_RUNNING);
static_assert(ExitCode::kBadCommandLine == ERROR_INVALID_COMMAND_LINE);

const char* ExitCode::NameOf(int code) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.code == code) return meaning.name;
  }
  return "unknown";
}

bool WindowStationIsVisible() {
  // The station's handle is the process's own and is never closed.
  HWINSTA station = Win32().GetProcessWindowStation();
  if (station == nullptr) return true;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!Win32().GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

namespace {

// In the global namespace, so that runs in other sessions (a deployment
// tool's run as SYSTEM beside a person's double-click) see it too.
constexpr wchar_t kRunGuardName[] = L"Global\\Novra Browser Controls Setup";
// Owned by the Administrators group and open to it and the system alone. A
// process may name as owner only a group it belongs to with that right, so a
// mark of this owner was made by a run with administrator rights.
constexpr wchar_t kRunGuardSecurity[] = L"O:BAD:(A;;GA;;;BA)(A;;GA;;;SY)";
// What a run does with the mark: wait on it, let go of it, read its owner.
constexpr DWORD kRunGuardAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE | READ_CONTROL;

// Whether the object's owner is the Administrators group or the system.
bool OwnedByAdministrators(HANDLE object) {
  PSID owner = nullptr;
  Platform::ScopedLocal descriptor;
  if (Win32().GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Receive())) !=
          ERROR_SUCCESS ||
      owner == nullptr) {
    return false;
  }
  return Win32().IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         Win32().IsWellKnownSid(owner, WinLocalSystemSid);
}

}  // namespace

CRunGuard::CRunGuard() : state(State::kUnknown) {
  auto& os = Win32();
  Platform::ScopedLocal descriptor;
  if (!os.ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kRunGuardSecurity, SDDL_REVISION_1, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Receive()),
          nullptr)) {
    return;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
  mutex.Reset(os.CreateMutexExW(&attributes, kRunGuardName, 0, kRunGuardAccess));
  // A mark that exists but that this run may not open is not ours: ours lets
  // every administrator in. (A run without administrator rights cannot make
  // the mark, nor change the machine; it goes on unguarded and fails there.)
  if (!mutex.IsValid()) return;
  // Anyone may make an object of this name first. One that a run without
  // administrator rights made is not a run of ours, and it must not keep
  // every install waiting.
  if (os.GetLastError() == ERROR_ALREADY_EXISTS && !OwnedByAdministrators(mutex.Get())) {
    mutex.Reset();
    return;
  }
  switch (os.WaitForSingleObject(mutex.Get(), 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // a run that ended without letting go: its work is over
      state = State::kHeld;
      break;
    case WAIT_TIMEOUT:
      state = State::kBusy;
      break;
    default:
      break;
  }
}

CRunGuard::~CRunGuard() {
  if (state == State::kHeld) Win32().ReleaseMutex(mutex.Get());
}

CString UsageText() {
  CString text("Installs ");
  text.Append(Product::kName);
  text.Append(
      ", or removes them with -u.\n\n"
      "DAZizarud.exe [-u] [/S | /quiet] [/LOG=path]\n\n"
      "-u\tremove the product\n"
      "/S, /quiet\tno message box; an install leaves the delivered files in place\n"
      "/LOG=path\talso copy the log to path (a file or a folder) when the run ends\n"
      "/?, /help\tshow this text\n\n"
      "Exit codes:\n");
  for (const ExitCode::Meaning& meaning : ExitCode::kMeanings) {
    CString line;
    line.Format("%d\t%s\n", meaning.code, meaning.description);
    text.Append(line.GetText());
  }
  return text;
}

unsigned long CopyLogTo(const CFSPath& log, const wchar_t* destination) {
  const CWideString source(log.GetNative());
  const wchar_t* target = destination;
  std::unique_ptr<wchar_t[]> intoFolder;
  const DWORD attributes = Win32().GetFileAttributesW(destination);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    const CWideString name(Product::kLogFileName);
    const size_t length = std::wcslen(destination);
    intoFolder.reset(new wchar_t[length + 1 + static_cast<size_t>(name.GetLength()) + 1]);
    std::wcscpy(intoFolder.get(), destination);
    if (length > 0 && destination[length - 1] != L'\\' && destination[length - 1] != L'/') {
      std::wcscat(intoFolder.get(), L"\\");
    }
    std::wcscat(intoFolder.get(), name.GetBuffer());
    target = intoFolder.get();
  }
  if (Win32().CopyFileW(source.GetBuffer(), target, FALSE)) return 0;
  const DWORD error = Win32().GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}
