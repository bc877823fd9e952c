// Which run the command line asks for. The program takes no option besides
// "-u", which the uninstall entry under Add/Remove Programs passes.
#pragma once

enum class RunKind { Install, Uninstall };

// commandLine is the process command line without the program name and the
// blanks that follow it (what WinMain receives). Exactly "-u", byte for byte,
// uninstalls; anything else ("", "-U", "-u ", "-u x") installs.
RunKind SelectRun(const char* commandLine);
