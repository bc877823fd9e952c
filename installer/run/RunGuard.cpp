// The machine-wide run guard: one install or uninstall at a time, for
// administrators only.
#include "installer/run/RunGuard.h"

#include "platform/Seam.h"

using namespace Vantu;
using Platform::Win32;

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

