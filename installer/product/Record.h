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

// One element of the record as the uninstall may use it. An install writes
// "<class folder>\<name>" ("lib\novra", "trustlib\novra"); an earlier
// version wrote the name alone ("novra"), which stands for the class folder
// the uninstall looks at first.
struct RecordElement {
  // Whether the element names a folder the uninstall may act on: a plain
  // name (IsPlainName), after "lib\" or "trustlib\" or alone. Empty
  // elements, ".", "..", "a/b", "x:", "other\novra" and the like do not.
  bool usable = false;
  const char* classFolder = nullptr;  // "lib", "trustlib", or null (the name alone)
  const char* name = "";              // the folder's name under org
};

// Splits element (changed in place: the separator after a class folder
// becomes a NUL) into what it names.
RecordElement ParseRecordElement(char* element);

// Calls visit(element, parsed) for every element of text in order: each
// piece that a "|" ends, and a last piece without one (text that does not
// end in "|" is damaged there, and that piece is not usable). element is
// the piece as stored.
using RecordVisitor = void (*)(void* context, const char* element, const RecordElement& parsed);
void VisitRecordElements(const Vantu::CString& text, RecordVisitor visitor, void* context);
template <typename Visit>
void ForEachRecordElement(const Vantu::CString& text, Visit visit) {
  VisitRecordElements(
      text,
      [](void* context, const char* element, const RecordElement& parsed) {
        (*static_cast<Visit*>(context))(element, parsed);
      },
      &visit);
}

// An element as a log line may show it: control bytes and bytes past 0x7E as
// "\xNN", at most 80 bytes of it, then "...".
Vantu::CString ShownElement(const char* element);

// Writes the record into the open uninstall key: the usable elements of the
// record already there (a damaged one gives none), then those of elements,
// with the install's state: "placing" before anything is placed (so that an
// install ended at any moment leaves a record of what it was about to
// place), "complete" at its end. The uninstall reads it either way. False
// when a value cannot be written.
inline constexpr const char* kInstallStateValue = "InstallState";
bool WriteOrgRecord(Vantu::CRegistryKey& entry, const Vantu::CString& elements, bool complete);
// The same, opening (making) the uninstall key.
bool WriteOrgRecord(const Vantu::CString& elements, bool complete);

// The folders the product's installs made beside a runtime (its lib\applet,
// when missing): the REG_SZ value "MadeFolders" of the uninstall
// key, native paths each followed by "|", written down before the folder is
// made. An uninstall removes such a folder only when the record names it,
// it is one the uninstall would have made itself, and nothing is in it.
inline constexpr const char* kMadeFoldersValue = "MadeFolders";
// Adds folder to the record, making the uninstall key when missing; false
// when it cannot be written.
bool NoteMadeFolder(const Vantu::CFSPath& folder);
// Whether the record names folder (read within kMaxOrgRecordBytes; a
// record that cannot be read names nothing).
bool RecordsMadeFolder(const Vantu::CFSPath& folder);

// Appends to list each usable element of elements that list does not hold
// yet (ListHolds: "lib\Novra" is "lib\novra"), each followed by "|"; the
// others are dropped.
void AddElements(Vantu::CString& list, const Vantu::CString& elements);
// Appends to list "<classFolder>\<name>|" for each plain name of names that
// except does not hold and list does not hold yet (ListHolds: "Novra" in
// names is the folder "novra" in except).
void AddPackages(Vantu::CString& list, const char* classFolder, const Vantu::CString& names,
                 const Vantu::CString& except);
