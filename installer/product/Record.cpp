/*
 * Reads, writes and parses the product's records in its uninstall key. ReadOrgRecord turns each
 * outcome of a bounded string query into a state, and WriteOrgRecord merges the usable elements
 * already stored with new ones through AddElements before writing the record and the install
 * state. VisitRecordElements splits text on "|" and parses each piece with ParseRecordElement;
 * ForEachRecordElement lets a lambda be the visitor. The made-folders value is a separate "|" list
 * that NoteMadeFolder appends to and RecordsMadeFolder searches, both through ListHolds.
 * ShownElement makes an element fit for a log line.
 */
#include "installer/product/Record.h"

#include <cstring>

#include "installer/product/Locations.h"
#include "installer/product/NameList.h"
#include "installer/product/Product.h"
#include "library/filesystem/CFSPath.h"
#include "library/core/CRegistryKey.h"
#include "platform/Seam.h"

using namespace Vantu;

OrgRecord ReadOrgRecord(CRegistryKey& entry) {
  OrgRecord record;
  uint32_t stored = 0;
  switch (entry.QueryBoundedString(Product::kOrgPackagesValue, record.text, kMaxOrgRecordBytes, stored)) {
    case CRegistryKey::ValueRead::kRead:
      // Bytes after a NUL inside the value would be names no one sees.
      if (stored > static_cast<uint32_t>(record.text.GetLength()) + 1) {
        record.state = OrgRecord::State::kDamaged;
        record.damage = "holds a NUL inside";
        record.text.Empty();
      } else {
        record.state = OrgRecord::State::kRead;
      }
      break;
    // The state stays kMissing, its default.
    case CRegistryKey::ValueRead::kMissing:
      break;
    case CRegistryKey::ValueRead::kWrongType:
      record.state = OrgRecord::State::kDamaged;
      record.damage = "is not a string value";
      break;
    case CRegistryKey::ValueRead::kTooLarge:
      record.state = OrgRecord::State::kDamaged;
      record.damage = "is larger than 16384 bytes";
      break;
    case CRegistryKey::ValueRead::kFailed:
      record.state = OrgRecord::State::kDamaged;
      record.damage = "cannot be read";
      break;
  }
  return record;
}

OrgRecord ReadOrgRecord() {
  CRegistryKey entry;
  if (!entry.Open(UninstallKeyPath().GetText(), CRegistryKey::ReadOnly)) {
    OrgRecord record;
    // Only "not found" means there is no record; any other failure to open counts as damaged.
    if (Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND) {
      record.state = OrgRecord::State::kDamaged;
      record.damage = "cannot be read";
    }
    return record;
  }
  return ReadOrgRecord(entry);
}

bool WriteOrgRecord(CRegistryKey& entry, const CString& elements, bool complete) {
  // Read from the same key just before writing, so elements stored earlier come first and are
  // kept; AddElements drops the unusable ones.
  const OrgRecord earlier = ReadOrgRecord(entry);
  CString record;
  AddElements(record, earlier.text);
  AddElements(record, elements);
  // The install state is written only once the record itself has been written.
  return entry.SetString(Product::kOrgPackagesValue, record.GetText()) &&
         entry.SetString(kInstallStateValue, complete ? "complete" : "placing");
}

bool WriteOrgRecord(const CString& elements, bool complete) {
  CRegistryKey entry;
  return entry.Open(UninstallKeyPath().GetText(), CRegistryKey::CreateWritable) &&
         WriteOrgRecord(entry, elements, complete);
}

namespace {

// (A NUL inside the value only hides what follows it: fewer folders named.)
CString ReadMadeFolders(CRegistryKey& entry) {
  CString text;
  uint32_t stored = 0;
  // The outcome is ignored: whatever text holds is used, and an empty text names no folder.
  static_cast<void>(entry.QueryBoundedString(kMadeFoldersValue, text, kMaxOrgRecordBytes, stored));
  return text;
}

}  // namespace

bool NoteMadeFolder(const CFSPath& folder) {
  CRegistryKey entry;
  if (!entry.Open(UninstallKeyPath().GetText(), CRegistryKey::CreateWritable)) return false;
  CString text = ReadMadeFolders(entry);
  // Already named: true without writing again.
  if (ListHolds(text, folder.GetNative())) return true;
  text.Append(folder.GetNative());
  text.Append("|");
  return entry.SetString(kMadeFoldersValue, text.GetText());
}

bool RecordsMadeFolder(const CFSPath& folder) {
  CRegistryKey entry;
  return entry.Open(UninstallKeyPath().GetText(), CRegistryKey::ReadOnly) &&
         ListHolds(ReadMadeFolders(entry), folder.GetNative());
}

CString ShownElement(const char* element) {
  constexpr int32_t kMaxShown = 80;
  CString shown;
  for (const char* p = element; *p != '\0'; ++p) {
    // The check comes before each byte, so an escape begun at length 79 can take the text to 83
    // before "..." is added.
    if (shown.GetLength() >= kMaxShown) {
      shown.Append("...");
      break;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c <= 0x7E) {
      shown.AppendChar(static_cast<char>(c), 1);
    } else {
      // For example, the byte 0x07 is shown as "\x07".
      shown.Append(CString().Format("\\x%02X", c).GetText());
    }
  }
  return shown;
}

RecordElement ParseRecordElement(char* element) {
  RecordElement parsed;
  char* name = element;
  // "lib\novra" becomes "lib" and "novra"; "other\novra" matches no class folder and returns
  // unusable with an empty name.
  if (char* separator = std::strchr(element, '\\')) {
    *separator = '\0';
    name = separator + 1;
    for (const char* classFolder : Product::kClassFolders) {
      // classFolder points at the product's constant, not into element, while name points into
      // element and lives only as long as its buffer.
      if (std::strcmp(element, classFolder) == 0) parsed.classFolder = classFolder;
    }
    if (parsed.classFolder == nullptr) return parsed;
  }
  parsed.name = name;
  parsed.usable = IsPlainName(name);
  return parsed;
}

void VisitRecordElements(const CString& text, RecordVisitor visitor, void* context) {
  const int32_t length = text.GetLength();
  // For "lib\a|b", "lib\a" is ended by "|" and "b" is not, so "b" is reported unusable. An empty
  // text calls the visitor never.
  for (int32_t start = 0; start < length;) {
    int32_t end = text.FindChar('|', start);
    const bool ended = end >= 0;
    if (!ended) end = length;
    CString element;
    element.AssignSubstring(text.GetText(), start, end - start);
    // Parsed from a copy, because ParseRecordElement writes a NUL into it; element goes to the
    // visitor as stored.
    CString parts(element);
    RecordElement parsed;
    // When the buffer cannot be locked, parsed stays unusable.
    if (char* buffer = parts.LockBuffer(0)) {
      parsed = ParseRecordElement(buffer);
      parts.UnlockBuffer();
    }
    if (!ended) parsed.usable = false;
    visitor(context, element.GetText(), parsed);
    start = end + 1;
  }
}

void AddElements(CString& list, const CString& elements) {
  ForEachRecordElement(elements, [&](const char* element, const RecordElement& parsed) {
    if (!parsed.usable || ListHolds(list, element)) return;
    list.Append(element);
    list.Append("|");
  });
}

void AddPackages(CString& list, const char* classFolder, const CString& names, const CString& except) {
  ForEachRecordElement(names, [&](const char* name, const RecordElement& parsed) {
    // Elements that already carry a class folder are skipped, and except is checked by the bare
    // name.
    if (!parsed.usable || parsed.classFolder != nullptr || ListHolds(except, name)) return;
    CString element(classFolder);
    element.Append("\\");
    element.Append(name);
    // The composed element is checked, so "Novra" is not added when "lib\novra" is already listed.
    if (ListHolds(list, element.GetText())) return;
    list.Append(element.GetText());
    list.Append("|");
  });
}
