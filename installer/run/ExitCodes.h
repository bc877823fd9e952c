// The program's exit codes: what a deployment tool (winget, Intune,
// Configuration Manager) reads as the result of a run, and how a run's
// outcome becomes one. They are the Windows Installer's own codes, which
// those tools already understand.
//
// 3010 comes from what waits for the restart: an install that had to leave
// the new archive beside one in use (CInstaller::RestartNeeded), an
// uninstall that scheduled what was in use for removal (CRemoval, in
// Removal.h). What is left outweighs what waits: an uninstall that leaves
// anything that does not wait for the restart is 1603 whatever it
// scheduled.
#pragma once

namespace ExitCode {

inline constexpr int kSuccess = 0;
// Installed for no Java VM, or the uninstaller or its entry could not be
// placed; after an uninstall: something of the product is still there.
inline constexpr int kFatalError = 1603;
// Done, but what was in use goes (or comes into place) when Windows
// restarts.
inline constexpr int kRestartRequired = 3010;
// Another install or uninstall of the product is running; nothing changed.
inline constexpr int kAnotherRunInProgress = 1618;
// The command line held a switch and something this program does not know;
// nothing changed.
inline constexpr int kBadCommandLine = 1639;

// An install's code: success only when the archive was installed for a Java
// VM and the product can be removed again (its uninstaller and entry are in
// place), and then 3010 when something placed waits for the restart.
int OfInstall(bool installedForAnyVm, bool removable, bool restartNeeded);
// An uninstall's code: 1603 while anything of the product is left that does
// not wait for the restart, else 3010 when something waits for it, else 0.
int OfUninstall(bool somethingLeft, bool restartScheduled);

struct Meaning {
  int code;
  // A few words, as the log's closing line gives them.
  const char* name;
  // One sentence, as the help box gives it.
  const char* description;
};

inline constexpr Meaning kMeanings[] = {
    {kSuccess, "success", "success"},
    {kFatalError, "fatal error", "fatal error: not installed, or not wholly removed"},
    {kRestartRequired, "restart required", "success; what was in use is removed or replaced when Windows restarts"},
    {kAnotherRunInProgress, "another installation in progress",
     "another installation or removal is in progress; nothing was changed"},
    {kBadCommandLine, "invalid command line", "invalid command line; nothing was changed"},
};

// The name of code in kMeanings ("unknown" for a code it lacks).
const char* NameOf(int code);

}  // namespace ExitCode
