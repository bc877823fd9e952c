// What rights the process that runs it has, as a batch's command interpreter
// hands them on: writes into the file named by its argument how its token
// holds the Administrators group ("enabled", "deny only" or "absent"). Wine
// applies no access control, but it builds restricted tokens faithfully, so
// this is how a scenario tells whose rights a batch ran with.
#include "platform/Win32.h"

#include <vector>

namespace {

const char* AdministratorsState() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "no token";
  DWORD size = 0;
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof administrators;
  const char* state = "unreadable";
  if (size != 0 && GetTokenInformation(token, TokenGroups, buffer.data(), size, &size) &&
      CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize)) {
    state = "absent";
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
      if (!EqualSid(groups->Groups[i].Sid, administrators)) continue;
      const DWORD attributes = groups->Groups[i].Attributes;
      state = (attributes & SE_GROUP_USE_FOR_DENY_ONLY) != 0 ? "deny only"
              : (attributes & SE_GROUP_ENABLED) != 0         ? "enabled"
                                                             : "disabled";
    }
  }
  CloseHandle(token);
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* state = AdministratorsState();
  const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, state, static_cast<DWORD>(lstrlenA(state)), &written, nullptr);
  CloseHandle(file);
  return wrote ? 0 : 1;
}
