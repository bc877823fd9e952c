// Path values and the syntax definitions they follow.
//
// A CFSPath is a text "[" locator "]" native-text plus a pointer to the
// CFSPathDefinition that knows the native syntax (separator, extension
// separator, roots). Every path this program builds has an empty locator and
// is bound to the one global CLocalFSPathDefinition (Win32 local and UNC
// paths); the locator is carried along but never interpreted.
//
// SetLocal normalises one trailing separator away and gives a bare root its
// separator (examples show the whole text):
//   "C:"           => "[]C:\"            "C:\dir\"      => "[]C:\dir"
//   "dir\"         => "[]dir\"           ""             => "[]"
//   "\\srv\share"  => "[]\\srv\share\"
// Append adds one component:
//   "[]C:\" + "x" => "[]C:\x"   "[]C:\d" + "x" => "[]C:\d\x"   "a\b", "D:" => E_BadArgument
// GetPart of C:\a\b\f.tar.gz:
//   kVolume C:\   kDirectory \a\b   kPathNoVolume \a\b\f.tar.gz   kParent C:\a\b
//   kFileName f.tar.gz   kBaseName f   kExtension tar.gz
#pragma once

#include <cstdint>

#include "library/core/CString.h"
#include "library/core/RStatus.h"

namespace Vantu {

class CFSPath;

// The syntax of a family of native paths. Definitions are global, stateless
// objects that outlive every path bound to them.
class CFSPathDefinition {
 public:
  // Length of the root prefix of native (delivered in root, which is emptied
  // first), or -1 when the text has no root or a malformed one.
  virtual int32_t GetRoot(const char* native, CString& root) const = 0;
  // The native text of a valid path (Ok), or Failure with text untouched.
  virtual RStatus ToNative(const CFSPath& path, CString& text) const = 0;
  // Sets path to the native text, bound to the local definition. Ok.
  virtual RStatus FromNative(const char* native, CFSPath& path) const = 0;
  virtual int32_t GetSeparator() const = 0;
  virtual int32_t GetExtensionSeparator() const = 0;
  virtual int32_t GetMaxPathLength() const = 0;
  virtual int32_t GetMaxNameLength() const = 0;

 protected:
  CFSPathDefinition() = default;
  ~CFSPathDefinition() = default;
};

// Win32 local and network paths: separator '\', extension separator '.'.
// Roots: "C:\" (drive with separator), "C:" or "C:dir" (drive-relative, no
// separator after the colon), "\\server\share" (UNC, without its trailing
// separator), "\" (rooted at the current drive).
class CLocalFSPathDefinition final : public CFSPathDefinition {
 public:
  static constexpr int32_t kSeparator = '\\';
  static constexpr int32_t kExtensionSeparator = '.';
  static constexpr int32_t kMaxPathLength = 259;
  static constexpr int32_t kMaxNameLength = 255;

  int32_t GetRoot(const char* native, CString& root) const override;
  RStatus ToNative(const CFSPath& path, CString& text) const override;
  RStatus FromNative(const char* native, CFSPath& path) const override;
  int32_t GetSeparator() const override { return kSeparator; }
  int32_t GetExtensionSeparator() const override { return kExtensionSeparator; }
  int32_t GetMaxPathLength() const override { return kMaxPathLength; }
  int32_t GetMaxNameLength() const override { return kMaxNameLength; }
};

// The process-wide local definition; SetLocal binds paths to it.
extern CLocalFSPathDefinition gLocalPathDefinition;

// Whether name is one plain Win32 file or folder name that names exactly
// itself inside a folder: 1 to kMaxNameLength bytes, not "." or "..", none
// of \ / : * ? " < > | nor a control character, no trailing dot or blank
// (Windows drops those, so "a." names "a"), and not a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, CLOCK$, with or
// without an extension), which names a device in every folder.
//   "novra", "DAZizarud (1).exe", ".hidden" => true
//   "", ".", "..", "a/b", "a\\b", "x:", "a.", "a ", "nul.txt", "COM1" => false
bool IsPlainName(const char* name);

class CFSPath {
 public:
  enum Part : int32_t {
    kVolume = 0,        // the root alone                               (needs a root)
    kDirectory = 1,     // directory without the volume, led by '\'     (needs a root)
    kPathNoVolume = 2,  // the whole path with the volume replaced by '\' (needs a root)
    kParent = 3,        // volume and directory: the containing directory
    kFileName = 4,      // the last component
    kBaseName = 5,      // the last component up to its first '.'
    kExtension = 6,     // what follows that '.'
  };

  // Unbound and not valid: empty text, no definition.
  CFSPath() : definition(nullptr) {}
  CFSPath(const CFSPath& other) : text(other.text), definition(other.definition) {}
  CFSPath& operator=(const CFSPath& other) {
    Assign(other);
    return *this;
  }

  // Binds to definition and sets the empty path "[]".
  void Reset(const CFSPathDefinition* def);
  void Assign(const CFSPath& other);
  // Reset to the local definition, then SetText(native).
  void SetLocal(const char* native);
  // Replaces the native text and normalises it (see above). Does nothing on
  // an invalid path or for a null or empty text.
  void SetText(const char* native);

  // The text after the first ']' (the whole text when there is none).
  const char* GetNative() const;
  // The whole text, "[" locator "]" native.
  const char* GetText() const { return text.GetText(); }
  void GetLocator(CString& locator) const;
  // Replaces the locator. No effect when the text has no ']' after its first
  // byte or when locator contains ']'.
  void SetLocator(const char* locator);

  // E_BadArgument (path unchanged) on an invalid path, a null component,
  // one that holds a separator or a drive or UNC root.
  RStatus Append(const char* component);

  // The part `which` as a new path bound to this path's definition. Parts
  // that need a root, on a path without one, and unknown selectors give the
  // empty path "[]" with Ok. E_BadArgument on an invalid path; on an empty
  // native text result is unbound as well. result may be this path.
  RStatus GetPart(int32_t which, CFSPath& result) const;
  // kFileName, kBaseName or kExtension as text; other selectors give
  // E_BadArgument with out untouched.
  RStatus GetPartText(int32_t which, CString& out) const;
  // Composes volume, directory, base name and extension (each may be null)
  // and sets the result with SetText.
  void SetFromParts(const char* volume, const char* directory, const char* baseName, const char* extension);

  // Text for messages. With relativeTo in the same directory, the file name
  // alone. With maxLength > 0 the result has at most maxLength bytes: leading
  // directories become "...", then the file name alone, then its first
  // maxLength - 4 bytes and " ..." (for maxLength 1 to 3, that many dots).
  //   "C:\a\b\c\f.txt", 13 => "C:\...\f.txt"
  RStatus GetDisplayText(CString& out, int32_t maxLength, const CFSPath* relativeTo) const;

  bool HasRoot() const;
  // Nothing but the root: "C:\", "\", "C:" as stored ("C:\"), and a share
  // root as stored with its separator ("\\srv\share\").
  bool IsRoot() const;
  bool IsValid() const;
  // Same definition and byte-identical text, locator included.
  bool IsEqual(const CFSPath& other) const;
  const CFSPathDefinition* GetDefinition() const { return definition; }
  bool HasSameDefinition(const CFSPath& other) const { return definition == other.definition; }

 private:
  // A native text split once into root, directory, base name and extension;
  // GetPart composes each part from it.
  struct NativeParts;
  static NativeParts Split(const char* native, const CFSPathDefinition& definition);
  // Sets this (reset, empty) path to one part of a split native text.
  void ComposePart(int32_t which, const NativeParts& parts, const char* locator);
  // Index of the ']' that ends the locator, or -1.
  int32_t LocatorEnd() const;
  int32_t RootLength(const char* native) const;
  bool AbbreviateStep(CString& out) const;

  CString text;
  const CFSPathDefinition* definition;
};

}  // namespace Vantu
