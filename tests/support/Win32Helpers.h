// Plain Win32 helpers that prepare a machine and check what a run left on
// it: files, folders, links and registry values. They never go through the
// library under test, so a fault there cannot hide itself; the handles and
// keys they hold are owned by the platform's owner types like everywhere
// else. Shared by the scratch areas, the fake machine of the step tests and
// the person of the end-to-end tests and the demo.
#pragma once

#include <string>
#include <vector>

#include "platform/ScopedHandles.h"

namespace Vantu::Testing {

// Files and folders.
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// The whole file, shared with any writer; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The folder and every missing parent of a drive path.
void MakeDirectories(const std::string& path);
// Removes path and everything in it; a directory link inside (or path
// itself, when it is one) goes as a link, never emptied through.
void RemoveTree(const std::string& path);
// Opens path as another program holding it would: access as given, sharing
// only what share allows (nothing by default), creating it with disposition.
// The file is held until the owner goes.
Platform::ScopedHandle HoldFile(const std::string& path, DWORD access = GENERIC_READ, DWORD share = 0,
                                DWORD disposition = OPEN_EXISTING);
// Copies the files of from (not its subfolders) into to, made when missing.
void CopyFolder(const std::string& from, const std::string& to);
// The names in a folder, without "." and "..", in the system's order.
std::vector<std::string> List(const std::string& directory);
// The same in byte order, to compare with an expected list.
std::vector<std::string> SortedList(const std::string& directory);
// Makes link a symbolic link to the folder target, the way other software
// makes them on a machine: under Wine, from the Linux side (Wine shows such a
// link as a folder carrying FILE_ATTRIBUTE_REPARSE_POINT). False when no
// link appeared.
bool MakeFolderLink(const std::string& link, const std::string& target);
// The same for a file: link becomes a symbolic link to the file target.
bool MakeFileLink(const std::string& link, const std::string& target);
// Removes a link made by MakeFileLink; what it points at stays.
bool RemoveFileLink(const std::string& link);
// Removes a link made by MakeFolderLink; what it points at stays.
bool RemoveFolderLink(const std::string& link);

// Registry keys and values below root (a predefined key or an open one).
// The key and every missing parent, open for everything; never null.
Platform::ScopedKey CreateRegistryKey(HKEY root, const std::string& key);
void SetRegistryValue(HKEY root, const std::string& key, const char* name, DWORD type, const void* data, DWORD size);
void SetRegistryString(HKEY root, const std::string& key, const char* name, const std::string& value);
// Type and bytes of a value, or false when it is missing.
bool ReadRegistryValue(HKEY root, const std::string& key, const char* name, DWORD& type, std::string& bytes);
// Sets an environment variable of this process until the end of the scope,
// then puts back what it was (or removes it).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::string saved_;
  bool had_ = false;
};

// A value's data as UTF-16 units, stored and read with the wide calls (the
// ANSI ones convert a REG_MULTI_SZ's data); false when it is missing.
void SetRegistryUnits(HKEY root, const std::string& key, const char* name, DWORD type, const std::u16string& units);
bool ReadRegistryUnits(HKEY root, const std::string& key, const char* name, DWORD& type, std::u16string& units);
// A REG_SZ value without its terminator, or false.
bool GetRegistryString(HKEY root, const std::string& key, const char* name, std::string& value);
bool RegistryKeyExists(HKEY root, const std::string& key);
void DeleteRegistryTree(HKEY root, const std::string& key);

// The SHA-256 of bytes (32 bytes), by the system's hashing.
std::string Sha256(const std::string& bytes);
// Makes the delivered program at program accept replacement in place of the
// file delivered beside it (unzip.exe or the archive): the digest of
// delivered that the program carries is replaced by that of replacement.
// A test's stand-in tool or damaged archive is then used, as a site that
// rebuilds the delivery would; false when the program carries no such
// digest.
bool AcceptInstead(const std::string& program, const std::string& delivered, const std::string& replacement);

// Where this machine keeps things.
std::string WindowsDirectory();
std::string SystemDirectory();
// Without its trailing separator.
std::string TempDirectory();
std::string ProgramFilesDirectory();
// The build's delivery folder, beside the folder of the running test.
std::string DeliveryFolder();

// Throws std::runtime_error(what) unless ok: set-up that fails stops the test.
void Require(bool ok, const std::string& what);

}  // namespace Vantu::Testing
