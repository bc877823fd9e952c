// Cancelling the pending operations that would undo what a step places.
#include "installer/product/PendingRemovals.h"

#include <memory>
#include <new>
#include <string_view>

#include "installer/product/PendingOperations.h"
#include "installer/product/Product.h"
#include "library/core/CRegistryKey.h"
#include "library/core/CWideString.h"
#include "platform/Seam.h"

using namespace Vantu;

namespace {

// A list larger than this is not read: it is left alone as unchecked.
constexpr uint32_t kMaxListBytes = 16u * 1024 * 1024;

// A name the system gave, or one put together from parts.
struct Name {
  std::unique_ptr<char16_t[]> units;
  size_t length = 0;
  std::u16string_view View() const { return {units.get(), length}; }
  // a then b, null-terminated; false (empty) when no room can be had.
  bool Join(std::u16string_view a, std::u16string_view b) {
    units.reset(new (std::nothrow) char16_t[a.size() + b.size() + 1]);
    length = 0;
    if (!units) return false;
    for (char16_t unit : a) units[length++] = unit;
    for (char16_t unit : b) units[length++] = unit;
    units[length] = 0;
    return true;
  }
};

const wchar_t* Wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

// path in its long form (a short name in it, "PROGRA~1", replaced), when
// it names something that is there; empty otherwise.
Name LongForm(std::u16string_view path) {
  Name copy;
  if (!copy.Join(path, std::u16string_view())) return Name();
  const auto& get = Platform::Win32().GetLongPathNameW;
  const DWORD needed = get(Wide(copy.units.get()), nullptr, 0);
  Name name;
  if (needed == 0) return name;
  name.units.reset(new (std::nothrow) char16_t[needed]);
  if (!name.units) return Name();
  const DWORD got = get(Wide(copy.units.get()), reinterpret_cast<wchar_t*>(name.units.get()), needed);
  name.length = got > 0 && got < needed ? got : 0;
  return name;
}

bool SameUnits(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return Platform::Win32().CompareStringOrdinal(Wide(a.data()), static_cast<int>(a.size()), Wide(b.data()),
                                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether source is name (itself set), or (withContents) lies below it.
bool Names(std::u16string_view source, std::u16string_view name, bool withContents, bool& itself) {
  if (name.empty() || source.size() < name.size() || !SameUnits(source.substr(0, name.size()), name)) return false;
  if (source.size() == name.size()) {
    itself = true;
    return true;
  }
  return withContents && source[name.size()] == u'\\';
}

// A target's names as a pending source may give them: as the step names
// it, and its long form. A source given by a short name is compared by its
// long form (LongForm), so no target needs its short one.
constexpr size_t kNamesPerTarget = 2;

struct Targets {
  PendingTarget* targets;
  size_t count;
  const Name* names;  // kNamesPerTarget for each target

  // Whether operation's source names a target; marks the targets named
  // themselves.
  bool Match(const PendingOperation& operation) const {
    const std::u16string_view stored = PendingPath(operation.source);
    const Name longForm = LongForm(stored);
    bool match = false;
    for (size_t i = 0; i < count; ++i) {
      bool itself = false;
      for (size_t n = i * kNamesPerTarget; n < (i + 1) * kNamesPerTarget; ++n) {
        if (Names(stored, names[n].View(), targets[i].withContents, itself) ||
            Names(longForm.View(), names[n].View(), targets[i].withContents, itself)) {
          match = true;
        }
      }
      if (itself) targets[i].cancelledItself = true;
    }
    return match;
  }
};

// Text for a log line: the ANSI code page's when every character has its
// exact counterpart there, else a stand-in that says so.
CString Shown(std::u16string_view units) {
  Name copy;
  CString text;
  if (copy.Join(units, std::u16string_view()) && ToMultiByteExactly(CP_ACP, Wide(copy.units.get()), text)) return text;
  return CString("(a name this log cannot show)");
}

void LogCancelled(CLogStream& log, const PendingOperation& operation) {
  const CString source = Shown(PendingPath(operation.source));
  if (operation.destination.empty()) {
    log.Printf("cancelled at restart: the removal of %s\n", source.GetText());
    return;
  }
  std::u16string_view destination = operation.destination;
  if (destination[0] == u'!') destination.remove_prefix(1);
  const CString shown = Shown(PendingPath(destination));
  log.Printf("cancelled at restart: %s onto %s\n", source.GetText(), shown.GetText());
}

// One list: read, rebuilt without what names a target, written back once.
PendingCheck CancelInList(CRegistryKey& key, const char* valueName, const Targets& targets, CLogStream& log) {
  std::unique_ptr<char16_t[]> units;
  size_t count = 0;
  const CRegistryKey::ValueRead read = key.QueryMultiString(valueName, units, count, kMaxListBytes);
  if (read == CRegistryKey::ValueRead::kMissing) return PendingCheck::kClear;
  if (read != CRegistryKey::ValueRead::kRead || !IsPendingList(units.get(), count)) {
    log.Printf("Failure: a pending restart operation could not be checked (%s cannot be read as a list)\n",
               valueName);
    return PendingCheck::kUnchecked;
  }
  std::unique_ptr<char16_t[]> kept(new (std::nothrow) char16_t[count + 1]);
  if (!kept) return PendingCheck::kUnchecked;
  bool any = false;
  const size_t keptCount = KeepPendingOperations(units.get(), count, kept.get(), [&](const PendingOperation& operation) {
    const bool match = targets.Match(operation);
    any = any || match;
    return !match;
  });
  if (!any) return PendingCheck::kClear;
  const bool written =
      keptCount == 0 ? key.DeleteValue(valueName) : key.SetMultiString(valueName, kept.get(), keptCount);
  if (!written) {
    log.Printf("Failure: couldn't cancel the pending restart operations in %s\n", valueName);
    return PendingCheck::kNotCancelled;
  }
  ForEachPendingOperation(units.get(), count, [&](const PendingOperation& operation) {
    if (targets.Match(operation)) LogCancelled(log, operation);
  });
  return PendingCheck::kClear;
}

}  // namespace

PendingCheck CancelPendingOperations(PendingTarget* targets, size_t count, CLogStream& log) {
  std::unique_ptr<Name[]> names(new (std::nothrow) Name[count * kNamesPerTarget]);
  if (!names) return PendingCheck::kUnchecked;
  for (size_t i = 0; i < count; ++i) {
    targets[i].cancelledItself = false;
    const CWideString wide(targets[i].path.GetNative());
    Name& given = names[i * kNamesPerTarget];
    given.Join(std::u16string_view(reinterpret_cast<const char16_t*>(wide.GetBuffer()),
                                   static_cast<size_t>(wide.GetLength())),
               std::u16string_view());
    names[i * kNamesPerTarget + 1] = LongForm(given.View());
  }
  CRegistryKey key;
  if (!key.Open(Product::kSessionManagerKey, CRegistryKey::OpenWritable)) {
    // No Session Manager key: nothing can be pending.
    if (Platform::Win32().GetLastError() == ERROR_FILE_NOT_FOUND) return PendingCheck::kClear;
    log.LogResult(false, "a pending restart operation could not be checked (the Session Manager key cannot be opened)",
                  false);
    return PendingCheck::kUnchecked;
  }
  const Targets matcher{targets, count, names.get()};
  PendingCheck result = PendingCheck::kClear;
  for (const char* valueName : kPendingListValues) {
    const PendingCheck check = CancelInList(key, valueName, matcher, log);
    if (check == PendingCheck::kNotCancelled || (check == PendingCheck::kUnchecked && result == PendingCheck::kClear)) {
      result = check;
    }
  }
  return result;
}
