// A person at a Windows machine, for the end-to-end tests and the demo:
// start a program, read its final message box as a person reads it (caption,
// text, icon), press OK, and wait for the program and its cleanup batch to
// finish. The machine itself is prepared and checked with the plain helpers
// of tests/support/Win32Helpers.h.
#pragma once

#include <string>
#include <vector>

#include "platform/Win32.h"

namespace UserSession {

// What the final message box showed.
struct MessageBox {
  bool shown = false;
  std::string caption;
  std::string text;
  // "hand", "exclamation", "asterisk", "question", "other" or "none".
  std::string icon;
  RECT place{};  // on the screen
};

struct RunResult {
  MessageBox box;
  // A visible window of the program other than a message box appeared.
  bool otherWindow = false;
  DWORD exitCode = 0xFFFFFFFF;
  bool exited = false;
  // The cleanup batch deleted itself within the wait.
  bool batchFinished = false;
};

// The message box among the process's visible top-level windows, or null;
// otherWindow (when given) is set when any other of its windows shows.
HWND FindMessageBox(DWORD processId, bool* otherWindow = nullptr);

// Starts commandLine (with the current directory workDir) as a person's
// double-click does, without a console of this program's; waits for its
// final message box, reads it, calls beforeOk (when given) with what it read,
// presses OK, and waits for the process to end and for batchPath (when
// given) to disappear. A program that shows no box is watched until it ends;
// any visible window of it is noted.
RunResult RunAsUser(const std::string& commandLine, const std::string& workDir, const std::string& batchPath,
                    void (*beforeOk)(const MessageBox&) = nullptr);
// The same on a window station of its own that no screen shows, as a
// service or a program run as SYSTEM has: nothing there can be seen or
// pressed, so a box makes the program wait until it is ended (exited false).
RunResult RunOnInvisibleStation(const std::string& commandLine, const std::string& workDir,
                                const std::string& batchPath);
// The same by UTF-16 names, for folders the ANSI code page cannot name.
RunResult RunAsUser(const std::wstring& commandLine, const std::wstring& workDir, const std::wstring& batchPath,
                    void (*beforeOk)(const MessageBox&) = nullptr);

}  // namespace UserSession
