// What the command line asks for. With no switch of its own the line is read
// as Add/Remove Programs and a person's double-click give it: exactly "-u"
// uninstalls, anything else installs. The switches for unattended runs
// extend that:
//   [-u] [/S | /quiet] [/LOG=path]      /? or /help
// Switch names are case-insensitive; "-u" is not, and comes first. A quoted
// stretch keeps its blanks and loses its quotes ("/LOG=\"C:\a b\x.log\"").
#pragma once

#include <memory>

#include "library/core/CString.h"

enum class RunKind { Install, Uninstall, Help, BadCommandLine };

struct RunRequest {
  RunKind kind = RunKind::Install;
  // No message box: asked for by /S or /quiet, or implied by a window
  // station no one can see (decided when the run starts, not here).
  bool silent = false;
  // /LOG=path: where the log is also copied when the run ends (null for none).
  std::unique_ptr<wchar_t[]> logCopy;
  const wchar_t* LogCopy() const { return logCopy ? logCopy.get() : L""; }
};

// The arguments of a whole process command line (GetCommandLineW): what
// follows the program's name, quoted or not, and the blanks and control
// characters after it; blanks at the end stay. Never null.
//   "\"C:\T1\DAZizarud.exe\"-u" => "-u";  "C:\T1\DAZizarud.exe   -u " => "-u "
//   "\"C:\Program Files\x.exe\" -u" => "-u";  "" or null => ""
const wchar_t* ArgumentsOf(const wchar_t* processCommandLine);

// The request of arguments (ArgumentsOf):
//   "-u" => Uninstall;  "", "-U", "-u ", "-u x", "x-u" => Install
//   "/S", "/quiet", "/s /LOG=C:\l.txt" => silent Install
//   "-u /S", "-u /QUIET /LOG=\"C:\a b\l.txt\"" => silent Uninstall
//   "/?", "/help", "/S /?" => Help (silent with /S)
//   "/S x", "/S -u", "/LOG=", "/LOG=a /LOG=b" => BadCommandLine
//   "/SILENT", "/qn", "-?", "/LOG", "x /y" => BadCommandLine
// A switch is a word that starts with "/", or "-?". A line holding none is
// read as before the switches existed, so "-u x" still installs; one that
// holds a switch must hold known switches and nothing else.
RunRequest ParseArguments(const wchar_t* arguments);

// The help text: the switches and the exit codes.
Vantu::CString UsageText();
