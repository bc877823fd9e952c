// A machine for the installer's step tests, built through the platform seam
// inside a scratch folder and a scratch registry key:
//   * HKEY_LOCAL_MACHINE is redirected below the scratch key;
//   * the Windows, temporary and Program Files directories and the running
//     program's own file lie in the scratch folder;
//   * the unzip start, the batch process, the priority calls and the message
//     boxes are recorded instead of made.
// Everything is put back when the machine is destroyed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Seam.h"
#include "tests/support/Scratch.h"

namespace Vantu::Testing {

// A program the installer started: its name as given to CreateProcessW, the
// whole command line, the current directory, the creation flags and the
// start-up information.
struct StartedProgram {
  std::string program;
  std::string commandLine;
  std::string directory;
  DWORD flags = 0;
  STARTUPINFOW startup{};
  // Started with a token of its own (CreateProcessAsUserW), and whether
  // that token holds the Administrators group for deny only (Wine builds
  // that faithfully; it keeps the privileges and the integrity level, so
  // what was asked for those is recorded below).
  bool withToken = false;
  bool administratorsDenyOnly = false;
};

struct RecordedBox {
  std::string text;
  std::string caption;
  UINT type;
  bool logClosed;  // no one held the log open while the box was shown
};

// The archive the fake machine delivers: a zip of the package folders
// novra3, novra and org\novra, whose listing the install reads.
std::string DeliveredArchive();

class FakeMachine {
 public:
  FakeMachine();
  ~FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  // Folders of the machine.
  std::string windows;       // ...\windows
  std::string temp;          // ...\temp
  std::string programFiles;  // ...\Program Files
  std::string package;       // ...\Novra Setup, holding DAZizarud.exe and its delivery
  std::string programName = "DAZizarud.exe";  // the running program's own file in package
  // From now on the running program is the uninstaller placed in Program
  // Files\Novra (which must be there), as the entry starts it.
  void RunAsPlacedUninstaller();
  std::string LogText() const;
  // A folder of the scratch area (made when missing).
  std::string Folder(const std::string& name);
  bool Exists(const std::string& path) const;
  std::string Read(const std::string& path) const;

  // Layouts.
  void AddMicrosoftVM(const std::string& classDirectory);
  std::string AddSunRuntime(const std::string& keyPath, const char* microVersion);  // returns JavaHome
  // An archive left in JavaHome\lib\applet by an earlier installation, with
  // the given attributes; returns its path.
  std::string PlaceArchive(const std::string& javaHome, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
  void SetMachineString(const std::string& keyBelowHKLM, const char* name, const std::string& value);
  // A value of any type, as the bytes given.
  void SetMachineValue(const std::string& keyBelowHKLM, const char* name, DWORD type, const std::string& bytes);
  bool MachineKeyExists(const std::string& keyBelowHKLM) const;
  // A REG_SZ value, or "<missing>".
  std::string GetMachineString(const std::string& keyBelowHKLM, const char* name) const;
  // A value as UTF-16 units (SetRegistryUnits); false when it is missing.
  void SetMachineUnits(const std::string& keyBelowHKLM, const char* name, DWORD type, const std::u16string& units);
  bool GetMachineUnits(const std::string& keyBelowHKLM, const char* name, DWORD& type, std::u16string& units) const;
  void DeleteMachineValue(const std::string& keyBelowHKLM, const char* name);
  void DeleteMachineKey(const std::string& keyBelowHKLM);

  // What the program did through the seam.
  std::vector<RecordedBox> boxes;
  StartedProgram unzip;  // program empty: not started
  std::string unzipDirectory;
  StartedProgram batch;  // the command interpreter that runs the batch
  std::vector<std::string> calls;  // job, priority, resume and close calls, in order
  // What the program asked to be deleted at the next restart, in order; the
  // machine's real list of pending operations is never touched. When
  // refuseRestartDeletes, the system says no (a run without the rights).
  std::vector<std::string> deletedAtRestart;
  std::vector<std::string> replacedAtRestart;  // "source > target"
  bool refuseRestartDeletes = false;
  // What the program asked of a restricted token: CreateRestrictedToken's
  // flags, and the integrity level set on it (as a string SID).
  DWORD restrictedTokenFlags = 0;
  std::string tokenIntegrity;
  // The one path the system refuses to schedule (the others it schedules).
  std::string refuseRestartDeleteOf;
  // The unzip tool: whether it starts; for how many checks it runs (it ends
  // at the check after that many waits; -1 never); its exit code; whether
  // it extracts (makes the packages novra3, novra and org\novra in the -d
  // directory) when it ends.
  bool unzipStarts = true;
  int unzipRunsFor = 0;
  DWORD unzipExitCode = 0;
  bool unzipExtracts = true;
  // How the tool stands.
  bool unzipEnded = false;
  int unzipQueries = 0;
  // The period of every wait on the tool's process handle, in milliseconds;
  // each returns at once (ended or not), so no test sleeps.
  std::vector<DWORD> unzipWaits;

  static FakeMachine* current;

 private:
  // Replaces one seam entry until the machine is destroyed.
  template <typename Entry>
  void Override(Entry& slot, std::type_identity_t<Entry> replacement) {
    const Entry saved = slot;
    slot = replacement;
    restore_.push_back([&slot, saved] { slot = saved; });
  }

  ScratchDir scratch_;
  ScratchKey machineKey_;
  std::vector<std::function<void()>> restore_;
};

}  // namespace Vantu::Testing
