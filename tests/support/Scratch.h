// Private scratch areas for tests against the real platform: a registry key
// under HKEY_CURRENT_USER and a folder under the temporary directory, each
// unique to one test and removed with everything in it when the test ends.
// They use the plain helpers of Win32Helpers.h, never the library under test.
#pragma once

#include <string>

#include "platform/Win32.h"

namespace Vantu::Testing {

// HKEY_CURRENT_USER\Software\VantuTests\<unique>
class ScratchKey {
 public:
  ScratchKey();
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  // The full textual path, "HKEY_CURRENT_USER\Software\VantuTests\..."
  const std::string& Path() const { return path_; }
  // The path below HKEY_CURRENT_USER.
  const std::string& Subkey() const { return subkey_; }
  // Raw helpers for setting up and checking.
  void SetRaw(const std::string& relative, const char* name, DWORD type, const void* data, DWORD size) const;
  bool Exists(const std::string& relative) const;
  // Type and bytes of a value, or false when it is missing.
  bool ReadRaw(const std::string& relative, const char* name, DWORD& type, std::string& bytes) const;

 private:
  std::string Below(const std::string& relative) const;
  std::string subkey_;
  std::string path_;
};

// <temp>\vantu-test-<unique>, created empty.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + "\" + relative
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }
  // Raw helpers.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  bool IsDir(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace Vantu::Testing
