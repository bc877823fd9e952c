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
// been inflated and its CRC-32 compared (a checking pass that inflates to
// nowhere, one entry at a time): a damaged or partly unsupported archive
// leaves the target as it was. What can still stop the writing half-way is
// the disk itself (full, or a file that cannot be created).
// Also refused up front: characters Windows forbids in a name, device names
// (CONIN$, COM with a superscript digit and the like), a path longer than
// MAX_PATH, nesting deeper than 64 folders, and an entry that is a file
// where another needs a folder (or the reverse); zip64 and split archives.
// Exit status, as Info-ZIP documents its own: 0 success; 2 damaged archive;
// 3 refused (an entry outside the target, a name Windows cannot hold, more
// than 256 MB) or a file or folder that cannot be written; 9 the archive is
// missing or no zip archive; 10 bad command line; 11 no entry matches the
// members named; 50 the disk is full; 81 a compression method, encryption
// or zip64 the tool does not support.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/unzip/ZipArchive.h"

#ifdef _WIN32
#include <direct.h>
// Patterns such as META-INF/* reach the program as typed, not expanded.
int _dowildcard = 0;
constexpr char kSeparator = '\\';
int MakeDirectory(const std::string& path) { return _mkdir(path.c_str()); }
#else
constexpr char kSeparator = '/';
int MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777); }
#endif

namespace {

struct Options {
  bool overwrite = false;
  std::string archive;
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
// The longest path a file may have (MAX_PATH less its terminator).
constexpr size_t kMaxPath = 259;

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

// What a failed write of path says: a full disk has a status of its own.
int WriteFailure(const std::string& path) {
  return Fail("cannot write " + path, errno == ENOSPC ? kDiskFull : kRefused);
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  bool inExclusions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      options.overwrite = true;
    } else if (arg == "-d") {
      if (++i == argc) {
        error = "-d needs a directory";
        return false;
      }
      options.directory = argv[i];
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

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Makes every directory of path that is missing, from the top down.
bool MakeDirectories(const std::string& path) {
  for (size_t at = path.find_first_of("/\\", 1); ; at = path.find_first_of("/\\", at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty() && prefix.back() != ':' && !Exists(prefix) && MakeDirectory(prefix) != 0 && errno != EEXIST) {
      return false;
    }
    if (at == std::string::npos) return true;
  }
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

}  // namespace

int main(int argc, char** argv) {
  // Progress lines go out in blocks: one write per line to a console costs
  // more than the extraction.
  static char progress[1 << 14];
  std::setvbuf(stdout, progress, _IOFBF, sizeof progress);
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) return Fail(error, kBadCommandLine);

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
    if (Unzip::HasReservedName(relative, kSeparator)) {
      return Fail("refusing entry with a name Windows reserves: " + entry.name, kRefused);
    }
    if (Unzip::HasForbiddenCharacter(relative)) {
      return Fail("refusing entry with a character Windows forbids in a name: " + entry.name, kRefused);
    }
    // MAX_PATH: the longest path of a file the tool can create.
    if (options.directory.size() + 1 + relative.size() > kMaxPath) {
      return Fail("refusing entry whose path would be longer than Windows allows: " + entry.name, kRefused);
    }
    if (Unzip::Depth(relative, kSeparator) > Unzip::kMaxDepth) {
      return Fail("refusing entry nested deeper than 64 folders: " + entry.name, kRefused);
    }
    written.push_back(entry);
    if (relative.back() == kSeparator) relative.pop_back();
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
  // one is written.
  for (const Unzip::Entry& entry : written) {
    std::string data;
    if (!entry.IsDirectory() && !Unzip::ReadData(archive, entry, data, error)) {
      return Fail(entry.name + ": " + error, StatusOf(error));
    }
  }
  if (!MakeDirectories(options.directory)) return Fail("cannot create " + options.directory, kRefused);

  Print(stdout, {"Archive:  ", options.archive.c_str(), "\n"});
  for (const Unzip::Entry& entry : entries) {
    if (!Selected(entry, options)) continue;
    std::string relative;
    Unzip::SafeRelativePath(entry.name, kSeparator, relative);
    const std::string target = options.directory + kSeparator + relative;
    if (entry.IsDirectory()) {
      if (!MakeDirectories(target)) return Fail("cannot create " + target, kRefused);
      Print(stdout, {"   creating: ", target.c_str(), "\n"});
      continue;
    }
    if (Exists(target) && !options.overwrite) {
      Print(stdout, {"   skipping: ", target.c_str(), " (exists)\n"});
      continue;
    }
    std::string data;
    if (!Unzip::ReadData(archive, entry, data, error)) return Fail(entry.name + ": " + error, StatusOf(error));
    const size_t slash = target.find_last_of("/\\");
    if (slash != std::string::npos && !MakeDirectories(target.substr(0, slash))) {
      return Fail("cannot create " + target, kRefused);
    }
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) return WriteFailure(target);
    const bool whole = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !whole) return WriteFailure(target);
    Print(stdout, {entry.method == 8 ? "  inflating: " : " extracting: ", target.c_str(), "\n"});
  }
  return 0;
}
