// Entry point of DAZizarud.exe: a GUI-subsystem program with no window of its
// own. Started with exactly "-u" (as the Add/Remove Programs entry does) it
// uninstalls; started any other way it installs.
#include "installer/CommandLine.h"
#include "installer/Installer.h"
#include "platform/Seam.h"

// The run-time's start-up code hands over its own split of the command line;
// the program reads the whole line and splits it as Windows names programs.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (SelectRun(ArgumentsOf(Vantu::Platform::Win32().GetCommandLineA())) == RunKind::Uninstall) {
    RunUninstall();
  } else {
    RunInstall();
  }
  return 0;
}
