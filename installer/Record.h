// The product's record of the folders its installs placed under "org", the
// package root that every Java vendor shares: the REG_SZ value "OrgPackages"
// of the product's uninstall key, folder names each followed by "|".
//
// The record decides what an uninstall deletes, yet anyone with the rights
// (another installer, a registry cleaner, a damaged hive, a person with an
// editor) may have changed it. It is read as input: with a bound on its type
// and size, and element by element, where only an element that is one plain
// folder name (IsPlainName) is ever used to name a folder. Everything else
// in it is reported and left alone.
#pragma once

#include <cstdint>

#include "library/core/CString.h"
#include "library/filesystem/CFSPath.h"

namespace Vantu {
class CRegistryKey;
}

// The most bytes a record may hold, terminator included: a few dozen names
// of the longest kind; an install never writes more.
inline constexpr uint32_t kMaxOrgRecordBytes = 16384;

struct OrgRecord {
  enum class State {
    kMissing,  // no entry, or an entry without the value
    kRead,     // text holds the value
    kDamaged,  // the value is there but cannot be used: see damage
  };
  State state = State::kMissing;
  Vantu::CString text;
  // For the log, when damaged: "is not a string value", "is larger than
  // 16384 bytes", "holds a NUL inside", "cannot be read".
  const char* damage = "";
};

// The record as the product's uninstall key holds it. An entry that exists
// but cannot be opened (any error but "not found") has a record that
// cannot be read: damaged.
OrgRecord ReadOrgRecord();
// The same from the uninstall key, already open.
OrgRecord ReadOrgRecord(Vantu::CRegistryKey& entry);

// Calls visit(element, plain) for every element of text in order: each piece
// that a "|" ends, and a last piece without one (text that does not end in
// "|" is damaged there). plain tells whether the element may name a folder;
// empty elements, ".", "..", "a/b", "x:" and the like may not.
template <typename Visit>
void ForEachRecordElement(const Vantu::CString& text, Visit visit) {
  const int32_t length = text.GetLength();
  for (int32_t start = 0; start < length;) {
    int32_t end = text.FindChar('|', start);
    const bool ended = end >= 0;
    if (!ended) end = length;
    Vantu::CString element;
    element.AssignSubstring(text.GetText(), start, end - start);
    visit(element.GetText(), ended && Vantu::IsPlainName(element.GetText()));
    start = end + 1;
  }
}

// An element as a log line may show it: control bytes and bytes past 0x7E as
// "\xNN", at most 80 bytes of it, then "...".
Vantu::CString ShownElement(const char* element);

// Whether list (names each followed by "|") holds name.
bool ListHolds(const Vantu::CString& list, const char* name);
// Appends to list each plain name of names that neither list nor except
// holds, each followed by "|"; elements of names that are not plain names
// are dropped.
void AddNames(Vantu::CString& list, const Vantu::CString& names, const Vantu::CString& except);
