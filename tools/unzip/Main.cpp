// unzip.exe: extracts a zip archive, with the Info-ZIP parameters the
// installer passes:
//   unzip [-o] [-R] ARCHIVE [MEMBER...] [-x PATTERN...] [-d DIR]
// -o overwrites existing files (without it they are kept); -R has a file
// that is in use (a running VM holds a class) replaced when Windows next
// starts rather than stop the moves, and the tool then ends with 1; -d names the
// directory to extract into (made when missing); -x excludes the entries that
// match any PATTERN ('*' and '?' wildcards). All or nothing: every entry is
// checked (Extraction.h) and written into a staging folder of the tool's own
// inside the target, inflated and its CRC-32 compared as it goes; only when
// every entry is there are they moved into place, a folder the target does
// not have yet in one move. A damaged, hostile or partly unsupported
// archive, or a disk that fills up while staging, leaves the target as it
// was. What can still stop the moves half-way is a file in the target that
// cannot be replaced (in use). Memory: the archive is mapped, not read, and
// one entry's data (at most 256 MB) is held at a time.
// Names are taken as the archive means them (EntryName.h) and files are made
// by their UTF-16 names; the command line is read in UTF-16 too, so a folder
// of any name can be the target. The exit status (Fault.h) follows
// Info-ZIP's own, with a message on standard error.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectHandle.h"
#include "tools/unzip/CaseFold.h"
#include "tools/unzip/EntryName.h"
#include "tools/unzip/Extraction.h"

namespace {

using Vantu::Platform::DirectFind;
using Vantu::Platform::DirectHandle;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names are UTF-16");

constexpr char kSeparator = '\\';

struct Options {
  bool overwrite = false;
  bool atRestart = false;
  std::string archive;  // every text in UTF-8
  std::string directory = ".";
  Unzip::Selection selection;
};

// The tool's standard output or error, written in blocks (one write per
// line to a console costs more than the extraction), each line ended with
// CR LF as the C run-time's text mode would. Plain Win32 writes: the C
// run-time's streams would bring their formatter and data imports.
class Output {
 public:
  explicit Output(DWORD which) : which_(which) {}
  ~Output() { Flush(); }
  void Print(std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
      for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') Put('\r');
        Put(*c);
      }
    }
  }
  void Flush() {
    DWORD written = 0;
    if (used_ > 0) WriteFile(GetStdHandle(which_), buffer_, static_cast<DWORD>(used_), &written, nullptr);
    used_ = 0;
  }

 private:
  void Put(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  DWORD which_;
  size_t used_ = 0;
  char buffer_[1 << 14];
};
Output gOut(STD_OUTPUT_HANDLE);
Output gError(STD_ERROR_HANDLE);

int Fail(const Unzip::Fault& fault) {
  gError.Print({"unzip: ", fault.message.c_str(), "\n"});
  return fault.status;
}

// A UTF-8 path as the UTF-16 name the wide-character calls take (empty
// when it is not UTF-8).
class WideName {
 public:
  explicit WideName(const std::string& path) : units_(new char16_t[Unzip::Utf16Length(path) + 1]) {
    if (!Unzip::ToUtf16(path, units_.get(), Unzip::Utf16Length(path) + 1)) units_[0] = 0;
  }
  operator const wchar_t*() const { return reinterpret_cast<const wchar_t*>(units_.get()); }

 private:
  std::unique_ptr<char16_t[]> units_;
};

// A full path in the form that takes any length ("\\?\C:\...",
// "\\?\UNC\server\share\..."): staged paths are longer than the final
// ones, which the checks hold to MAX_PATH.
std::string Long(const std::string& full) {
  if (full.compare(0, 2, "\\\\") == 0) return "\\\\?\\UNC\\" + full.substr(2);
  return "\\\\?\\" + full;
}

// What a failed write of path says: a full disk has a status of its own.
Unzip::Fault WriteFault(const std::string& path) {
  const DWORD error = GetLastError();
  return {error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? Unzip::kDiskFull : Unzip::kRefused,
          "cannot write " + path};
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
    } else if (arg == "-R") {
      options.atRestart = true;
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
        "usage: unzip [-o] [-R] ARCHIVE [MEMBER...] [-x PATTERN...] [-d DIR]\n"
        "All or nothing: every entry is checked, inflated and its CRC-32 compared into a staging folder\n"
        "inside DIR before any is moved into place; a damaged archive or a disk that fills up leaves DIR as\n"
        "it was, and only a file in DIR that cannot be replaced stops the moves half-way (with -R, one in use\n"
        "is replaced when Windows restarts instead, and the status is 1). At most 256 MB are\n"
        "written; memory holds the archive's directory and one entry at a time (the archive is mapped).\n"
        "Exit status: 0 done, 1 done but a file waits for the restart (-R), 2 damaged archive, 3 refused or cannot write, 9 no archive, 10 bad command\n"
        "line, 11 no matching member, 50 disk full, 81 unsupported method, encryption, zip64 or split archive.";
    return false;
  }
  return true;
}

// The largest archive the tool reads.
constexpr DWORD kMaxArchiveSize = 1u << 30;

// The archive, mapped for reading, and held so that no one writes, renames
// or deletes it while the tool reads it.
class MappedArchive {
 public:
  bool Open(const std::string& path) {
    file_ = DirectHandle(CreateFileW(WideName(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_.IsValid()) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file_.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxArchiveSize) return false;
    if (size == 0) return true;  // no mapping of nothing: an empty view
    mapping_ = DirectHandle(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping_.IsValid()) return false;
    view_ = static_cast<const char*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
    size_ = size;
    return view_ != nullptr;
  }
  ~MappedArchive() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
  }
  std::string_view View() const { return std::string_view(view_ != nullptr ? view_ : "", size_); }

 private:
  DirectHandle file_;
  DirectHandle mapping_;
  const char* view_ = nullptr;
  size_t size_ = 0;
};

// The target directory as a full path, so that the length checks count
// what Windows counts. False when it cannot be made full.
bool FullDirectory(std::string& directory) {
  wchar_t full[Unzip::kMaxPath + 1];
  const DWORD length = GetFullPathNameW(WideName(directory), Unzip::kMaxPath + 1, full, nullptr);
  return length != 0 && length <= Unzip::kMaxPath &&
         Unzip::FromUtf16(reinterpret_cast<const char16_t*>(full), directory);
}

// Makes the folder path and whatever of its parents is missing: one call for
// a folder whose parent is there, as in most archives, and a climb only when
// the parent is missing too. made receives each folder made, outermost
// first. A name that exists as a file fails.
bool MakeFolders(const std::string& path, std::vector<std::string>* made = nullptr) {
  if (CreateDirectoryW(WideName(path), nullptr)) {
    if (made != nullptr) made->push_back(path);
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(WideName(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const size_t slash = path.find_last_of('\\');
  if (GetLastError() != ERROR_PATH_NOT_FOUND || slash == std::string::npos || slash == 0 || path[slash - 1] == ':' ||
      path[slash - 1] == '?') {
    return false;
  }
  if (!MakeFolders(path.substr(0, slash), made)) return false;
  if (!CreateDirectoryW(WideName(path), nullptr)) return false;
  if (made != nullptr) made->push_back(path);
  return true;
}

// Writes data to a new file of that name. A write that takes part of the
// data (the disk filled up on the way) is followed by one for the rest, so
// that the call that fails says why. The close is part of the write: it can
// report data the system kept back.
bool WriteNewFile(const std::string& name, std::string_view data) {
  DirectHandle file(CreateFileW(WideName(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data.remove_prefix(written);
  }
  return file.Close();
}

// The names in a folder, without "." and "..", each with whether it is a
// folder.
std::vector<std::pair<std::string, bool>> Listing(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> names;
  WIN32_FIND_DATAW found;
  const DirectFind search(FindFirstFileW(WideName(folder + "\\*"), &found));
  if (!search.IsValid()) return names;
  do {
    std::string name;
    if (!Unzip::FromUtf16(reinterpret_cast<const char16_t*>(found.cFileName), name)) continue;
    if (name != "." && name != "..") names.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

// Removes a tree the tool made itself (nothing in it is anyone else's, and
// it holds no link).
void RemoveOwnTree(const std::string& folder) {
  for (const auto& [name, isFolder] : Listing(folder)) {
    const std::string path = folder + "\\" + name;
    if (isFolder) {
      RemoveOwnTree(path);
    } else {
      DeleteFileW(WideName(path));
    }
  }
  RemoveDirectoryW(WideName(folder));
}

// The tool's own folder inside the target, where every entry is written
// before any of them is moved into place; gone when the object is.
class Staging {
 public:
  // target: the full target path (UTF-8, no trailing separator). Makes the
  // target when missing (and takes it back if the extraction fails) and a
  // folder of the tool's own inside it that no entry of the archive names.
  bool Begin(const std::string& target, const Unzip::Extraction& extraction) {
    target_ = Long(target);
    if (!MakeFolders(target_, &madeTarget_)) return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      std::string name = ".unzip-staging-";
      for (DWORD id = GetCurrentProcessId() * 100 + attempt; id != 0; id /= 10) name.insert(15, 1, static_cast<char>('0' + id % 10));
      bool named = false;
      for (const auto& item : extraction.items) {
        named = named || Unzip::FoldedName(item.relative.substr(0, item.relative.find(kSeparator))) ==
                             Unzip::FoldedName(name);
      }
      if (named) continue;
      const std::string folder = target_ + "\\" + name;
      if (CreateDirectoryW(WideName(folder), nullptr)) {
        SetFileAttributesW(WideName(folder), FILE_ATTRIBUTE_HIDDEN);
        root_ = folder;
        return true;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    Discard();
    return false;
  }

  // Where an entry's relative path (native separators) is staged.
  std::string Staged(const std::string& relative) const { return root_ + "\\" + relative; }

  // Moves what is staged into the target: a name the target lacks in one
  // move (a folder with everything in it), a folder it has by merging into
  // it, a file it has replaced only when overwrite (else kept, and said).
  // False, with failed set to the final path, when a move fails or a file
  // meets a folder of its name (or the reverse).
  bool MoveIntoPlace(bool overwrite, const std::string& target, std::string& failed) {
    return Merge(root_, target_, target, overwrite, failed);
  }
  // With atRestart, a file in use that a move cannot replace waits beside it
  // (its name and ".unzip-" with the tool's process id) and replaces it when
  // Windows restarts; whether any did.
  void ReplaceAtRestartWhenInUse(bool atRestart) { atRestart_ = atRestart; }
  bool AnyAtRestart() const { return anyAtRestart_; }

  // Takes back whatever of the staging is left, and the target when the tool
  // made it and the extraction failed.
  void Discard() {
    if (!root_.empty()) RemoveOwnTree(root_);
    root_.clear();
    for (auto it = madeTarget_.rbegin(); it != madeTarget_.rend(); ++it) RemoveDirectoryW(WideName(*it));
    madeTarget_.clear();
  }
  void Finish() {
    if (!root_.empty()) RemoveOwnTree(root_);
    root_.clear();
    madeTarget_.clear();
  }
  ~Staging() { Discard(); }

 private:
  bool Merge(const std::string& from, const std::string& to, const std::string& shown, bool overwrite,
             std::string& failed) {
    for (const auto& [name, isFolder] : Listing(from)) {
      const std::string source = from + "\\" + name;
      const std::string destination = to + "\\" + name;
      const std::string target = shown + kSeparator + name;
      const DWORD there = GetFileAttributesW(WideName(destination));
      if (there == INVALID_FILE_ATTRIBUTES) {
        if (!MoveFileW(WideName(source), WideName(destination))) {
          failed = target;
          return false;
        }
        continue;
      }
      const bool folderThere = (there & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // A folder that became a link since the check is not gone through.
      if (folderThere != isFolder || (folderThere && (there & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        failed = target;
        return false;
      }
      if (isFolder) {
        if (!Merge(source, destination, target, overwrite, failed)) return false;
      } else if (!overwrite) {
        gOut.Print({"   skipping: ", target.c_str(), " (exists)\n"});
      } else if (!MoveFileExW(WideName(source), WideName(destination), MOVEFILE_REPLACE_EXISTING) &&
                 !AtRestart(source, destination, target)) {
        failed = target;
        return false;
      }
    }
    return true;
  }

  // The file at destination is in use (Windows says the sharing is
  // violated, Wine that access is denied): source waits beside it, out of
  // the staging folder that goes at the end, and replaces it at restart.
  bool AtRestart(const std::string& source, const std::string& destination, const std::string& shown) {
    const DWORD error = GetLastError();
    if (!atRestart_ || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
    const std::string waiting = destination + ".unzip-" + std::to_string(GetCurrentProcessId());
    if (!MoveFileW(WideName(source), WideName(waiting))) return false;
    if (!MoveFileExW(WideName(waiting), WideName(destination), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT)) {
      const DWORD scheduling = GetLastError();
      DeleteFileW(WideName(waiting));
      SetLastError(scheduling);
      return false;
    }
    gOut.Print({"  replacing at restart: ", shown.c_str(), "\n"});
    anyAtRestart_ = true;
    return true;
  }

  std::string target_;
  std::string root_;
  std::vector<std::string> madeTarget_;
  bool atRestart_ = false;
  bool anyAtRestart_ = false;
};

// The tool writes only below the target: an entry whose way there passes
// through a link or junction already inside the target (JAVA\lib\org made
// a junction to C:\Windows\System32) is refused before anything is
// written. Each folder on the way is looked at once.
bool RefuseLinksOnTheWay(const std::string& directory, const Unzip::Extraction& extraction, Unzip::Fault& fault) {
  std::vector<std::string> looked;  // sorted: the folders found plain
  for (const Unzip::Extraction::Item& item : extraction.items) {
    const std::string& relative = item.relative;
    // The folders on its way: each name before a separator, and the entry
    // itself when it is a folder.
    for (size_t end = 0;; ++end) {
      end = relative.find(kSeparator, end);
      if (end == std::string::npos) {
        if (!item.entry.IsDirectory()) break;
        end = relative.size();
      }
      const std::string folder = relative.substr(0, end);
      const auto at = std::lower_bound(looked.begin(), looked.end(), folder);
      if (at == looked.end() || *at != folder) {
        const DWORD attributes = GetFileAttributesW(WideName(directory + kSeparator + folder));
        if (attributes == INVALID_FILE_ATTRIBUTES) break;  // not there: nothing below it is either
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          fault = {Unzip::kRefused, "refusing entry whose way goes through a link in the target: " + item.entry.name};
          return false;
        }
        looked.insert(at, folder);
      }
      if (end == relative.size()) break;
    }
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) return Fail({Unzip::kBadCommandLine, error});
  if (!FullDirectory(options.directory)) return Fail({Unzip::kRefused, "cannot use the directory " + options.directory});
  while (options.directory.size() > 3 && options.directory.back() == kSeparator) options.directory.pop_back();

  MappedArchive archive;
  if (!archive.Open(options.archive)) return Fail({Unzip::kNoArchive, "cannot read " + options.archive});
  Unzip::Extraction extraction;
  Unzip::Fault fault;
  if (!Unzip::CheckExtraction(archive.View(), options.archive, options.selection, options.directory, kSeparator,
                              extraction, fault)) {
    return Fail(fault);
  }

  if (!RefuseLinksOnTheWay(options.directory, extraction, fault)) return Fail(fault);

  Staging staging;
  if (!staging.Begin(options.directory, extraction)) return Fail(WriteFault(options.directory));
  gOut.Print({"Archive:  ", options.archive.c_str(), "\n"});
  // Every entry inflated, checked against its CRC-32 and written into the
  // staging folder, one at a time; the first that fails takes it all back.
  std::string data;
  for (const Unzip::Extraction::Item& item : extraction.items) {
    const Unzip::Entry& entry = item.entry;
    const std::string target = options.directory + kSeparator + item.relative;
    const std::string staged = staging.Staged(item.relative);
    if (entry.IsDirectory()) {
      if (!MakeFolders(staged)) return Fail(WriteFault(target));
      gOut.Print({"   creating: ", target.c_str(), "\n"});
      continue;
    }
    if (!Unzip::ReadData(archive.View(), entry, data, fault)) {
      fault.message = entry.name + ": " + fault.message;
      return Fail(fault);
    }
    const size_t slash = staged.find_last_of('\\');
    if (!MakeFolders(staged.substr(0, slash)) || !WriteNewFile(staged, data)) return Fail(WriteFault(target));
    gOut.Print({entry.method == 8 ? "  inflating: " : " extracting: ", target.c_str(), "\n"});
  }
  std::string failed;
  staging.ReplaceAtRestartWhenInUse(options.atRestart);
  if (!staging.MoveIntoPlace(options.overwrite, options.directory, failed)) {
    const Unzip::Fault moved = WriteFault(failed);
    staging.Finish();  // what was moved stays where it is
    return Fail(moved);
  }
  staging.Finish();
  return staging.AnyAtRestart() ? Unzip::kAtRestart : Unzip::kDone;
}
