// Entry point of DAZizarud.exe: a GUI-subsystem program with no window of its
// own. It decides from the command line which run to make.
#include "installer/CommandLine.h"
#include "platform/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  switch (SelectRun(commandLine)) {
    case RunKind::Uninstall:
    case RunKind::Install:
      // The install and uninstall drivers are not part of the program yet.
      break;
  }
  return 0;
}
