/*
 * Reads the folder record from the product's uninstall key and sorts the outcome into missing,
 * read or damaged, giving each kind of damage a text for the log. The remaining functions show
 * elements in log lines and test or extend name lists of the record's form.
 */
#include "installer/Record.h"

#include <cstring>

#include "installer/Installer.h"
#include "installer/Product.h"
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
        // stored counts bytes including the terminator, while the text stops at the first NUL: for
        // the bytes a|\0b|\0, stored is 6 but the text a| gives 2 + 1 = 3, so the value is
        // damaged.
        record.state = OrgRecord::State::kDamaged;
        record.damage = "holds a NUL inside";
        record.text.Empty();
      } else {
        record.state = OrgRecord::State::kRead;
      }
      break;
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
    // Only a key that is not there means there is no record; any other failure to open it leaves
    // the record unreadable.
    if (Platform::Win32().GetLastError() != ERROR_FILE_NOT_FOUND) {
      record.state = OrgRecord::State::kDamaged;
      record.damage = "cannot be read";
    }
    return record;
  }
  return ReadOrgRecord(entry);
}

CString ShownElement(const char* element) {
  constexpr int32_t kMaxShown = 80;
  CString shown;
  for (const char* p = element; *p != '\0'; ++p) {
    if (shown.GetLength() >= kMaxShown) {
      shown.Append("...");
      break;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c <= 0x7E) {
      shown.AppendChar(static_cast<char>(c), 1);
    } else {
      shown.Append(CString().Format("\\x%02X", c).GetText());
    }
  }
  return shown;
}

bool ListHolds(const CString& list, const char* name) {
  bool holds = false;
  // Elements that are not plain names are compared too, so a list can be found to hold a name that
  // would never be used.
  ForEachRecordElement(list, [&](const char* element, bool) { holds = holds || std::strcmp(element, name) == 0; });
  return holds;
}

void AddNames(CString& list, const CString& names, const CString& except) {
  ForEachRecordElement(names, [&](const char* name, bool plain) {
    // Names already in list are skipped, so a name repeated within names is added only once.
    if (!plain || ListHolds(list, name) || ListHolds(except, name)) return;
    list.Append(name);
    list.Append("|");
  });
}
