// Which run the command line asks for. The program takes no option besides
// "-u", which the uninstall entry under Add/Remove Programs passes.
#pragma once

enum class RunKind { Install, Uninstall };

// The arguments of a whole process command line (GetCommandLineA): what
// follows the program's name, quoted or not, and the blanks and control
// characters after it; blanks at the end stay. Never null.
//   "\"C:\T1\DAZizarud.exe\"-u" => "-u";  "C:\T1\DAZizarud.exe   -u " => "-u "
//   "\"C:\Program Files\x.exe\" -u" => "-u";  "" or null => ""
const char* ArgumentsOf(const char* processCommandLine);

// arguments is the command line without the program name and the blanks
// that follow it (ArgumentsOf). Exactly "-u", byte for byte, uninstalls;
// anything else ("", "-U", "-u ", "-u x") installs.
RunKind SelectRun(const char* arguments);
