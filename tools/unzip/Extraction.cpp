#include "tools/unzip/Extraction.h"

#include <utility>

#include "tools/unzip/EntryName.h"

namespace Unzip {

namespace {

bool Selected(const Entry& entry, const Selection& selection) {
  for (const std::string& pattern : selection.excluded) {
    if (MatchesPattern(entry.name, pattern)) return false;
  }
  if (selection.members.empty()) return true;
  for (const std::string& pattern : selection.members) {
    if (MatchesPattern(entry.name, pattern)) return true;
  }
  return false;
}

// The first reason Windows could not hold the entry's relative path below
// the directory, or nullptr.
const char* NameRefusal(const std::string& directory, const std::string& relative, bool folder, char separator) {
  if (HasReservedName(relative, separator)) return "refusing entry with a name Windows reserves: ";
  if (HasForbiddenCharacter(relative)) return "refusing entry with a character Windows forbids in a name: ";
  const size_t slash = relative.find_last_of(separator);
  const size_t parent = folder ? relative.size() : slash == std::string::npos ? 0 : slash;
  const size_t base = Utf16Length(directory);
  if (base + 1 + Utf16Length(relative) > kMaxPath ||
      base + (parent == 0 ? 0 : 1 + Utf16Length(relative.substr(0, parent))) > kMaxFolderPath) {
    return "refusing entry whose path would be longer than Windows allows: ";
  }
  // The folders it lies in: all its names for a folder, all but the last for a file.
  if (Depth(relative, separator) - (folder ? 0 : 1) > kMaxDepth) return "refusing entry nested deeper than 64 folders: ";
  return nullptr;
}

}  // namespace

bool CheckExtraction(std::string_view archive, const std::string& archiveName, const Selection& selection,
                     const std::string& directory, char separator, Extraction& extraction, Fault& fault) {
  // Faults of the archive as a whole name the archive.
  const auto ofArchive = [&] {
    fault.message = archiveName + ": " + fault.message;
    return false;
  };
  std::vector<Entry> entries;
  if (!ReadDirectory(archive, entries, fault)) return ofArchive();

  // Every name before anything else, so a hostile archive leaves nothing
  // behind.
  extraction.items.clear();
  std::vector<Entry> written;
  std::vector<std::pair<std::string, bool>> paths;
  for (const Entry& entry : entries) {
    if (!Selected(entry, selection)) continue;
    std::string relative;
    if (!SafeRelativePath(entry.name, separator, relative) || (relative.empty() && !entry.IsDirectory())) {
      fault = {kRefused, "refusing entry outside the target directory: " + entry.name};
      return false;
    }
    // "./": the target folder itself, which is made anyway.
    if (relative.empty()) continue;
    if (const char* refusal = NameRefusal(directory, relative, entry.IsDirectory(), separator)) {
      fault = {kRefused, refusal + entry.name};
      return false;
    }
    written.push_back(entry);
    paths.emplace_back(relative, entry.IsDirectory());
  }
  std::string clash;
  if (FindClash(paths, separator, clash)) {
    fault = {kRefused, "refusing entries where one needs a folder and another is a file: " + clash};
    return false;
  }
  if (written.empty() && !selection.members.empty()) {
    fault = {kNoMatch, "no entry matches the members named"};
    return false;
  }
  if (!CheckSizesAndOverlaps(archive, entries, written, fault)) return ofArchive();

  extraction.items.resize(written.size());
  for (size_t i = 0; i < written.size(); ++i) extraction.items[i] = {written[i], std::move(paths[i].first)};
  return true;
}

}  // namespace Unzip
