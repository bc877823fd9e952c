// unzip.exe: extracts a zip archive, with the Info-ZIP parameters the
// installer passes:
//   unzip [-o] ARCHIVE [MEMBER...] [-x PATTERN...] [-d DIR]
// -o overwrites existing files (without it they are kept); -d names the
// directory to extract into (made when missing); -x excludes the entries that
// match any PATTERN ('*' and '?' wildcards). Refused before anything is
// written, with a message on standard error and a non-zero exit: entries
// that would land outside DIR, names Windows reserves (CON, NUL, AUX, PRN,
// COM1-9, LPT1-9, names ending in a dot or blank), entries that share bytes
// of the archive, and archives whose entries would write more than 256 MB
// in all. Nothing is written either before every entry to be written has
// been inflated and its CRC-32 compared (a checking pass, one entry at a
// time, that keeps up to 32 MB of what it inflated for the writing): a
// damaged or partly unsupported archive leaves the target as it was. What
// can still stop the writing half-way is the disk itself (full, or a file
// that cannot be created).
// Also refused up front: characters Windows forbids in a name, device names
// (CONIN$, COM with a superscript digit and the like), a path longer than
// MAX_PATH (a folder's: 247 characters), nesting deeper than 64 folders,
// and an entry that is a file where another needs a folder (or the
// reverse); zip64 and split archives.
// Names are taken as the archive means them (UTF-8 when an entry is marked
// so or carries Info-ZIP's Unicode path field, code page 437 otherwise; see
// EntryName.h) and files are made by their UTF-16 names; the command line
// is read in UTF-16 too, so a folder of any name can be the target.
// Exit status, as Info-ZIP documents its own: 0 success; 2 damaged archive;
// 3 refused (an entry outside the target, a name Windows cannot hold, more
// than 256 MB) or a file or folder that cannot be written; 9 the archive is
// missing or no zip archive; 10 bad command line; 11 no entry matches the
// members named; 50 the disk is full; 81 a compression method, encryption
// or zip64 the tool does not support.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "tools/unzip/EntryName.h"
#include "tools/unzip/ZipArchive.h"

// Patterns such as META-INF/* reach the program as typed, not expanded.
int _dowildcard = 0;

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names are UTF-16");

constexpr char kSeparator = '\\';

struct Options {
  bool overwrite = false;
  std::string archive;  // every text in UTF-8
  std::string directory = ".";
  std::vector<std::string> members;
  std::vector<std::string> excluded;
};

// Writes the texts one after the other. Plain fputs: the formatted output
// functions would link a formatter of their own into the tool.
void Print(std::FILE* out, std::initializer_list<const char*> texts) {
  for (const char* text : texts) std::fputs(text, out);
}

// Exit statuses (see above).
constexpr int kDamaged = 2;
constexpr int kRefused = 3;
constexpr int kNoArchive = 9;
constexpr int kBadCommandLine = 10;
constexpr int kNoMatch = 11;
constexpr int kDiskFull = 50;
constexpr int kUnsupported = 81;
// The longest path of a file (MAX_PATH less its terminator), and of a
// folder, which Windows keeps 12 shorter so that an 8.3 name still fits.
constexpr size_t kMaxPath = 259;
constexpr size_t kMaxFolderPath = 247;
// How much inflated data the checking pass keeps for the writing.
constexpr size_t kKeptBytes = 32u << 20;

int Fail(const std::string& message, int status) {
  Print(stderr, {"unzip: ", message.c_str(), "\n"});
  return status;
}

// The status of an archive the reading code refused, from its message.
int StatusOf(const std::string& error) {
  if (error.compare(0, 9, "not a zip") == 0) return kNoArchive;
  if (error.find("not supported") != std::string::npos) return kUnsupported;
  if (error.find("more than") != std::string::npos) return kRefused;
  return kDamaged;
}

// A path of this tool (UTF-8, checked against kMaxPath before) as the
// UTF-16 name Windows takes.
struct WidePath {
  explicit WidePath(const std::string& path) { ok = Unzip::ToUtf16(path, reinterpret_cast<char16_t*>(text), kSize); }
  static constexpr size_t kSize = kMaxPath + 1;
  wchar_t text[kSize];
  bool ok;
};

// What a failed write of path says: a full disk has a status of its own.
int WriteFailure(const std::string& path) {
  const DWORD error = GetLastError();
  return Fail("cannot write " + path,
              error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kDiskFull : kRefused);
}

bool ParseArguments(int argc, wchar_t** argv, Options& options, std::string& error) {
  bool inExclusions = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    if (!Unzip::FromUtf16(reinterpret_cast<const char16_t*>(argv[i]), arg)) {
      error = "a parameter holds a lone UTF-16 surrogate";
      return false;
    }
    if (arg == "-o") {
      options.overwrite = true;
    } else if (arg == "-d") {
      if (++i == argc || !Unzip::FromUtf16(reinterpret_cast<const char16_t*>(argv[i]), options.directory)) {
        error = "-d needs a directory";
        return false;
      }
      inExclusions = false;
    } else if (arg == "-x") {
      inExclusions = true;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (inExclusions) {
      options.excluded.push_back(arg);
    } else if (options.archive.empty()) {
      options.archive = arg;
    } else {
      options.members.push_back(arg);
    }
  }
  if (options.archive.empty()) {
    error =
        "no archive named\n"
        "usage: unzip [-o] ARCHIVE [MEMBER...] [-x PATTERN...] [-d DIR]\n"
        "At most 256 MB are written, and nothing before every entry to be written has been inflated and its\n"
        "CRC-32 checked; only a disk that fills up, or a file that cannot be created, stops it half-way.\n"
        "Exit status: 0 done, 2 damaged archive, 3 refused or cannot write, 9 no archive, 10 bad command\n"
        "line, 11 no matching member, 50 disk full, 81 unsupported method, encryption, zip64 or split archive.";
    return false;
  }
  return true;
}

// The largest archive the tool reads (it is held in memory whole).
constexpr DWORD kMaxArchiveSize = 1u << 30;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const WidePath name(path);
  if (!name.ok) return false;
  HANDLE file = CreateFileW(name.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxArchiveSize;
  if (ok) {
    bytes.resize(size);
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
  }
  CloseHandle(file);
  return ok;
}

// The target directory as a full path, so that the length checks count
// what Windows counts. False when it cannot be made full.
bool FullDirectory(std::string& directory) {
  const WidePath given(directory);
  wchar_t full[WidePath::kSize];
  const DWORD length = given.ok ? GetFullPathNameW(given.text, WidePath::kSize, full, nullptr) : 0;
  return length != 0 && length < WidePath::kSize && Unzip::FromUtf16(reinterpret_cast<const char16_t*>(full), directory);
}

// Makes the folder path and whatever of its parents is missing: one call for
// a folder whose parent is there, as in most archives, and a climb only when
// the parent is missing too. A name that exists as a file is left for the
// file's own creation to fail on.
bool MakeFolders(const std::string& path) {
  const WidePath name(path);
  if (!name.ok) return false;
  if (CreateDirectoryW(name.text, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  const size_t slash = path.find_last_of('\\');
  if (GetLastError() != ERROR_PATH_NOT_FOUND || slash == std::string::npos || slash == 0 || path[slash - 1] == ':') {
    return false;
  }
  return MakeFolders(path.substr(0, slash)) &&
         (CreateDirectoryW(name.text, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

// Writes data to a file of that name, replacing one that is there.
bool WriteWholeFile(const wchar_t* name, const std::string& data) {
  HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = data.empty() || (WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                                      written == data.size());
  // The error of the write, not of the close, says why.
  const DWORD error = GetLastError();
  const bool closed = CloseHandle(file);
  SetLastError(error);
  return whole && closed;
}

bool Selected(const Unzip::Entry& entry, const Options& options) {
  for (const std::string& pattern : options.excluded) {
    if (Unzip::MatchesPattern(entry.name, pattern)) return false;
  }
  if (options.members.empty()) return true;
  for (const std::string& pattern : options.members) {
    if (Unzip::MatchesPattern(entry.name, pattern)) return true;
  }
  return false;
}

// The first reason Windows could not hold the entry's relative path below
// the directory, or nullptr.
const char* NameRefusal(const std::string& directory, const std::string& relative, bool folder) {
  if (Unzip::HasReservedName(relative, kSeparator)) return "refusing entry with a name Windows reserves: ";
  if (Unzip::HasForbiddenCharacter(relative)) return "refusing entry with a character Windows forbids in a name: ";
  const size_t slash = relative.find_last_of(kSeparator);
  const size_t parent = folder ? relative.size() : slash == std::string::npos ? 0 : slash;
  const size_t base = Unzip::Utf16Length(directory);
  if (base + 1 + Unzip::Utf16Length(relative) > kMaxPath ||
      base + (parent == 0 ? 0 : 1 + Unzip::Utf16Length(relative.substr(0, parent))) > kMaxFolderPath) {
    return "refusing entry whose path would be longer than Windows allows: ";
  }
  if (Unzip::Depth(relative, kSeparator) > Unzip::kMaxDepth) return "refusing entry nested deeper than 64 folders: ";
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Progress lines go out in blocks: one write per line to a console costs
  // more than the extraction.
  static char progress[1 << 14];
  std::setvbuf(stdout, progress, _IOFBF, sizeof progress);
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) return Fail(error, kBadCommandLine);
  if (!FullDirectory(options.directory)) return Fail("cannot use the directory " + options.directory, kRefused);
  while (options.directory.size() > 3 && options.directory.back() == kSeparator) options.directory.pop_back();

  std::string archive;
  if (!ReadWholeFile(options.archive, archive)) return Fail("cannot read " + options.archive, kNoArchive);
  std::vector<Unzip::Entry> entries;
  if (!Unzip::ReadDirectory(archive, entries, error)) return Fail(options.archive + ": " + error, StatusOf(error));

  // Check every name before writing anything, so a hostile archive leaves
  // nothing behind.
  std::vector<Unzip::Entry> written;
  std::vector<std::pair<std::string, bool>> paths;
  for (const Unzip::Entry& entry : entries) {
    if (!Selected(entry, options)) continue;
    std::string relative;
    if (!Unzip::SafeRelativePath(entry.name, kSeparator, relative)) {
      return Fail("refusing entry outside the target directory: " + entry.name, kRefused);
    }
    if (const char* refusal = NameRefusal(options.directory, relative, entry.IsDirectory())) {
      return Fail(refusal + entry.name, kRefused);
    }
    written.push_back(entry);
    paths.emplace_back(relative, entry.IsDirectory());
  }
  std::string clash;
  if (Unzip::FindClash(paths, kSeparator, clash)) {
    return Fail("refusing entries where one needs a folder and another is a file: " + clash, kRefused);
  }
  if (written.empty() && !options.members.empty()) return Fail("no entry matches the members named", kNoMatch);
  if (!Unzip::CheckArchive(archive, entries, written, error)) {
    return Fail(options.archive + ": " + error, StatusOf(error));
  }
  // Every entry's data inflated and checked, one at a time, before the first
  // one is written. The first kKeptBytes of it are kept for the writing, so
  // that an archive of ordinary size is inflated once; the rest is inflated
  // again when it is written.
  std::vector<std::string> kept(written.size());
  size_t keptBytes = 0;
  std::string data;
  for (size_t i = 0; i < written.size(); ++i) {
    const Unzip::Entry& entry = written[i];
    if (entry.IsDirectory()) continue;
    if (!Unzip::ReadData(archive, entry, data, error)) return Fail(entry.name + ": " + error, StatusOf(error));
    if (data.size() <= kKeptBytes - keptBytes) {
      keptBytes += data.size();
      kept[i].swap(data);
    }
  }
  if (!MakeFolders(options.directory)) return Fail("cannot create " + options.directory, kRefused);

  Print(stdout, {"Archive:  ", options.archive.c_str(), "\n"});
  // The folders made or found so far (sorted, as the tool spells them): each
  // costs one folder call, however the archive orders its entries.
  std::vector<std::string> madeFolders{options.directory};
  const auto makeOnce = [&madeFolders](const std::string& folder) {
    const auto at = std::lower_bound(madeFolders.begin(), madeFolders.end(), folder);
    if (at != madeFolders.end() && *at == folder) return true;
    if (!MakeFolders(folder)) return false;
    madeFolders.insert(at, folder);
    return true;
  };
  for (size_t i = 0; i < written.size(); ++i) {
    const Unzip::Entry& entry = written[i];
    const std::string target = options.directory + kSeparator + paths[i].first;
    if (entry.IsDirectory()) {
      if (!makeOnce(target)) return Fail("cannot create " + target, kRefused);
      Print(stdout, {"   creating: ", target.c_str(), "\n"});
      continue;
    }
    const WidePath name(target);
    if (!name.ok) return WriteFailure(target);
    if (!options.overwrite && GetFileAttributesW(name.text) != INVALID_FILE_ATTRIBUTES) {
      Print(stdout, {"   skipping: ", target.c_str(), " (exists)\n"});
      continue;
    }
    if (entry.size == kept[i].size()) {
      data.swap(kept[i]);
    } else if (!Unzip::ReadData(archive, entry, data, error)) {
      return Fail(entry.name + ": " + error, StatusOf(error));
    }
    const std::string folder = target.substr(0, target.find_last_of(kSeparator));
    if (!makeOnce(folder)) return Fail("cannot create " + folder, kRefused);
    if (!WriteWholeFile(name.text, data)) return WriteFailure(target);
    Print(stdout, {entry.method == 8 ? "  inflating: " : " extracting: ", target.c_str(), "\n"});
  }
  return 0;
}
