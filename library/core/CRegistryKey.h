// Registry access by textual key paths (Windows build only).
//
// A key is named by its full path, such as
//   "HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\Java Plug-in"
// The first element names a predefined root (case-sensitive, in full); the
// rest goes to Win32 unchanged, a trailing backslash included.
// Only string values are read and written. Every operation reports success
// as a boolean; the Win32 error is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "library/core/CString.h"
#include "library/core/CWideString.h"
#include "platform/ScopedHandles.h"

namespace Vantu {

class CRegistryKey {
 public:
  using Handle = HKEY;

  enum OpenMode : int32_t {
    ReadOnly = 0,        // open an existing key for reading (KEY_READ)
    CreateWritable = 1,  // create the key and any missing parents; read and write
    OpenWritable = 2,    // open an existing key for reading and writing
    // Open an existing key for reading in the machine's own registry view:
    // on a 64-bit Windows the 64-bit one, where Windows Installer keeps its
    // records of installed packages (on a 32-bit Windows there is only one).
    ReadOnlyMachineView = 3,
  };

  CRegistryKey();
  // Default construction, then Open; a key that failed to open stays closed
  // and enumerates nothing.
  CRegistryKey(const char* path, int32_t mode);
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Opens (or in CreateWritable mode creates) the key named by path. A bare
  // root name ("HKEY_CURRENT_USER") selects the predefined handle without a
  // Win32 call. False, with the object unchanged, for a null path, an unknown
  // root or a failed Win32 call; on success a handle held before is released.
  bool Open(const char* path, int32_t mode);
  // Opens the subkey at relative path below this key into destination.
  // A mode other than the three fails without a Win32 call. On failure the
  // destination is unchanged and a failed Win32 call's error is the last
  // error (ERROR_FILE_NOT_FOUND for a missing key); on success its previous handle is released and
  // its cached figures are dropped.
  bool OpenSubkey(const char* relative, CRegistryKey& destination, int32_t mode) const;
  // Releases the handle; predefined roots are never closed and stay held.
  void Close();
  static bool IsPredefinedRoot(Handle handle);

  // Loads the key's figures (value and subkey counts, longest names and
  // data) once; false with everything unchanged when the query fails.
  bool LoadInfo();
  // Reads a REG_SZ or REG_EXPAND_SZ value (the latter unexpanded; expandable,
  // when given, tells which); null or "" names the default value. Always
  // terminated, also when stored without a terminator, and read whole even
  // when it grew after LoadInfo. False for a missing value or another type,
  // leaving destination empty; false with destination untouched when the
  // key's figures cannot be loaded.
  bool QueryString(const char* valueName, CString& destination, bool* expandable = nullptr);
  // The same value in UTF-16, as stored (a path may hold characters the ANSI
  // code page lacks). False, destination empty, for a missing value, another
  // type, or one that cannot be read.
  bool QueryWideString(const char* valueName, CWideString& destination);
  // How a bounded read went.
  enum class ValueRead { kRead, kMissing, kWrongType, kTooLarge, kFailed };
  // Reads a REG_SZ value whose stored data (terminator included) is at most
  // maxBytes bytes, without reading more than that: a value that anyone may
  // have written is taken only when it has the expected type and size.
  // storedBytes receives the stored size on kRead (a NUL inside the value
  // shows as storedBytes beyond the text's length and terminator). On every
  // other result destination is empty: kMissing (no such value), kWrongType
  // (REG_EXPAND_SZ included), kTooLarge, kFailed (the key is not open, the
  // read failed or no buffer could be had).
  ValueRead QueryBoundedString(const char* valueName, CString& destination, uint32_t maxBytes,
                               uint32_t& storedBytes);
  // Reads a REG_MULTI_SZ value's UTF-16 units exactly as stored (the nulls
  // that end its strings and the list included), when they are at most
  // maxBytes bytes: kRead, units holding count of them (an odd last byte is
  // dropped); on every other result units is null and count 0, as for
  // QueryBoundedString.
  ValueRead QueryMultiString(const char* valueName, std::unique_ptr<char16_t[]>& units, size_t& count,
                             uint32_t maxBytes);
  // Writes count units as the REG_MULTI_SZ value in one call: the value is
  // then wholly the new one, or, when the call fails, wholly what it was.
  bool SetMultiString(const char* valueName, const char16_t* units, size_t count);
  // Deletes the value; true too when there was none.
  bool DeleteValue(const char* valueName);
  // Writes a REG_SZ value with its terminator; a null text writes nothing.
  bool SetString(const char* valueName, const char* text);
  // Deletes the subkey and everything below it, deepest first, opening each
  // level in this key's mode. Stops at the first failure; what was deleted
  // stays deleted. A null or empty name, or one that starts with "\", would
  // name this key itself: refused, nothing deleted.
  bool DeleteTree(const char* subkey);

  Handle GetHandle() const { return handle.Get(); }
  int32_t GetMode() const { return mode; }
  bool IsInfoLoaded() const { return infoLoaded; }
  void ForgetInfo() { infoLoaded = false; }
  uint32_t GetSubkeyCount() const { return subkeyCount; }
  uint32_t GetValueCount() const { return valueCount; }
  uint32_t GetMaxNameLength() const { return maxNameLength; }
  uint32_t GetMaxValueDataLength() const { return maxValueDataLength; }

 private:
  friend class CRegistryKeyIterator;

  // The open key, a predefined root (never closed), or nothing.
  Platform::ScopedKey handle;
  bool infoLoaded;
  // Close releases the key; without ownership it only lets go of it.
  bool ownsHandle;
  int32_t mode;
  uint32_t maxValueDataLength;
  uint32_t maxNameLength;
  uint32_t valueCount;
  uint32_t subkeyCount;
};

// Lists the subkey names of an open key, in the order Win32 gives them:
//   CRegistryKeyIterator it(key); CString name; while (it.Next(name)) ...
class CRegistryKeyIterator {
 public:
  // Loads the key's figures.
  explicit CRegistryKeyIterator(CRegistryKey& key);
  // The next name, or false at the end (or when the key's figures are not
  // loaded). A failed fetch still moves on to the next index.
  bool Next(CString& name);

 private:
  CRegistryKey* key;
  uint32_t index;
  uint32_t reserved;
};

}  // namespace Vantu
