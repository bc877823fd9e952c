/*
 * Gives each test a registry key under HKEY_CURRENT_USER and a folder under the temporary
 * directory, named with a suffix of process id, tick count and a counter. Construction creates the
 * area and destruction deletes it with its content. Each helper turns a relative name into a path
 * below the area and passes it on to Win32Helpers.
 */
#include "tests/support/Scratch.h"

#include <cstdio>

#include "tests/support/Win32Helpers.h"

namespace Vantu::Testing {

namespace {

std::string UniqueSuffix() {
  static unsigned counter = 0;
  char text[64];
  // The counter separates areas made within one tick in one process; the process id separates
  // parallel runs. Process 4120 at tick 98765 gives "4120-98765-1", then "4120-98765-2".
  std::snprintf(text, sizeof text, "%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), ++counter);
  return text;
}

}  // namespace

ScratchKey::ScratchKey() : subkey_("Software\\VantuTests\\" + UniqueSuffix()) {
  path_ = "HKEY_CURRENT_USER\\" + subkey_;
  // CreateRegistryKey throws when the key cannot be made, so a constructed ScratchKey has its key.
  CreateRegistryKey(HKEY_CURRENT_USER, subkey_);
}

ScratchKey::~ScratchKey() { DeleteRegistryTree(HKEY_CURRENT_USER, subkey_); }

std::string ScratchKey::Below(const std::string& relative) const {
  // An empty name means the area itself; "a\b" gives subkey_ + "\a\b".
  return relative.empty() ? subkey_ : subkey_ + "\\" + relative;
}

void ScratchKey::SetRaw(const std::string& relative, const char* name, DWORD type, const void* data,
                        DWORD size) const {
  SetRegistryValue(HKEY_CURRENT_USER, Below(relative), name, type, data, size);
}

bool ScratchKey::Exists(const std::string& relative) const {
  return RegistryKeyExists(HKEY_CURRENT_USER, Below(relative));
}

bool ScratchKey::ReadRaw(const std::string& relative, const char* name, DWORD& type, std::string& bytes) const {
  return ReadRegistryValue(HKEY_CURRENT_USER, Below(relative), name, type, bytes);
}

ScratchDir::ScratchDir() : path_(TempDirectory() + "\\vantu-test-" + UniqueSuffix()) {
  // Throws, so no test runs without its folder.
  Require(CreateDirectoryA(path_.c_str(), nullptr) != 0, "cannot create the scratch folder " + path_);
}

// Links inside go as links, so their targets outside the area survive.
ScratchDir::~ScratchDir() { RemoveTree(path_); }

void ScratchDir::WriteFile(const std::string& relative, const std::string& bytes) const {
  // Qualified because the member's own name hides the free function.
  Testing::WriteFile(*this / relative, bytes);
}

std::string ScratchDir::ReadFile(const std::string& relative) const { return Testing::ReadFile(*this / relative); }

void ScratchDir::MakeDir(const std::string& relative) const {
  Require(CreateDirectoryA((*this / relative).c_str(), nullptr) != 0, "cannot make the scratch subfolder " + relative);
}

bool ScratchDir::Exists(const std::string& relative) const { return Testing::Exists(*this / relative); }

bool ScratchDir::IsDir(const std::string& relative) const { return IsDirectory(*this / relative); }

}  // namespace Vantu::Testing
