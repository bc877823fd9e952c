/*
 * Opens registry keys named by textual paths and reads and writes their string values through the
 * Platform::Win32 seam. Open splits off the root name, matches it against kRoots and passes the
 * rest to OpenSubkey, which picks the access from the mode and moves the new handle into the
 * destination key. LoadInfo caches the key's counts and longest lengths behind infoLoaded.
 * QueryString and CRegistryKeyIterator::Next size their buffers from those figures. Every step
 * that changes which key is held, or finds the figures stale, clears infoLoaded so that the next
 * LoadInfo queries again. DeleteTree combines OpenSubkey, the iterator and recursion to empty a
 * subtree before deleting it.
 */
#include "library/core/CRegistryKey.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/Seam.h"

namespace Vantu {

namespace {

// Pairs a predefined handle with the full spelling that names it in a path.
struct RootKey {
  HKEY handle;
  const char* name;
};

// Serves both directions: Open matches path prefixes against the names, and IsPredefinedRoot
// checks handles for membership.
const RootKey kRoots[] = {
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"}, {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
};

// Access for ReadOnly, and with KEY_WOW64_64KEY added for ReadOnlyMachineView.
constexpr REGSAM kReadAccess = KEY_READ;                                          // 0x20019
// Access shared by CreateWritable and OpenWritable.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;  // 0x2001F

// A value may grow between two reads; give up after a few rounds of chasing it.
constexpr int kQueryAttempts = 4;

}  // namespace

// Holds no handle and no figures; LoadInfo must run before the counts and lengths mean anything.
CRegistryKey::CRegistryKey()
    : infoLoaded(false),
      ownsHandle(true),
      mode(ReadOnly),
      maxValueDataLength(0),
      maxNameLength(0),
      valueCount(0),
      subkeyCount(0) {}

// Open's result is dropped; on failure the object keeps the empty state set by the delegated
// constructor.
CRegistryKey::CRegistryKey(const char* path, int32_t openMode) : CRegistryKey() { Open(path, openMode); }

// Close skips predefined roots, so a key opened on a bare root name never closes it.
CRegistryKey::~CRegistryKey() { Close(); }

// A linear scan of the seven entries of kRoots.
bool CRegistryKey::IsPredefinedRoot(Handle h) {
  for (const RootKey& root : kRoots) {
    if (root.handle == h) return true;
  }
  return false;
}

// Example: "HKEY_CURRENT_USER\Software\X" splits at the first backslash into a 17-character root
// name and "Software\X", which goes to OpenSubkey.
bool CRegistryKey::Open(const char* path, int32_t openMode) {
  if (path == nullptr) return false;
  const char* slash = std::strchr(path, '\\');
  const size_t nameLength = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
  HKEY rootHandle = nullptr;
  for (const RootKey& root : kRoots) {
    // Equal lengths together with strncmp give an exact, case-sensitive match, so a longer name
    // that merely starts with a root name is not accepted.
    if (std::strlen(root.name) == nameLength && std::strncmp(root.name, path, nameLength) == 0) {
      rootHandle = root.handle;
      break;
    }
  }
  // Nothing has been touched yet, so an unknown root leaves the object as it was.
  if (rootHandle == nullptr) return false;

  // A bare root makes no Win32 call; mode is stored as given, without checking it.
  if (slash == nullptr) {
    Close();
    infoLoaded = false;
    handle.Reset(rootHandle);
    mode = openMode;
    return true;
  }
  // A temporary key holding the root lets OpenSubkey do the opening, with *this as the
  // destination.
  CRegistryKey root;
  root.handle.Reset(rootHandle);
  return root.OpenSubkey(slash + 1, *this, openMode);  // root's destructor leaves the root alone
}

// Marked const because only destination changes; destination may be this same object's caller, as
// in Open, which passes *this.
bool CRegistryKey::OpenSubkey(const char* relative, CRegistryKey& destination, int32_t openMode) const {
  auto& os = Platform::Win32();
  Platform::ScopedKey opened;
  LONG result = ERROR_INVALID_PARAMETER;
  switch (openMode) {
    case ReadOnly:
      result = os.RegOpenKeyExA(handle.Get(), relative, 0, kReadAccess, opened.Receive());
      break;
    case CreateWritable: {
      // RegCreateKeyExA takes its class argument as a non-const char pointer, hence a writable
      // empty array.
      char noClass[] = "";
      // Creates any missing keys along the relative path; a non-volatile key persists across
      // restarts.
      result = os.RegCreateKeyExA(handle.Get(), relative, 0, noClass, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr,
                                  opened.Receive(), nullptr);
      break;
    }
    case OpenWritable:
      result = os.RegOpenKeyExA(handle.Get(), relative, 0, kWriteAccess, opened.Receive());
      break;
    case ReadOnlyMachineView:
      result = os.RegOpenKeyExA(handle.Get(), relative, 0, kReadAccess | KEY_WOW64_64KEY, opened.Receive());
      break;
    default:
      return false;
  }
  if (result != ERROR_SUCCESS) {
    // Whatever a failed call left in the out parameter is no key of ours.
    static_cast<void>(opened.Release());
    // The registry returns its error; the caller finds it where Win32 keeps
    // errors, to tell a missing key from one it may not open.
    os.SetLastError(static_cast<DWORD>(result));
    return false;
  }
  // The old handle is closed only after the new one is open, which is what leaves destination
  // unchanged on failure. The cached figures belonged to the old key.
  destination.Close();
  destination.infoLoaded = false;
  destination.handle = std::move(opened);
  destination.mode = openMode;
  return true;
}

// Leaves infoLoaded and the figures alone; Open and OpenSubkey clear infoLoaded themselves when
// they replace the handle.
void CRegistryKey::Close() {
  if (!handle.IsValid() || IsPredefinedRoot(handle.Get())) return;
  if (ownsHandle) {
    handle.Reset();
  } else {
    static_cast<void>(handle.Release());  // someone else closes it
  }
}

// One RegQueryInfoKeyA call fills every figure; they stay cached until infoLoaded is cleared,
// whether by ForgetInfo, a reopen or a read that finds a value grown.
bool CRegistryKey::LoadInfo() {
  if (infoLoaded) return true;
  if (!handle.IsValid()) return false;
  DWORD subkeys = 0;
  DWORD longestSubkey = 0;
  DWORD values = 0;
  DWORD longestValueName = 0;
  DWORD longestData = 0;
  const LONG result = Platform::Win32().RegQueryInfoKeyA(handle.Get(), nullptr, nullptr, nullptr, &subkeys, &longestSubkey,
                                                         nullptr, &values, &longestValueName, &longestData, nullptr,
                                                         nullptr);
  if (result != ERROR_SUCCESS) return false;
  subkeyCount = subkeys;
  valueCount = values;
  maxValueDataLength = longestData;
  // One bound serves both subkey and value names, and the iterator adds one for the terminator.
  // Example: longest subkey 12, longest value name 20, so the figure is 20.
  maxNameLength = longestSubkey > longestValueName ? longestSubkey : longestValueName;
  infoLoaded = true;
  return true;
}

// Example: maxValueDataLength 40 asks for a 41-byte buffer and offers 40 bytes. If the value has
// grown to 64, ERROR_MORE_DATA reports 64 and the next round asks for 65. After kQueryAttempts
// rounds of growth it gives up with false.
bool CRegistryKey::QueryString(const char* valueName, CString& destination, bool* expandable) {
  if (!LoadInfo()) return false;
  DWORD wanted = maxValueDataLength;
  for (int attempt = 0; attempt < kQueryAttempts; ++attempt) {
    // Keeps wanted + 1 both within the string's capacity and representable as int32_t.
    if (wanted >= static_cast<DWORD>(CString::kMaxCapacity)) return false;
    // One byte beyond the data for a terminator the value may lack.
    CStringBufferGuard guard(destination, static_cast<int32_t>(wanted) + 1);
    auto* buffer = reinterpret_cast<BYTE*>(guard.Get());
    if (buffer == nullptr) return false;
    // The byte size comes from the capacity actually granted, minus the one reserved for the
    // terminator.
    DWORD size = static_cast<DWORD>(destination.GetCapacity() - 1);
    DWORD type = REG_NONE;
    const LONG result = Platform::Win32().RegQueryValueExA(handle.Get(), valueName, nullptr, &type, buffer, &size);
    if (result == ERROR_MORE_DATA) {
      // The value grew after the figures were loaded: size holds what it needs now.
      buffer[0] = 0;
      // Marks the cached figures stale for later callers; this loop itself goes on with the size
      // Win32 reported.
      infoLoaded = false;
      wanted = size;
      continue;
    }
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      buffer[0] = 0;
      return false;
    }
    // size is at most capacity minus one, so the terminator always lands inside the buffer.
    buffer[size] = 0;
    if (expandable != nullptr) *expandable = type == REG_EXPAND_SZ;
    return true;
  }
  return false;
}

// Asks for the size with a null buffer, then reads into a buffer of that size. The read is
// attempted once, so a value that grows between the two calls fails rather than being retried.
bool CRegistryKey::QueryWideString(const char* valueName, CWideString& destination) {
  destination.Empty();
  if (!handle.IsValid()) return false;
  const CWideString name(valueName != nullptr ? valueName : "");
  auto& os = Platform::Win32();
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (os.RegQueryValueExW(handle.Get(), name.GetBuffer(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size >= static_cast<DWORD>(CWideString::kMaxCapacity)) {
    return false;
  }
  // One unit beyond the data for a terminator the value may lack.
  const auto units = static_cast<int32_t>(size / sizeof(wchar_t)) + 1;
  BufferGuard<CWideString> guard(destination, units + 1);
  if (guard.Get() == nullptr) return false;
  DWORD got = static_cast<DWORD>(units) * sizeof(wchar_t);
  if (os.RegQueryValueExW(handle.Get(), name.GetBuffer(), nullptr, &type, reinterpret_cast<BYTE*>(guard.Get()),
                          &got) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    guard.Get()[0] = 0;
    return false;
  }
  guard.Get()[got / sizeof(wchar_t)] = 0;
  return true;
}

// Makes a single read of at most maxBytes bytes into a buffer one byte larger. Each result code
// and type maps to one outcome, and any other error stays kFailed. Example: maxBytes 16 and a
// 20-byte REG_SZ give ERROR_MORE_DATA and so kTooLarge.
CRegistryKey::ValueRead CRegistryKey::QueryBoundedString(const char* valueName, CString& destination,
                                                         uint32_t maxBytes, uint32_t& storedBytes) {
  destination.Empty();
  if (!handle.IsValid() || maxBytes >= static_cast<uint32_t>(CString::kMaxCapacity)) return ValueRead::kFailed;
  ValueRead outcome = ValueRead::kFailed;
  {
    // One byte beyond the bound for a terminator the value may lack.
    CStringBufferGuard guard(destination, static_cast<int32_t>(maxBytes) + 1);
    auto* buffer = reinterpret_cast<BYTE*>(guard.Get());
    if (buffer == nullptr) return ValueRead::kFailed;
    // Cleared before the read, so that every outcome other than kRead sees an empty text.
    buffer[0] = 0;
    DWORD size = maxBytes;
    DWORD type = REG_NONE;
    const LONG result = Platform::Win32().RegQueryValueExA(handle.Get(), valueName, nullptr, &type, buffer, &size);
    if (result == ERROR_FILE_NOT_FOUND) {
      outcome = ValueRead::kMissing;
    } else if (result == ERROR_MORE_DATA) {
      // Win32 reports the type even when the data does not fit, which is how a large value of
      // another type is told apart from a large REG_SZ.
      outcome = type == REG_SZ ? ValueRead::kTooLarge : ValueRead::kWrongType;
    } else if (result == ERROR_SUCCESS && type != REG_SZ) {
      outcome = ValueRead::kWrongType;
    } else if (result == ERROR_SUCCESS && size <= maxBytes) {
      buffer[size] = 0;
      storedBytes = size;
      outcome = ValueRead::kRead;
    }
    // The buffer may hold a part of what was refused: nothing of it stays.
    if (outcome != ValueRead::kRead) buffer[0] = 0;
  }
  return outcome;
}

// Each round probes the size, then reads into a buffer one unit larger. A value still growing
// after kQueryAttempts rounds gives kFailed. The size bound is checked before allocating, so an
// oversized value is refused without a buffer of its size.
CRegistryKey::ValueRead CRegistryKey::QueryMultiString(const char* valueName, std::unique_ptr<char16_t[]>& units,
                                                       size_t& count, uint32_t maxBytes) {
  units.reset();
  count = 0;
  if (!handle.IsValid()) return ValueRead::kFailed;
  const CWideString name(valueName != nullptr ? valueName : "");
  auto& os = Platform::Win32();
  for (int attempt = 0; attempt < kQueryAttempts; ++attempt) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG result = os.RegQueryValueExW(handle.Get(), name.GetBuffer(), nullptr, &type, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) return ValueRead::kMissing;
    if (result != ERROR_SUCCESS) return ValueRead::kFailed;
    if (type != REG_MULTI_SZ) return ValueRead::kWrongType;
    if (size > maxBytes) return ValueRead::kTooLarge;
    // One unit more than the data, so that a value that grows by a little
    // shows as grown rather than cut.
    const size_t room = size / sizeof(char16_t) + 1;
    std::unique_ptr<char16_t[]> read(new (std::nothrow) char16_t[room]);
    if (!read) return ValueRead::kFailed;
    // Example: a 24-byte probe gives room for 13 units and an offer of 26 bytes; data grown to 26
    // bytes still reads, and anything larger comes back as ERROR_MORE_DATA.
    DWORD got = static_cast<DWORD>(room * sizeof(char16_t));
    result = os.RegQueryValueExW(handle.Get(), name.GetBuffer(), nullptr, &type, reinterpret_cast<BYTE*>(read.get()),
                                 &got);
    // It grew since its size was asked: ask again.
    if (result == ERROR_MORE_DATA) continue;
    if (result == ERROR_FILE_NOT_FOUND) return ValueRead::kMissing;
    if (result != ERROR_SUCCESS) return ValueRead::kFailed;
    if (type != REG_MULTI_SZ) return ValueRead::kWrongType;
    if (got > maxBytes) return ValueRead::kTooLarge;
    // units is set only here; every earlier return leaves the null it was reset to.
    units = std::move(read);
    count = got / sizeof(char16_t);
    return ValueRead::kRead;
  }
  return ValueRead::kFailed;
}

// The units are written as given and no terminator is added, so the nulls that REG_MULTI_SZ needs
// must lie within count.
bool CRegistryKey::SetMultiString(const char* valueName, const char16_t* units, size_t count) {
  const CWideString name(valueName != nullptr ? valueName : "");
  const auto bytes = static_cast<DWORD>(count * sizeof(char16_t));
  return Platform::Win32().RegSetValueExW(handle.Get(), name.GetBuffer(), 0, REG_MULTI_SZ,
                                          reinterpret_cast<const BYTE*>(units), bytes) == ERROR_SUCCESS;
}

// Treating a missing value as success makes deleting the same value twice succeed.
bool CRegistryKey::DeleteValue(const char* valueName) {
  const LONG result = Platform::Win32().RegDeleteValueA(handle.Get(), valueName);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool CRegistryKey::SetString(const char* valueName, const char* text) {
  if (text == nullptr) return false;
  // The byte count includes the terminator: "abc" writes 4 bytes.
  const auto size = static_cast<DWORD>(std::strlen(text) + 1);
  return Platform::Win32().RegSetValueExA(handle.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
         ERROR_SUCCESS;
}

bool CRegistryKey::DeleteTree(const char* subkey) {
  // An empty name, or one that starts at a separator, would name this key
  // itself: everything below it would go.
  if (subkey == nullptr || subkey[0] == '\0' || subkey[0] == '\\') return false;
  // The child is opened in this key's mode, so each level below is opened the same way.
  CRegistryKey child;
  if (!OpenSubkey(subkey, child, mode)) return false;
  CString name;
  for (;;) {
    // A fresh iterator each round: the first remaining subkey is the next victim.
    CRegistryKeyIterator children(child);
    if (!children.Next(name)) break;
    if (!child.DeleteTree(name.GetText())) return false;  // child closes itself
    // Forces the next iterator's LoadInfo to read the shrunken count; once it reaches zero, Next
    // returns false and the loop ends.
    child.infoLoaded = false;
  }
  // The key is deleted through this key's handle while the child is still open; the child is
  // closed afterwards, whatever the delete returned.
  const bool deleted = Platform::Win32().RegDeleteKeyA(handle.Get(), subkey) == ERROR_SUCCESS;
  child.Close();
  return deleted;
}

// LoadInfo's result is not checked here; Next tests infoLoaded instead.
CRegistryKeyIterator::CRegistryKeyIterator(CRegistryKey& k) : key(&k), index(0), reserved(0) { key->LoadInfo(); }

// Clears the name first, so a failed fetch leaves it empty. The index advances before the call, so
// the next call moves past the failed entry.
bool CRegistryKeyIterator::Next(CString& name) {
  if (!key->infoLoaded || index >= key->subkeyCount) return false;
  DWORD size = key->maxNameLength + 1;
  CStringBufferGuard guard(name, static_cast<int32_t>(size));
  if (guard.Get() == nullptr) return false;
  guard.Get()[0] = '\0';
  const DWORD current = index++;
  return Platform::Win32().RegEnumKeyExA(key->handle.Get(), current, guard.Get(), &size, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
}

}  // namespace Vantu
