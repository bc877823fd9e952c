#include "installer/product/ArchiveListing.h"

#include <cstring>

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

CString OrgFoldersOfDirectory(const uint8_t* directory, uint32_t size) {
  CString folders;
  // The same list with a "|" in front, so that "|<name>|" finds a whole name.
  CString seen("|");
  if (directory == nullptr) return folders;
  uint32_t at = 0;
  while (size - at >= kEntryHeaderSize && Read32(directory + at) == kEntrySignature) {
    const uint8_t* entry = directory + at;
    const uint32_t nameLength = Read16(entry + 28);
    const uint32_t whole = kEntryHeaderSize + nameLength + Read16(entry + 30) + Read16(entry + 32);
    if (whole > size - at) break;
    const char* name = reinterpret_cast<const char*>(entry + kEntryHeaderSize);
    // "org/<folder>/..." names a folder under org; "org/<file>" does not.
    if (nameLength > 4 && std::memcmp(name, "org/", 4) == 0) {
      const char* folder = name + 4;
      const auto* end = static_cast<const char*>(std::memchr(folder, '/', nameLength - 4));
      CString candidate;
      if (end != nullptr) candidate.AssignSubstring(folder, 0, static_cast<int32_t>(end - folder));
      bool ascii = true;
      for (const char* p = candidate.GetText(); *p != '\0'; ++p) ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
      CString bounded("|");
      bounded.Append(candidate.GetText());
      bounded.Append("|");
      if (ascii && Vantu::IsPlainName(candidate.GetText()) && seen.Find(bounded.GetText(), 0) < 0) {
        folders.Append(bounded.GetText() + 1);
        seen.Append(bounded.GetText() + 1);
      }
    }
    at += whole;
  }
  return folders;
}
