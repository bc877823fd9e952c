// The program's exit codes: what a deployment tool (winget, Intune,
// Configuration Manager) reads as the result of a run. They are the
// Windows Installer's own codes, which those tools already understand.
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
