/*
 * Prepares and inspects the real machine for tests with direct Win32 calls: files, folders, trees
 * and their removal, symbolic links, registry keys and values, environment variables, system
 * folders and SHA-256 digests. Set-up failures go through Require, which throws, while checks
 * return false or "<missing>" for the test to judge. Under Wine, links are made and sometimes
 * removed from the Linux side: UnixName maps a Windows path to the host's file name, and RunUnix
 * starts ln or rm and polls until the link appears or disappears. File, find, process and key
 * handles are held by the platform's scoped owners, so early returns close them.
 */
#include <cstring>
#include "tests/support/Win32Helpers.h"

#include <algorithm>

#include <cstdio>
#include <stdexcept>

#include "platform/ScopedHandles.h"

namespace Vantu::Testing {

using Platform::ScopedFind;
using Platform::ScopedHandle;
using Platform::ScopedKey;
using Platform::ScopedProcessInformation;

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

namespace {

bool IsLinkEntry(DWORD attributes) {
  // INVALID_FILE_ATTRIBUTES has every bit set, the reparse bit included, so it is ruled out first;
  // otherwise a missing path would count as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Wine's own export that names the Linux file behind a Windows path; empty
// when the program does not run under Wine.
std::string UnixName(const std::string& path) {
  using Convert = char*(CDECL*)(const WCHAR*);
  // When the export is not found, every name is empty and each link helper returns false without
  // trying anything.
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return "";
  WCHAR wide[MAX_PATH * 2];
  // The buffer holds MAX_PATH * 2 units; a longer path fails the conversion and also gives an
  // empty name.
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) == 0) return "";
  char* unix = convert(wide);
  if (unix == nullptr) return "";
  std::string name = unix;
  // The name is copied into the std::string before the returned buffer is freed.
  HeapFree(GetProcessHeap(), 0, unix);
  return name;
}

// Runs a Linux program under Wine and waits until ready() holds (Wine cannot
// wait on a Linux process), at most five seconds.
bool RunUnix(const std::string& commandLine, bool (*ready)(const std::string&), const std::string& watched) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::string line = commandLine;
  // CreateProcessA may write into its command line, so it gets a modifiable copy rather than
  // commandLine.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  // The owner closes the process and thread handles on return; the program itself is never waited
  // on.
  const ScopedProcessInformation process(started);
  // 100 tries of 50 ms make the five seconds; ready is asked once more afterwards so the result
  // reflects the state after the last sleep.
  for (int i = 0; i < 100 && !ready(watched); ++i) Sleep(50);
  return ready(watched);
}

// Calls f(entry) for each entry of a folder but "." and "..".
template <typename Visit>
void ForEachEntry(const std::string& directory, Visit visit) {
  WIN32_FIND_DATAA entry;
  // A missing or unreadable folder gives an invalid search, and visit is then never called.
  const ScopedFind search(FindFirstFileA((directory + "\\*").c_str(), &entry));
  if (!search.IsValid()) return;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") visit(entry);
  } while (FindNextFileA(search.Get(), &entry));
}

// Used only for error texts; a null name stands for the key's default value, so the key alone is
// reported.
std::string Below(const std::string& key, const char* name) { return name == nullptr ? key : key + "\\" + name; }

}  // namespace

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ReadFile(const std::string& path) {
  // Share everything: the program may still hold the file.
  const ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
  // The marker lets expectations tell a missing or locked file from an empty one, which reads as
  // "".
  if (!file.IsValid()) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD n = 0;
  while (::ReadFile(file.Get(), chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode writes the bytes unchanged, with no newline translation; an existing file is
  // truncated.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "cannot write " + path);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // fclose runs before the size check so the file is closed in both cases, and a failed final
  // flush counts as a failed write.
  Require(std::fclose(file) == 0 && written == bytes.size(), "cannot write all of " + path);
}

ScopedHandle HoldFile(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  ScopedHandle file(CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  Require(file.IsValid(), "cannot open " + path);
  return file;
}

void MakeDirectories(const std::string& path) {
  // The search starts at index 3 to skip a drive root like "C:\". For "C:\a\b": at is 4, making
  // "C:\a"; then at is npos, substr gives the whole path, and the loop ends. Failures are ignored
  // because existing parents fail too; IsDirectory decides.
  for (size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
  Require(IsDirectory(path), "cannot make " + path);
}

bool MakeFolderLink(const std::string& link, const std::string& target) {
  // Both names are needed; if either is empty (not under Wine, or the conversion failed) no ln is
  // run.
  const std::string unixTarget = UnixName(target);
  const std::string unixLink = UnixName(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  // The Linux root is reached through Z:; the link counts as made once Windows reports the name as
  // a reparse point.
  return RunUnix("Z:\\bin\\ln -s \"" + unixTarget + "\" \"" + unixLink + "\"",
                 [](const std::string& path) { return IsLinkEntry(GetFileAttributesA(path.c_str())); }, link);
}

bool MakeFileLink(const std::string& link, const std::string& target) {
  const std::string unixTarget = UnixName(target);
  const std::string unixLink = UnixName(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  // For a file link, readiness is only that the name exists.
  return RunUnix("Z:\\bin\\ln -s \"" + unixTarget + "\" \"" + unixLink + "\"",
                 [](const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, link);
}

bool RemoveFileLink(const std::string& link) {
  const std::string unixLink = UnixName(link);
  if (unixLink.empty()) return false;
  // From the Linux side: Wine deletes what a symbolic link leads to.
  return RunUnix("Z:\\bin\\rm -f \"" + unixLink + "\"",
                 [](const std::string& path) { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                 link);
}

bool RemoveFolderLink(const std::string& link) {
  // Anything that is not a link is refused, which lets RemoveTree try this first on any path.
  if (!IsLinkEntry(GetFileAttributesA(link.c_str()))) return false;
  // Windows removes a directory link with RemoveDirectory; Wine 8 refuses to
  // (ERROR_DIR_NOT_EMPTY for a Unix symbolic link), so it goes from the Linux side.
  if (RemoveDirectoryA(link.c_str())) return true;
  const std::string unixLink = UnixName(link);
  if (unixLink.empty()) return false;
  return RunUnix("Z:\\bin\\rm -f \"" + unixLink + "\"",
                 [](const std::string& path) { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                 link);
}

namespace {

std::wstring Widened(const std::string& ansi) {
  // With length -1 the count includes the terminator; a failed count of 0 still gets one unit, so
  // the resize below yields an empty text. "abc" gives 4 units, then 3.
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), units);
  // Drops the terminator the conversion wrote.
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Narrowed(const std::wstring& wide) {
  // Same sizing as Widened, counted in bytes: the terminator is counted, then dropped.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);
  ansi.resize(ansi.size() - 1);
  return ansi;
}

// By UTF-16 names, so that a folder the ANSI code page cannot name (a test
// makes "Nōvra Setup") goes too.
void RemoveTreeByWideNames(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  {
    // The inner block closes the search before the folder itself is removed below.
    const ScopedFind search(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (search.IsValid()) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        // A folder link carries the directory bit too, so it is tested first; recursing into it
        // would empty its target.
        if (IsLinkEntry(entry.dwFileAttributes)) {
          RemoveFolderLink(Narrowed(child));  // the tests' links have plain names
          continue;
        }
        // Clears attributes such as read-only, which would make the deletions below fail.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTreeByWideNames(child);
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(search.Get(), &entry));
    }
  }
  // Errors are ignored: if anything inside could not go, the folder stays.
  RemoveDirectoryW(path.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
  // A path that is itself a folder link loses only the link.
  if (RemoveFolderLink(path)) return;
  RemoveTreeByWideNames(Widened(path));
}

void CopyFolder(const std::string& from, const std::string& to) {
  MakeDirectories(to);
  for (const std::string& name : List(from)) {
    // FALSE lets an existing file in to be overwritten.
    Require(CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) != FALSE, "cannot copy " + name);
  }
}

std::vector<std::string> List(const std::string& directory) {
  std::vector<std::string> names;
  ForEachEntry(directory, [&](const WIN32_FIND_DATAA& entry) { names.push_back(entry.cFileName); });
  return names;
}

std::vector<std::string> SortedList(const std::string& directory) {
  std::vector<std::string> names = List(directory);
  std::sort(names.begin(), names.end());
  return names;
}

ScopedKey CreateRegistryKey(HKEY root, const std::string& key) {
  ScopedKey handle;
  // Opens the key when it exists already; missing parents are created along with it.
  Require(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, handle.Receive(), nullptr) ==
              ERROR_SUCCESS,
          "cannot create the key " + key);
  return handle;
}

void SetRegistryValue(HKEY root, const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
  const ScopedKey handle = CreateRegistryKey(root, key);
  Require(RegSetValueExA(handle.Get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS,
          "cannot set " + Below(key, name));
}

void SetRegistryString(HKEY root, const std::string& key, const char* name, const std::string& value) {
  // The size includes the terminating null: "abc" is stored as 4 bytes.
  SetRegistryValue(root, key, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool ReadRegistryValue(HKEY root, const std::string& key, const char* name, DWORD& type, std::string& bytes) {
  ScopedKey handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Receive()) != ERROR_SUCCESS) return false;
  char data[4096];
  // A value larger than 4096 bytes fails the query and reads as missing.
  DWORD size = sizeof data;
  if (RegQueryValueExA(handle.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS) {
    return false;
  }
  // size now holds the bytes actually stored, string terminators included.
  bytes.assign(data, size);
  return true;
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  char buffer[32768];
  // The result excludes the terminator when it fits; a result of the buffer's size or more means
  // it did not fit. An unset or empty variable gives 0, so it is removed afterwards rather than
  // restored.
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  had_ = length > 0 && length < sizeof buffer;
  if (had_) saved_.assign(buffer, length);
  SetEnvironmentVariableA(name, value);
}

// A null value deletes the variable.
ScopedVariable::~ScopedVariable() { SetEnvironmentVariableA(name_.c_str(), had_ ? saved_.c_str() : nullptr); }

void SetRegistryUnits(HKEY root, const std::string& key, const char* name, DWORD type, const std::u16string& units) {
  const ScopedKey handle = CreateRegistryKey(root, key);
  // Each char is widened alone, so the name must be plain ASCII.
  const std::wstring wideName(name, name + std::strlen(name));
  // The size is in bytes and nothing is appended, so any terminator must already be in units.
  Require(RegSetValueExW(handle.Get(), wideName.c_str(), 0, type, reinterpret_cast<const BYTE*>(units.data()),
                         static_cast<DWORD>(units.size() * sizeof(char16_t))) == ERROR_SUCCESS,
          "cannot set " + Below(key, name));
}

bool ReadRegistryUnits(HKEY root, const std::string& key, const char* name, DWORD& type, std::u16string& units) {
  ScopedKey handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Receive()) != ERROR_SUCCESS) return false;
  const std::wstring wideName(name, name + std::strlen(name));
  DWORD size = 0;
  // The first query asks only for the size in bytes.
  if (RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // size / 2 + 1 units also hold an odd byte count: 7 bytes give 4 units, 8 bytes of room.
  units.assign(size / sizeof(char16_t) + 1, u'\0');
  DWORD got = static_cast<DWORD>(units.size() * sizeof(char16_t));
  if (RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(units.data()), &got) !=
      ERROR_SUCCESS) {
    return false;
  }
  // got holds the bytes of the second query; an odd last byte is dropped.
  units.resize(got / sizeof(char16_t));
  return true;
}

bool GetRegistryString(HKEY root, const std::string& key, const char* name, std::string& value) {
  DWORD type = 0;
  std::string bytes;
  if (!ReadRegistryValue(root, key, name, type, bytes) || type != REG_SZ) return false;
  // Cuts at the first null, so the terminator and anything after it go; data without one is kept
  // whole.
  value = bytes.substr(0, bytes.find('\0'));
  return true;
}

bool RegistryKeyExists(HKEY root, const std::string& key) {
  ScopedKey handle;
  return RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Receive()) == ERROR_SUCCESS;
}

void DeleteRegistryTree(HKEY root, const std::string& key) {
  // RegDeleteTreeA removes the subkeys and values, RegDeleteKeyA the emptied key; errors are
  // ignored, so a missing key is no failure.
  RegDeleteTreeA(root, key.c_str());
  RegDeleteKeyA(root, key.c_str());
}

std::string WindowsDirectory() {
  char buffer[MAX_PATH + 1] = {};
  // A failed call leaves the zeroed buffer, giving an empty text.
  GetWindowsDirectoryA(buffer, sizeof buffer);
  return buffer;
}

std::string SystemDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetSystemDirectoryA(buffer, sizeof buffer);
  return buffer;
}

std::string TempDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetTempPathA(sizeof buffer, buffer);
  std::string temp = buffer;
  // "C:\Temp\" becomes "C:\Temp", so appending "\name" gives one separator.
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  return temp;
}

std::string ProgramFilesDirectory() {
  std::string value;
  // The value stays empty when it is missing or not a REG_SZ.
  GetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", value);
  return value;
}

std::string DeliveryFolder() {
  char module[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder = module;
  // "D:\build\tests\x.exe" loses its file name, then "\tests", leaving "D:\build", which gives
  // "D:\build\delivery".
  folder.erase(folder.rfind('\\'));  // ...\tests
  folder.erase(folder.rfind('\\'));  // the build folder
  return folder + "\\delivery";
}

std::string Sha256(const std::string& bytes) {
  HCRYPTPROV provider = 0;
  // CRYPT_VERIFYCONTEXT needs no key container, which hashing alone does not use.
  Require(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT), "no hashing");
  HCRYPTHASH hash = 0;
  std::string digest(32, '\0');
  DWORD size = 32;
  // The chain stops at the first failed step; the hash and context are released before Require can
  // throw.
  const bool done = CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
                    CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
                    CryptGetHashParam(hash, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &size, 0);
  if (hash != 0) CryptDestroyHash(hash);
  CryptReleaseContext(provider, 0);
  Require(done && size == 32, "cannot hash");
  return digest;
}

bool AcceptInstead(const std::string& program, const std::string& delivered, const std::string& replacement) {
  std::string image = ReadFile(program);
  // The digest is searched for as its raw 32 bytes in the program image; only its first occurrence
  // is replaced.
  const size_t at = image.find(Sha256(ReadFile(delivered)));
  if (at == std::string::npos) return false;
  // Both digests are 32 bytes, so nothing else in the image moves.
  image.replace(at, 32, Sha256(ReadFile(replacement)));
  // Clears read-only so fopen can rewrite the program.
  SetFileAttributesA(program.c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteFile(program, image);
  return true;
}

}  // namespace Vantu::Testing
