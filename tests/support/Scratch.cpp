#include "tests/support/Scratch.h"

#include "tools/driver/UserSession.h"

#include <cstdio>
#include <stdexcept>

namespace Vantu::Testing {

namespace {

std::string UniqueSuffix() {
  static unsigned counter = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%lu-%lu-%u", GetCurrentProcessId(), GetTickCount(), ++counter);
  return text;
}

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

ScratchKey::ScratchKey() : subkey_("Software\\VantuTests\\" + UniqueSuffix()) {
  path_ = "HKEY_CURRENT_USER\\" + subkey_;
  HKEY key = nullptr;
  Require(RegCreateKeyExA(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) == ERROR_SUCCESS,
          "cannot create the scratch key");
  RegCloseKey(key);
}

ScratchKey::~ScratchKey() {
  RegDeleteTreeA(HKEY_CURRENT_USER, subkey_.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, subkey_.c_str());
}

void ScratchKey::SetRaw(const std::string& relative, const char* name, DWORD type, const void* data,
                        DWORD size) const {
  const std::string full = relative.empty() ? subkey_ : subkey_ + "\\" + relative;
  HKEY key = nullptr;
  Require(RegCreateKeyExA(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
              ERROR_SUCCESS,
          "cannot create a scratch subkey");
  const LONG result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  Require(result == ERROR_SUCCESS, "cannot set a scratch value");
}

bool ScratchKey::Exists(const std::string& relative) const {
  const std::string full = relative.empty() ? subkey_ : subkey_ + "\\" + relative;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool ScratchKey::ReadRaw(const std::string& relative, const char* name, DWORD& type, std::string& bytes) const {
  const std::string full = relative.empty() ? subkey_ : subkey_ + "\\" + relative;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char data[4096];
  DWORD size = sizeof data;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  bytes.assign(data, size);
  return true;
}

ScratchDir::ScratchDir() {
  char temp[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof temp, temp);
  Require(n > 0 && n < sizeof temp, "no temporary directory");
  path_ = std::string(temp) + "vantu-test-" + UniqueSuffix();
  Require(CreateDirectoryA(path_.c_str(), nullptr) != 0, "cannot create the scratch folder");
}

ScratchDir::~ScratchDir() { UserSession::RemoveTree(path_); }

void ScratchDir::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::FILE* file = std::fopen((*this / relative).c_str(), "wb");
  Require(file != nullptr, "cannot write a scratch file");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ScratchDir::ReadFile(const std::string& relative) const { return UserSession::ReadFile(*this / relative); }

void ScratchDir::MakeDir(const std::string& relative) const {
  Require(CreateDirectoryA((*this / relative).c_str(), nullptr) != 0, "cannot make a scratch subfolder");
}

bool ScratchDir::Exists(const std::string& relative) const {
  return GetFileAttributesA((*this / relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ScratchDir::IsDir(const std::string& relative) const {
  const DWORD attributes = GetFileAttributesA((*this / relative).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace Vantu::Testing
