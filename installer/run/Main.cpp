// Entry point of DAZizarud.exe: a GUI-subsystem program with no window of its
// own. Started with exactly "-u" (as the Add/Remove Programs entry does) it
// uninstalls; with the switches of an unattended run it runs as they say;
// started any other way it installs. Its exit code is the run's result.
#include "installer/run/CommandLine.h"
#include "installer/run/Drivers.h"
#include "platform/Seam.h"

// The run-time's start-up code hands over its own split of the command line,
// in the ANSI code page, where a name it lacks becomes a stand-in; the
// program reads the whole line in UTF-16 and splits it as Windows names
// programs.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return RunRequested(ParseArguments(ArgumentsOf(Vantu::Platform::Win32().GetCommandLineW())));
}
