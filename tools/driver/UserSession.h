// A person at a Windows machine, for the end-to-end tests and the demo:
// start a program, read its final message box as a person reads it (caption,
// text, icon), press OK, and wait for the program and its cleanup batch to
// finish; plus the plain file and registry helpers that prepare a machine.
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
  DWORD exitCode = 0xFFFFFFFF;
  bool exited = false;
  // The cleanup batch deleted itself within the wait.
  bool batchFinished = false;
};

// Starts commandLine (with the current directory workDir), waits for its
// final message box, reads it, calls beforeOk (when given) with what it read,
// presses OK, and waits for the process to end and for batchPath (when
// given) to disappear.
RunResult RunAsUser(const std::string& commandLine, const std::string& workDir, const std::string& batchPath,
                    void (*beforeOk)(const MessageBox&) = nullptr);

// Plain file helpers.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void MakeDirectories(const std::string& path);
// Removes path and everything in it; a directory link inside (or path
// itself, when it is one) goes as a link, never emptied through.
void RemoveTree(const std::string& path);
// Makes link a symbolic link to the folder target, the way other software
// makes them on a machine: under Wine, from the Linux side (Wine shows such a
// link as a folder carrying FILE_ATTRIBUTE_REPARSE_POINT). False when no
// link appeared.
bool MakeFolderLink(const std::string& link, const std::string& target);
// Removes a link made by MakeFolderLink; what it points at stays.
bool RemoveFolderLink(const std::string& link);
void CopyFolder(const std::string& from, const std::string& to);
std::vector<std::string> List(const std::string& directory);

// HKEY_LOCAL_MACHINE helpers.
void SetMachineString(const std::string& key, const char* name, const std::string& value);
bool GetMachineString(const std::string& key, const char* name, std::string& value);
bool MachineKeyExists(const std::string& key);
void DeleteMachineTree(const std::string& key);

std::string WindowsDirectory();
std::string TempDirectory();
std::string ProgramFilesDirectory();
// The folder of the build's delivery, next to the tests' own folder.
std::string DeliveryFolder();

}  // namespace UserSession
