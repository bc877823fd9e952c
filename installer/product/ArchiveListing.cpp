#include "installer/product/ArchiveListing.h"

#include <cstring>

#include "installer/product/NameList.h"
#include "library/filesystem/CFSPath.h"

using Vantu::CString;

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kEntryHeaderSize = 46;

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Read32(const uint8_t* p) { return Read16(p) | Read16(p + 2) << 16; }

}  // namespace

bool FindCentralDirectory(const uint8_t* tail, int32_t tailLength, int64_t fileLength, uint32_t& offset,
                          uint32_t& size) {
  if (tail == nullptr || tailLength < static_cast<int32_t>(kEndRecordSize) || fileLength < tailLength) return false;
  // The end record is the last one whose comment reaches the file's end.
  for (int32_t at = tailLength - static_cast<int32_t>(kEndRecordSize); at >= 0; --at) {
    const uint8_t* record = tail + at;
    if (Read32(record) != kEndSignature) continue;
    if (static_cast<int64_t>(at) + kEndRecordSize + Read16(record + 20) != tailLength) continue;
    const uint32_t directorySize = Read32(record + 12);
    const uint32_t directoryOffset = Read32(record + 16);
    const int64_t endRecordAt = fileLength - tailLength + at;
    if (directorySize > kMaxCentralDirectory ||
        static_cast<int64_t>(directoryOffset) + directorySize > endRecordAt) {
      return false;
    }
    offset = directoryOffset;
    size = directorySize;
    return true;
  }
  return false;
}

namespace {

// The folder directly under org that an entry's name (nameLength bytes,
// '/' separated) places, read as the unzip tool reads it: "." components
// name nothing, and org is org in any case ("./ORG/novra/" is org\novra).
// Empty for any other name, and for one with ".." (the tool refuses it).
CString OrgFolderOf(const char* name, uint32_t nameLength) {
  CString components[2];
  int32_t count = 0;
  bool moreAfter = false;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= nameLength; ++i) {
    if (i < nameLength && name[i] != '/') continue;
    const uint32_t length = i - start;
    const char* component = name + start;
    start = i + 1;
    if (length == 0 || (length == 1 && component[0] == '.')) continue;
    if (length == 2 && component[0] == '.' && component[1] == '.') return CString();
    if (count < 2) {
      components[count++].AssignSubstring(component, 0, static_cast<int32_t>(length));
    } else {
      moreAfter = true;
    }
  }
  // "org/<folder>/..." or the folder entry "org/<folder>/"; "org/<file>" is no folder.
  const bool folderEntry = nameLength > 0 && name[nameLength - 1] == '/';
  if (count < 2 || Vantu::StrCompareNoCase(components[0].GetText(), "org") != 0 || (!moreAfter && !folderEntry)) {
    return CString();
  }
  return components[1];
}

}  // namespace

CString OrgFoldersOfDirectory(const uint8_t* directory, uint32_t size) {
  CString folders;
  if (directory == nullptr) return folders;
  uint32_t at = 0;
  while (size - at >= kEntryHeaderSize && Read32(directory + at) == kEntrySignature) {
    const uint8_t* entry = directory + at;
    const uint32_t nameLength = Read16(entry + 28);
    const uint32_t whole = kEntryHeaderSize + nameLength + Read16(entry + 30) + Read16(entry + 32);
    if (whole > size - at) break;
    const CString candidate = OrgFolderOf(reinterpret_cast<const char*>(entry + kEntryHeaderSize), nameLength);
    bool ascii = true;
    for (const char* p = candidate.GetText(); *p != '\0'; ++p) ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
    // Each once, as Windows compares names: for ASCII names, without regard to case.
    if (ascii && Vantu::IsPlainName(candidate.GetText()) && !ListHolds(folders, candidate.GetText())) {
      folders.Append(candidate.GetText());
      folders.Append("|");
    }
    at += whole;
  }
  return folders;
}
