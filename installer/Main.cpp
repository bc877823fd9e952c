// Entry point of DAZizarud.exe: a GUI-subsystem program with no window of its
// own. Started with exactly "-u" (as the Add/Remove Programs entry does) it
// uninstalls; started any other way it installs.
#include "installer/CommandLine.h"
#include "installer/Installer.h"
#include "platform/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (SelectRun(commandLine) == RunKind::Uninstall) {
    RunUninstall();
  } else {
    RunInstall();
  }
  return 0;
}
