/*
 * Builds a throwaway Windows machine for the installer's tests by replacing platform seam entries
 * with the functions below. Those functions reach the one live FakeMachine through the static
 * current pointer. HKEY_LOCAL_MACHINE is sent to a scratch registry key, and path queries answer
 * with folders in a scratch directory. Process starts, job, priority, resume, close, message-box
 * and restart-move calls are recorded in the machine's public fields, and only some of them are
 * passed on to the system. The unzip tool is simulated by counting WaitForSingleObject checks on
 * its fake handle. The constructor installs every override once its folders and registry root
 * exist, and the destructor undoes them in reverse.
 */
#include "tests/installer/FakeMachine.h"

#include <cstring>
#include <stdexcept>

#include "platform/ScopedHandles.h"
#include "tests/support/Win32Helpers.h"

namespace Vantu::Testing {

// The single live machine: set by the constructor, cleared by the destructor, and read by every
// replacement through Machine().
FakeMachine* FakeMachine::current = nullptr;

namespace {

// Stand-in handles of the batch process; never real.
HANDLE const kBatchProcess = reinterpret_cast<HANDLE>(0x7A01);
HANDLE const kBatchThread = reinterpret_cast<HANDLE>(0x7A02);
HANDLE const kOwnProcess = reinterpret_cast<HANDLE>(0x7A03);
HANDLE const kOwnThread = reinterpret_cast<HANDLE>(0x7A04);
HANDLE const kUnzipProcess = reinterpret_cast<HANDLE>(0x7A05);
HANDLE const kUnzipThread = reinterpret_cast<HANDLE>(0x7A06);

// Turns the fake handles into the names used in the call records; "other" marks a real handle,
// which Close passes on to the system.
std::string HandleName(HANDLE handle) {
  if (handle == kBatchProcess) return "batch process";
  if (handle == kBatchThread) return "batch thread";
  if (handle == kOwnProcess) return "own process";
  if (handle == kOwnThread) return "own thread";
  if (handle == kUnzipProcess) return "unzip process";
  if (handle == kUnzipThread) return "unzip thread";
  return "other";
}

// Valid only while a FakeMachine exists; with none, current is null and this dereferences it.
FakeMachine& Machine() { return *FakeMachine::current; }

// What the ...W calls give: the machine's names are ANSI texts.
DWORD CopyOut(const std::string& text, wchar_t* buffer, DWORD size) {
  // Follows the W calls' size convention. With text "C:\x", units is 5 counting the terminator. A
  // size of 4 gets 5 back and nothing is written, while a size of 5 or more gets the text and
  // returns 4, without the terminator.
  const int units = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  // A failed conversion reports 0, which callers of the W calls treat as failure.
  if (units <= 0) return 0;
  if (size < static_cast<DWORD>(units)) return static_cast<DWORD>(units);
  ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, static_cast<int>(size));
  return static_cast<DWORD>(units - 1);
}

// HKEY_LOCAL_MACHINE lives below the scratch key.
Platform::ScopedKey gMachineRoot;

// Only the predefined root is swapped; keys opened from it are real keys under the scratch key and
// need no mapping.
HKEY Redirect(HKEY key) { return key == HKEY_LOCAL_MACHINE ? gMachineRoot.Get() : key; }

LONG WINAPI OpenKey(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  return ::RegOpenKeyExA(Redirect(key), subkey, options, access, result);
}

LONG WINAPI CreateKey(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                      LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  return ::RegCreateKeyExA(Redirect(key), subkey, reserved, keyClass, options, access, security, result, disposition);
}

// The temporary path ends in a backslash, as GetTempPathW's does; the Windows directory below gets
// none.
DWORD WINAPI TempPath(DWORD size, LPWSTR buffer) { return CopyOut(Machine().temp + "\\", buffer, size); }

UINT WINAPI WindowsDirectory(LPWSTR buffer, UINT size) { return CopyOut(Machine().windows, buffer, size); }

DWORD WINAPI ModuleFileName(HMODULE module, LPWSTR buffer, DWORD size) {
  // A null module means the running program, whose file is the machine's package plus programName;
  // other modules are asked of the system.
  if (module != nullptr) return ::GetModuleFileNameW(module, buffer, size);
  return CopyOut(Machine().package + "\\" + Machine().programName, buffer, size);
}

// The unzip tool ends (and extracts, when it does) at the check after
// unzipRunsFor waits; -1 runs for ever.
void EndUnzip(FakeMachine& machine) {
  // Makes ending idempotent, so later checks neither create folders again nor change the state.
  if (machine.unzipEnded) return;
  machine.unzipEnded = true;
  // The packages of the archive: novra3, novra and org\novra.
  if (!machine.unzipExtracts) return;
  // "org" comes before "org\novra" because CreateDirectoryA makes one level only; a folder that
  // already exists just fails and is ignored.
  for (const char* package : {"novra3", "novra", "org", "org\\novra"}) {
    ::CreateDirectoryA((machine.unzipDirectory + "\\" + package).c_str(), nullptr);
  }
}

// A null text gives an empty string. The buffer is at least one character, and the final resize
// drops the terminator that the conversion writes.
std::string Narrow(const wchar_t* text) {
  if (text == nullptr) return "";
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(std::strlen(narrow.c_str()));
  return narrow;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The unzip tool: the directory follows -d, quoted or not.
BOOL StartUnzip(FakeMachine& machine, LPPROCESS_INFORMATION process) {
  std::string rest = machine.unzip.commandLine;
  const size_t at = rest.find("-d ");
  if (at != std::string::npos) {
    rest = rest.substr(at + 3);
    if (!rest.empty() && rest[0] == '"') {
      machine.unzipDirectory = rest.substr(1, rest.find('"', 1) - 1);
    } else {
      machine.unzipDirectory = rest.substr(0, rest.find(' '));
    }
  }
  // A refused start leaves the handles unset and fails with ERROR_FILE_NOT_FOUND, as a missing
  // program would.
  if (!machine.unzipStarts) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Each start resets the tool's state, so a second install in the same test counts its checks and
  // waits afresh.
  machine.unzipEnded = false;
  machine.unzipQueries = 0;
  machine.unzipWaits.clear();
  process->hProcess = kUnzipProcess;
  process->hThread = kUnzipThread;
  return TRUE;
}

BOOL WINAPI StartProcess(LPCWSTR program, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                         DWORD flags, LPVOID, LPCWSTR directory, LPSTARTUPINFOW startup,
                         LPPROCESS_INFORMATION process) {
  FakeMachine& machine = Machine();
  const StartedProgram started{Narrow(program), Narrow(commandLine), Narrow(directory), flags, *startup};
  // Fixed ids, since no real process exists behind the fake handles.
  process->dwProcessId = 1;
  process->dwThreadId = 2;
  if (EndsWith(started.program, "\\unzip.exe")) {
    machine.unzip = started;
    return StartUnzip(machine, process);
  }
  machine.batch = started;
  process->hProcess = kBatchProcess;
  process->hThread = kBatchThread;
  return TRUE;
}

// What a token holds, as the started program's rights.
void ReadToken(HANDLE token, StartedProgram& started) {
  started.withToken = true;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::string groups(size, '\0');
  if (size != 0 && ::GetTokenInformation(token, TokenGroups, groups.data(), size, &size)) {
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
      if (::IsWellKnownSid(list->Groups[i].Sid, WinBuiltinAdministratorsSid)) {
        started.administratorsDenyOnly = (list->Groups[i].Attributes & SE_GROUP_USE_FOR_DENY_ONLY) != 0;
      }
    }
  }
}

BOOL WINAPI RestrictToken(HANDLE token, DWORD flags, DWORD disableCount, PSID_AND_ATTRIBUTES disable, DWORD deleteCount,
                          PLUID_AND_ATTRIBUTES privileges, DWORD restrictCount, PSID_AND_ATTRIBUTES restrict,
                          PHANDLE restricted) {
  // The flags are recorded, but the restricted token is still made for real so later token calls
  // work on it.
  Machine().restrictedTokenFlags = flags;
  return ::CreateRestrictedToken(token, flags, disableCount, disable, deleteCount, privileges, restrictCount, restrict,
                                 restricted);
}

BOOL WINAPI SetToken(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information, DWORD size) {
  // Only an integrity-level change is recorded, as a string SID; every change is still applied to
  // the real token.
  if (kind == TokenIntegrityLevel) {
    LPSTR text = nullptr;
    if (::ConvertSidToStringSidA(static_cast<TOKEN_MANDATORY_LABEL*>(information)->Label.Sid, &text)) {
      Machine().tokenIntegrity = text;
      ::LocalFree(text);
    }
  }
  return ::SetTokenInformation(token, kind, information, size);
}

BOOL WINAPI StartProcessAsUser(HANDLE token, LPCWSTR program, LPWSTR commandLine, LPSECURITY_ATTRIBUTES process,
                               LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags, LPVOID environment,
                               LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information) {
  const BOOL started =
      StartProcess(program, commandLine, process, thread, inherit, flags, environment, directory, startup, information);
  if (started) ReadToken(token, Narrow(program).size() >= 10 && EndsWith(Narrow(program), "\\unzip.exe")
                                    ? Machine().unzip : Machine().batch);
  return started;
}

BOOL WINAPI AssignToJob(HANDLE job, HANDLE process) {
  // Only the fake unzip process is kept out of the real job; real processes are assigned for real.
  if (process != kUnzipProcess) return ::AssignProcessToJobObject(job, process);
  Machine().calls.push_back("AssignProcessToJobObject(unzip process)");
  return TRUE;
}

DWORD WINAPI WaitFor(HANDLE handle, DWORD milliseconds) {
  if (handle != kUnzipProcess) return ::WaitForSingleObject(handle, milliseconds);
  FakeMachine& machine = Machine();
  // Each check on the tool counts one query. With unzipRunsFor 2, calls one and two time out and
  // call three ends it. With 0, the first check ends it, and with -1 it never ends.
  if (machine.unzipRunsFor >= 0 && machine.unzipQueries++ >= machine.unzipRunsFor) EndUnzip(machine);
  return machine.unzipEnded ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Only a wait on the tool's handle alone is faked. It records the period, returns at once and
// never advances the tool, which only WaitFor does.
DWORD WINAPI WaitWithMessages(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask, DWORD flags) {
  if (count != 1 || handles[0] != kUnzipProcess) {
    return ::MsgWaitForMultipleObjectsEx(count, handles, milliseconds, mask, flags);
  }
  FakeMachine& machine = Machine();
  machine.unzipWaits.push_back(milliseconds);
  return machine.unzipEnded ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WINAPI ExitCode(HANDLE handle, LPDWORD code) {
  if (handle != kUnzipProcess) return ::GetExitCodeProcess(handle, code);
  *code = Machine().unzipEnded ? Machine().unzipExitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL WINAPI EndProcess(HANDLE handle, UINT code) {
  // Termination is only recorded; it does not mark the tool as ended.
  if (handle != kUnzipProcess) return ::TerminateProcess(handle, code);
  Machine().calls.push_back("TerminateProcess(unzip process)");
  return TRUE;
}

BOOL WINAPI ThreadPriority(HANDLE thread, int priority) {
  Machine().calls.push_back("SetThreadPriority(" + HandleName(thread) + ", " + std::to_string(priority) + ")");
  return TRUE;
}

BOOL WINAPI PriorityClass(HANDLE process, DWORD priority) {
  Machine().calls.push_back("SetPriorityClass(" + HandleName(process) + ", " + std::to_string(priority) + ")");
  return TRUE;
}

BOOL WINAPI Terminate(HANDLE thread, DWORD) {
  Machine().calls.push_back("TerminateThread(" + HandleName(thread) + ")");
  return TRUE;
}

DWORD WINAPI Resume(HANDLE thread) {
  // Reports a previous suspend count of 1, meaning the suspended thread now runs.
  Machine().calls.push_back("ResumeThread(" + HandleName(thread) + ")");
  return 1;
}

BOOL WINAPI Close(HANDLE handle) {
  // Fake handles are recorded, and any other handle is closed for real.
  if (HandleName(handle) == "other") return ::CloseHandle(handle);
  Machine().calls.push_back("CloseHandle(" + HandleName(handle) + ")");
  return TRUE;
}

BOOL WINAPI DeleteAtRestart(LPCWSTR path, LPCWSTR target, DWORD flags) {
  FakeMachine& machine = Machine();
  // Only moves delayed until restart are intercepted; immediate moves and renames go to the
  // system.
  if ((flags & MOVEFILE_DELAY_UNTIL_REBOOT) == 0) return ::MoveFileExW(path, target, flags);
  // Refuses every scheduled move when refuseRestartDeletes is set, or only the one path named in
  // refuseRestartDeleteOf, failing with ERROR_ACCESS_DENIED as a run without rights would.
  if (machine.refuseRestartDeletes || (!machine.refuseRestartDeleteOf.empty() && Narrow(path) == machine.refuseRestartDeleteOf)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A null target means delete at restart; otherwise the move is recorded as "source > target",
  // marked when it replaces an existing file.
  if (target == nullptr) {
    machine.deletedAtRestart.push_back(Narrow(path));
  } else {
    machine.replacedAtRestart.push_back(Narrow(path) + " > " + Narrow(target) +
                                        ((flags & MOVEFILE_REPLACE_EXISTING) != 0 ? " (replacing)" : ""));
  }
  return TRUE;
}

// A fake pseudo-handle, so calls that name this process can be told apart; OpenToken maps it back.
HANDLE WINAPI OwnProcess() { return kOwnProcess; }

// The running image is mapped from the machine's program file.
DWORD WINAPI MappedFileName(HANDLE, LPVOID, LPWSTR name, DWORD size) {
  return CopyOut("\\??\\" + Machine().package + "\\" + Machine().programName, name, size);
}
FARPROC WINAPI FindProcedure(HMODULE module, LPCSTR name) {
  // Values up to 0xFFFF are ordinals, not strings, so they must not reach strcmp. Only this one
  // name is redirected, and everything else is looked up for real.
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && std::strcmp(name, "K32GetMappedFileNameW") == 0) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&MappedFileName));
  }
  return ::GetProcAddress(module, name);
}
// The stand-in for this process's own handle opens its real token.
BOOL WINAPI OpenToken(HANDLE process, DWORD access, PHANDLE token) {
  // The fake own-process handle opens the real current process's token, so token calls get real
  // data.
  return ::OpenProcessToken(process == kOwnProcess ? ::GetCurrentProcess() : process, access, token);
}
HANDLE WINAPI OwnThread() { return kOwnThread; }

int WINAPI Box(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  // The log is closed when it can be opened for writing without sharing.
  const Platform::ScopedHandle log(::CreateFileA((Machine().temp + "\\DAZizarud.log").c_str(), GENERIC_WRITE, 0,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
  Machine().boxes.push_back({text, caption, type, log.IsValid()});
  // Every box is answered with IDOK and nothing is shown.
  return IDOK;
}

}  // namespace

std::string DeliveredArchive() {
  // Made by Python's zipfile: the folders novra3/, novra/ and org/novra/,
  // stored, dated 2003-08-01.
  static const char kBytes[] =
      "\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x01\x2F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x07\x00\x00\x00\x6E\x6F\x76\x72\x61\x33\x2F\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x00"
      "\x00\x01\x2F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x6E\x6F\x76\x72\x61"
      "\x2F\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x01\x2F\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x0A\x00\x00\x00\x6F\x72\x67\x2F\x6E\x6F\x76\x72\x61\x2F\x50\x4B\x01\x02\x14\x03\x14"
      "\x00\x00\x00\x00\x00\x00\x00\x01\x2F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x6E\x6F\x76\x72\x61\x33\x2F\x50\x4B"
      "\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x00\x00\x01\x2F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x25\x00\x00\x00\x6E\x6F\x76\x72"
      "\x61\x2F\x50\x4B\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x00\x00\x01\x2F\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x49\x00\x00\x00"
      "\x6F\x72\x67\x2F\x6E\x6F\x76\x72\x61\x2F\x50\x4B\x05\x06\x00\x00\x00\x00\x03\x00\x03\x00\xA1\x00"
      "\x00\x00\x71\x00\x00\x00\x00\x00";
  // The length is given explicitly so the embedded zero bytes are kept; the minus one drops the
  // terminator the literal adds.
  return std::string(kBytes, sizeof kBytes - 1);
}

FakeMachine::FakeMachine() {
  // Throws if another machine is alive, since the seam and the registry root are shared by all of
  // them.
  if (current != nullptr) throw std::logic_error("one fake machine at a time");
  current = this;
  windows = scratch_ / "windows";
  temp = scratch_ / "temp";
  programFiles = scratch_ / "Program Files";
  package = scratch_ / "Novra Setup";
  // The folders are made before the files below are written into Novra Setup.
  for (const char* folder : {"windows", "temp", "Program Files", "Novra Setup"}) scratch_.MakeDir(folder);
  for (const char* file : {"DAZizarud.exe", "unzip.exe", "LICENSE"}) {
    scratch_.WriteFile(std::string("Novra Setup\\") + file, std::string("delivered ") + file);
  }
  scratch_.WriteFile("Novra Setup\\NovraApplet.jar", DeliveredArchive());

  // The redirected root lives under the current user's scratch key and is set up before
  // ProgramFilesDir is written through it.
  gMachineRoot = CreateRegistryKey(HKEY_CURRENT_USER, machineKey_.Subkey() + "\\HKLM");
  SetMachineString("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", programFiles);

  // Each Override saves the previous entry, so the destructor can restore it.
  auto& os = Platform::Win32();
  Override(os.RegOpenKeyExA, &OpenKey);
  Override(os.RegCreateKeyExA, &CreateKey);
  Override(os.GetTempPathW, &TempPath);
  Override(os.GetWindowsDirectoryW, &WindowsDirectory);
  Override(os.GetModuleFileNameW, &ModuleFileName);
  Override(os.AssignProcessToJobObject, &AssignToJob);
  Override(os.WaitForSingleObject, &WaitFor);
  Override(os.MsgWaitForMultipleObjectsEx, &WaitWithMessages);
  Override(os.GetExitCodeProcess, &ExitCode);
  Override(os.TerminateProcess, &EndProcess);
  Override(os.CreateProcessW, &StartProcess);
  Override(os.CreateProcessAsUserW, &StartProcessAsUser);
  Override(os.SetThreadPriority, &ThreadPriority);
  Override(os.SetPriorityClass, &PriorityClass);
  Override(os.ResumeThread, &Resume);
  Override(os.TerminateThread, &Terminate);
  Override(os.CloseHandle, &Close);
  Override(os.GetCurrentProcess, &OwnProcess);
  Override(os.OpenProcessToken, &OpenToken);
  Override(os.GetProcAddress, &FindProcedure);
  Override(os.CreateRestrictedToken, &RestrictToken);
  Override(os.SetTokenInformation, &SetToken);
  Override(os.GetCurrentThread, &OwnThread);
  Override(os.MessageBoxA, &Box);
  Override(os.MoveFileExW, &DeleteAtRestart);
}

FakeMachine::~FakeMachine() {
  // Restores in reverse order, so an entry overridden twice ends at the value it had before the
  // machine.
  for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)();
  // The root is released after the overrides are undone, so no replacement uses it while it is
  // gone.
  gMachineRoot.Reset();
  current = nullptr;
}

void FakeMachine::RunAsPlacedUninstaller() {
  package = programFiles + "\\Novra";
  programName = "DUDeruzadav.exe";
  Require(Exists(package + "\\" + programName), "no uninstaller was placed");
}

std::string FakeMachine::LogText() const { return scratch_.ReadFile("temp\\DAZizarud.log"); }

std::string FakeMachine::Folder(const std::string& name) {
  ::CreateDirectoryA((scratch_ / name).c_str(), nullptr);
  return scratch_ / name;
}

std::string FakeMachine::Read(const std::string& path) const { return ReadFile(path); }

bool FakeMachine::Exists(const std::string& path) const { return Testing::Exists(path); }

// JAVA is made before its subfolder because CreateDirectoryA makes one level; calling it again is
// harmless.
void FakeMachine::AddMicrosoftVM(const std::string& classDirectory) {
  ::CreateDirectoryA((windows + "\\JAVA").c_str(), nullptr);
  ::CreateDirectoryA((windows + "\\JAVA\\" + classDirectory).c_str(), nullptr);
}

std::string FakeMachine::AddSunRuntime(const std::string& keyPath, const char* microVersion) {
  // The counter is static and outlives each machine, so the runtime homes are numbered jre1, jre2
  // and so on, and each one is distinct.
  static int count = 0;
  const std::string home = scratch_ / ("jre" + std::to_string(++count));
  ::CreateDirectoryA(home.c_str(), nullptr);
  ::CreateDirectoryA((home + "\\lib").c_str(), nullptr);
  SetMachineString(keyPath, "JavaHome", home);
  // The MicroVersion value is written only when one is given; with null, the key holds JavaHome
  // alone.
  if (microVersion != nullptr) SetMachineString(keyPath, "MicroVersion", microVersion);
  return home;
}

std::string FakeMachine::PlaceArchive(const std::string& javaHome, DWORD attributes) {
  MakeDirectories(javaHome + "\\lib\\applet");
  const std::string archive = javaHome + "\\lib\\applet\\NovraApplet.jar";
  WriteFile(archive, "older archive");
  // The attributes are applied after writing, so a read-only archive can still be created.
  Require(::SetFileAttributesA(archive.c_str(), attributes) != FALSE, "cannot set the attributes of " + archive);
  return archive;
}

void FakeMachine::SetMachineString(const std::string& keyBelowHKLM, const char* name, const std::string& value) {
  SetRegistryString(gMachineRoot.Get(), keyBelowHKLM, name, value);
}

void FakeMachine::SetMachineValue(const std::string& keyBelowHKLM, const char* name, DWORD type,
                                  const std::string& bytes) {
  SetRegistryValue(gMachineRoot.Get(), keyBelowHKLM, name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool FakeMachine::MachineKeyExists(const std::string& keyBelowHKLM) const {
  return RegistryKeyExists(gMachineRoot.Get(), keyBelowHKLM);
}

std::string FakeMachine::GetMachineString(const std::string& keyBelowHKLM, const char* name) const {
  std::string value;
  // A missing key or value gives "<missing>" rather than an empty string, so tests can tell the
  // two apart.
  return GetRegistryString(gMachineRoot.Get(), keyBelowHKLM, name, value) ? value : "<missing>";
}

void FakeMachine::SetMachineUnits(const std::string& keyBelowHKLM, const char* name, DWORD type,
                                  const std::u16string& units) {
  SetRegistryUnits(gMachineRoot.Get(), keyBelowHKLM, name, type, units);
}

bool FakeMachine::GetMachineUnits(const std::string& keyBelowHKLM, const char* name, DWORD& type,
                                  std::u16string& units) const {
  return ReadRegistryUnits(gMachineRoot.Get(), keyBelowHKLM, name, type, units);
}

void FakeMachine::DeleteMachineKey(const std::string& keyBelowHKLM) {
  DeleteRegistryTree(gMachineRoot.Get(), keyBelowHKLM);
}

void FakeMachine::DeleteMachineValue(const std::string& keyBelowHKLM, const char* name) {
  // The key is created if missing before the value is deleted; a value that is absent makes the
  // Require fail.
  const Platform::ScopedKey key = CreateRegistryKey(gMachineRoot.Get(), keyBelowHKLM);
  Require(::RegDeleteValueA(key.Get(), name) == ERROR_SUCCESS, "cannot delete " + keyBelowHKLM + "\\" + name);
}

}  // namespace Vantu::Testing
