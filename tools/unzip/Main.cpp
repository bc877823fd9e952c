// unzip.exe: extracts a zip archive, with the Info-ZIP parameters the
// installer passes:
//   unzip [-o] ARCHIVE [MEMBER...] [-x PATTERN...] [-d DIR]
// -o overwrites existing files (without it they are kept); -d names the
// directory to extract into (made when missing); -x excludes the entries that
// match any PATTERN ('*' and '?' wildcards). Nothing is written before every
// check of Extraction.h has passed, every entry to be written inflated and
// its CRC-32 compared included: a damaged, hostile or partly unsupported
// archive leaves the target as it was. What can still stop the writing
// half-way is the disk itself (full, or a file that cannot be created).
// Names are taken as the archive means them (EntryName.h) and files are made
// by their UTF-16 names; the command line is read in UTF-16 too, so a folder
// of any name can be the target. The exit status (Fault.h) follows
// Info-ZIP's own, with a message on standard error.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/DirectHandle.h"
#include "tools/unzip/EntryName.h"
#include "tools/unzip/Extraction.h"

// Patterns such as META-INF/* reach the program as typed, not expanded.
int _dowildcard = 0;

namespace {

using Vantu::Platform::DirectHandle;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names are UTF-16");

constexpr char kSeparator = '\\';

struct Options {
  bool overwrite = false;
  std::string archive;  // every text in UTF-8
  std::string directory = ".";
  Unzip::Selection selection;
};

// Writes the texts one after the other. Plain fputs: the formatted output
// functions would link a formatter of their own into the tool.
void Print(std::FILE* out, std::initializer_list<const char*> texts) {
  for (const char* text : texts) std::fputs(text, out);
}

int Fail(const Unzip::Fault& fault) {
  Print(stderr, {"unzip: ", fault.message.c_str(), "\n"});
  return fault.status;
}

// A path of this tool (UTF-8, checked against kMaxPath before) as the
// UTF-16 name Windows takes.
struct WidePath {
  explicit WidePath(const std::string& path) { ok = Unzip::ToUtf16(path, reinterpret_cast<char16_t*>(text), kSize); }
  static constexpr size_t kSize = Unzip::kMaxPath + 1;
  wchar_t text[kSize];
  bool ok;
};

// What a failed write of path says: a full disk has a status of its own.
int WriteFailure(const std::string& path) {
  const DWORD error = GetLastError();
  return Fail({error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? Unzip::kDiskFull : Unzip::kRefused,
               "cannot write " + path});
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
      options.selection.excluded.push_back(arg);
    } else if (options.archive.empty()) {
      options.archive = arg;
    } else {
      options.selection.members.push_back(arg);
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
  const DirectHandle file(CreateFileW(name.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid()) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file.Get(), &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxArchiveSize) return false;
  bytes.resize(size);
  DWORD read = 0;
  return ReadFile(file.Get(), bytes.data(), size, &read, nullptr) && read == size;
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

// Writes data to a file of that name, replacing one that is there. The
// close is part of the write: it can report data the system kept back.
bool WriteWholeFile(const wchar_t* name, const std::string& data) {
  DirectHandle file(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  DWORD written = 0;
  if (!data.empty() &&
      !(WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == data.size())) {
    return false;  // the write's error, not the close's, says why
  }
  return file.Close();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Progress lines go out in blocks: one write per line to a console costs
  // more than the extraction.
  static char progress[1 << 14];
  std::setvbuf(stdout, progress, _IOFBF, sizeof progress);
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) return Fail({Unzip::kBadCommandLine, error});
  if (!FullDirectory(options.directory)) return Fail({Unzip::kRefused, "cannot use the directory " + options.directory});
  while (options.directory.size() > 3 && options.directory.back() == kSeparator) options.directory.pop_back();

  std::string archive;
  if (!ReadWholeFile(options.archive, archive)) return Fail({Unzip::kNoArchive, "cannot read " + options.archive});
  Unzip::Extraction extraction;
  Unzip::Fault fault;
  if (!Unzip::CheckExtraction(archive, options.archive, options.selection, options.directory, kSeparator, extraction,
                              fault)) {
    return Fail(fault);
  }
  if (!MakeFolders(options.directory)) return Fail({Unzip::kRefused, "cannot create " + options.directory});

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
  std::string data;
  for (Unzip::Extraction::Item& item : extraction.items) {
    const Unzip::Entry& entry = item.entry;
    const std::string target = options.directory + kSeparator + item.relative;
    if (entry.IsDirectory()) {
      if (!makeOnce(target)) return Fail({Unzip::kRefused, "cannot create " + target});
      Print(stdout, {"   creating: ", target.c_str(), "\n"});
      continue;
    }
    const WidePath name(target);
    if (!name.ok) return WriteFailure(target);
    if (!options.overwrite && GetFileAttributesW(name.text) != INVALID_FILE_ATTRIBUTES) {
      Print(stdout, {"   skipping: ", target.c_str(), " (exists)\n"});
      continue;
    }
    if (item.kept) {
      data.swap(item.data);
    } else if (!Unzip::ReadData(archive, entry, data, fault)) {
      fault.message = entry.name + ": " + fault.message;
      return Fail(fault);
    }
    const std::string folder = target.substr(0, target.find_last_of(kSeparator));
    if (!makeOnce(folder)) return Fail({Unzip::kRefused, "cannot create " + folder});
    if (!WriteWholeFile(name.text, data)) return WriteFailure(target);
    Print(stdout, {entry.method == 8 ? "  inflating: " : " extracting: ", target.c_str(), "\n"});
  }
  return 0;
}
