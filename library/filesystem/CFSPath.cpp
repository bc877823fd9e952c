#include "library/filesystem/CFSPath.h"

#include <cstring>

namespace Vantu {

CLocalFSPathDefinition gLocalPathDefinition;

int32_t CLocalFSPathDefinition::GetRoot(const char* native, CString& root) const {
  root.Empty();
  if (native == nullptr) return -1;
  const char sep = static_cast<char>(kSeparator);
  if (const char* colon = std::strchr(native, ':')) {
    // Drive: "C:\..." keeps its separator, "C:" and "C:dir" are their own root.
    if (colon - native != 1) return -1;
    const char* next = std::strchr(colon, sep);
    if (next != nullptr) {
      root.AssignSubstring(native, 0, static_cast<int32_t>(next - native) + 1);
    } else {
      root.Assign(native);
    }
  } else if (const char* twin = std::strstr(native, "\\\\")) {
    // UNC: up to the separator that ends the share name, without it.
    const char* serverEnd = std::strchr(twin + 2, sep);
    if (serverEnd == nullptr) return -1;
    const char* shareEnd = std::strchr(serverEnd + 1, sep);
    if (shareEnd != nullptr) {
      root.AssignSubstring(native, 0, static_cast<int32_t>(shareEnd - native));
    } else {
      root.Assign(native);
    }
  } else if (native[0] == sep) {
    root.Assign("\\");
  }
  return root.GetLength() > 0 ? root.GetLength() : -1;
}

RStatus CLocalFSPathDefinition::ToNative(const CFSPath& path, CString& out) const {
  if (!path.IsValid()) return Failure;
  out.Assign(path.GetNative());
  return Ok;
}

RStatus CLocalFSPathDefinition::FromNative(const char* native, CFSPath& path) const {
  path.SetLocal(native);
  return Ok;
}

int32_t CFSPath::LocatorEnd() const { return text.FindChar(']', 1); }

int32_t CFSPath::RootLength(const char* native) const {
  if (definition == nullptr) return -1;
  CString root;
  return definition->GetRoot(native, root);
}

void CFSPath::Reset(const CFSPathDefinition* def) {
  definition = def;
  text.Assign("[]");
}

void CFSPath::Assign(const CFSPath& other) {
  if (&other == this) return;
  text.Assign(other.text.GetText());
  definition = other.definition;
}

void CFSPath::SetLocal(const char* native) {
  // The text may be this path's own: keep a copy across the reset.
  const CString copy(native);
  Reset(&gLocalPathDefinition);
  SetText(copy.GetText());
}

bool CFSPath::IsValid() const { return text.GetLength() > 0 && text.GetText()[0] == '[' && definition != nullptr; }

const char* CFSPath::GetNative() const {
  const int32_t end = text.FindChar(']', 0);
  return end < 0 ? text.GetText() : text.GetText() + end + 1;
}

void CFSPath::SetText(const char* nativeText) {
  if (!IsValid() || nativeText == nullptr || *nativeText == '\0') return;
  const CString native(nativeText);  // may point into our own text
  const char sep = static_cast<char>(definition->GetSeparator());

  int32_t end = LocatorEnd();
  if (end < 0) {
    text.Assign("[]");
    end = 1;
  }
  text.Delete(end + 1, -1);
  text.Append(native.GetText());

  CString root;
  const int32_t rootLength = definition->GetRoot(native.GetText(), root);
  // A bare root gets its separator ("C:" => "C:\", "\\srv\share" =>
  // "\\srv\share\"); one that already ends in a separator still goes
  // through the trailing-separator step below, which keeps "C:\" and "\" but
  // takes it off "\\srv\" (after an empty share name it is not the first).
  if (rootLength > 0 && native.GetLength() <= rootLength && root.GetText()[rootLength - 1] != sep) {
    text.AppendChar(sep, 1);
    return;
  }
  const int32_t last = text.GetLength() - 1;
  if (text.GetText()[last] == sep && text.FindChar(sep, 0) != last) text.Delete(last, 1);
}

void CFSPath::GetLocator(CString& locator) const {
  locator.Empty();
  const int32_t end = LocatorEnd();
  if (end >= 0) locator.AssignSubstring(text.GetText(), 1, end - 1);
}

void CFSPath::SetLocator(const char* locator) {
  const int32_t end = LocatorEnd();
  if (end < 0 || locator == nullptr || std::strchr(locator, ']') != nullptr) return;
  text.Delete(1, end - 1);
  text.Insert(locator, 1);
}

RStatus CFSPath::Append(const char* component) {
  if (!IsValid() || component == nullptr) return E_BadArgument;
  const char sep = static_cast<char>(definition->GetSeparator());
  if (RootLength(component) > 1 || std::strchr(component, sep) != nullptr) return E_BadArgument;
  const CString copy(component);  // may point into our own text
  if (text.GetText()[text.GetLength() - 1] != sep) text.AppendChar(sep, 1);
  text.Append(copy.GetText());
  return Ok;
}

// A native text split once into the pieces every part is composed from:
//   C:\a\b\f.tar.gz     root "C:\", directory "a\b", base "f", extension "tar.gz"
//   \\srv\share\f.x    root "\\srv\share", directory "" (present), base "f", extension "x"
//   f.txt             no root, no directory, base "f", extension "txt"
//   C:\              root "C:\", no directory, no name
struct CFSPath::NativeParts {
  CString root;
  bool hasRoot = false;
  CString afterRoot;  // everything after the root
  CString directory;  // between the root and the last separator
  bool hasDirectory = false;
  CString base;  // the last component up to its first extension separator
  bool hasName = false;
  CString extension;  // what follows that separator
  bool hasExtension = false;
};

CFSPath::NativeParts CFSPath::Split(const char* native, const CFSPathDefinition& definition) {
  const char sep = static_cast<char>(definition.GetSeparator());
  NativeParts parts;
  // Room for the longest name, so that splitting a usual path allocates once.
  static_cast<void>(parts.afterRoot.Reserve(definition.GetMaxNameLength()));
  const int32_t rootLength = definition.GetRoot(native, parts.root);
  parts.hasRoot = rootLength >= 0;
  parts.afterRoot.Assign(native + (parts.hasRoot ? rootLength : 0));

  const char* afterRoot = parts.afterRoot.GetText();
  const char* name = afterRoot;
  if (const char* lastSep = std::strrchr(afterRoot, sep)) {
    parts.hasDirectory = true;
    parts.directory.AssignSubstring(afterRoot, 0, static_cast<int32_t>(lastSep - afterRoot));
    name = lastSep + 1;
  }
  parts.hasName = *name != '\0';
  if (parts.hasName) {
    if (const char* dot = std::strchr(name, static_cast<char>(definition.GetExtensionSeparator()))) {
      parts.hasExtension = true;
      parts.base.AssignSubstring(name, 0, static_cast<int32_t>(dot - name));
      parts.extension.Assign(dot + 1);
    } else {
      parts.base.Assign(name);
    }
  }
  return parts;
}

namespace {

const char* IfPresent(bool present, const CString& text) { return present ? text.GetText() : nullptr; }

}  // namespace

void CFSPath::ComposePart(int32_t which, const NativeParts& parts, const char* locator) {
  const char sepText[2] = {static_cast<char>(definition->GetSeparator()), '\0'};
  const char* directory = IfPresent(parts.hasDirectory, parts.directory);
  const char* base = IfPresent(parts.hasName, parts.base);
  const char* extension = IfPresent(parts.hasExtension, parts.extension);
  switch (which) {
    case kVolume:
      if (!parts.hasRoot) return;
      SetLocator(locator);
      SetFromParts(parts.root.GetText(), nullptr, nullptr, nullptr);
      return;
    case kDirectory:
      if (!parts.hasRoot) return;
      SetFromParts(nullptr, directory != nullptr ? directory : sepText, nullptr, nullptr);
      return;
    case kPathNoVolume: {
      if (!parts.hasRoot) return;
      // The volume becomes one separator. A share root ends before its
      // separator, so the rest already begins with one: composing from the
      // parts would double it ("\\dir\f" for \\srv\share\dir\f).
      CString rest(parts.afterRoot);
      if (rest.GetText()[0] != sepText[0]) rest.Insert(sepText, 0);
      SetLocator(locator);
      SetText(rest.GetText());
      return;
    }
    case kParent:
      SetLocator(locator);
      SetFromParts(parts.root.GetText(), directory, nullptr, nullptr);
      return;
    case kFileName:
      SetFromParts(nullptr, nullptr, base, extension);
      return;
    case kBaseName:
      SetFromParts(nullptr, nullptr, base, nullptr);
      return;
    case kExtension:
      SetFromParts(nullptr, nullptr, nullptr, extension);
      return;
    default:
      return;
  }
}

RStatus CFSPath::GetPart(int32_t which, CFSPath& result) const {
  if (!IsValid()) return E_BadArgument;
  if (*GetNative() == '\0') {
    result.definition = nullptr;
    return E_BadArgument;
  }
  // Everything is read from this path before result is reset: result may be
  // this path itself.
  const NativeParts parts = Split(GetNative(), *definition);
  CString locator;
  GetLocator(locator);
  result.Reset(definition);
  result.ComposePart(which, parts, locator.GetText());
  return Ok;
}

RStatus CFSPath::GetPartText(int32_t which, CString& out) const {
  if (which != kFileName && which != kBaseName && which != kExtension) return E_BadArgument;
  CFSPath part;
  const RStatus status = GetPart(which, part);
  if (status.IsFailure()) return status;
  out.Assign(part.GetNative());
  return Ok;
}

void CFSPath::SetFromParts(const char* volume, const char* directory, const char* baseName, const char* extension) {
  if (!IsValid()) return;
  const char sep = static_cast<char>(definition->GetSeparator());
  CString composed;
  if (volume != nullptr) composed.Append(volume);
  if (directory != nullptr) {
    if (directory[0] != sep && volume == nullptr) composed.AppendChar(sep, 1);
    composed.Append(directory);
  }
  if (baseName != nullptr) {
    if (directory != nullptr) composed.AppendChar(sep, 1);
    composed.Append(baseName);
    if (extension != nullptr) {
      composed.AppendChar(static_cast<char>(definition->GetExtensionSeparator()), 1);
      composed.Append(extension);
    }
  } else if (extension != nullptr) {
    composed.Append(extension);
  }
  SetText(composed.GetText());
}

bool CFSPath::HasRoot() const { return RootLength(GetNative()) != -1; }

bool CFSPath::IsRoot() const {
  const char* native = GetNative();
  const int32_t r = RootLength(native);
  if (r < 1) return false;
  const auto rest = static_cast<int32_t>(std::strlen(native)) - r;
  if (rest <= 0) return true;
  // A share root is stored with a trailing separator that its root text
  // lacks ("\\srv\share\"); it is a root all the same, so that walks up the
  // parents end there.
  return rest == 1 && native[r] == static_cast<char>(definition->GetSeparator());
}

bool CFSPath::IsEqual(const CFSPath& other) const {
  return definition == other.definition && std::strcmp(text.GetText(), other.text.GetText()) == 0;
}

bool CFSPath::AbbreviateStep(CString& out) const {
  const int32_t r = RootLength(GetNative());
  if (r <= 0 || out.GetLength() < r) return false;
  const char sep = static_cast<char>(definition->GetSeparator());
  const char marker[5] = {'.', '.', '.', sep, '\0'};
  const CString before(out);
  if (std::strncmp(out.GetText() + r, marker, 4) == 0) out.Delete(r, 4);
  const int32_t next = out.FindChar(sep, r);
  if (next < 0) {
    // Nothing left to fold: put back a marker this step removed, so the text
    // does not pretend the file sits right below the root.
    out.Assign(before.GetText());
    return false;
  }
  out.Delete(r, next - r);
  out.Insert("...", r);
  return true;
}

RStatus CFSPath::GetDisplayText(CString& out, int32_t maxLength, const CFSPath* relativeTo) const {
  out.Assign(GetNative());
  CString fileName;
  if (GetPartText(kFileName, fileName).IsFailure()) return Failure;

  if (relativeTo != nullptr) {
    CFSPath ownParent;
    CFSPath otherParent;
    // An invalid relativeTo has no directory to be relative to.
    if (GetPart(kParent, ownParent).IsSuccess() && relativeTo->GetPart(kParent, otherParent).IsSuccess() &&
        ownParent.IsEqual(otherParent)) {
      out.Assign(fileName.GetText());
    }
  }

  if (maxLength > 0 && out.GetLength() > maxLength) {
    while (out.GetLength() > maxLength && AbbreviateStep(out)) {
    }
    if (out.GetLength() > maxLength) out.Assign(fileName.GetText());
    if (out.GetLength() > maxLength) {
      if (maxLength >= 4) {
        out.Delete(maxLength - 4, -1);
        out.Append(" ...");
      } else {
        // Too short for text and marker: show that something was cut.
        out.Assign("...");
        out.Delete(maxLength, -1);
      }
    }
  }
  return Ok;
}

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the first length bytes of text are word, A to Z in either case.
bool SameWord(const char* text, size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (Upper(text[i]) != word[i]) return false;
  }
  return true;
}

// A device name: the part before the first dot, trailing blanks dropped.
bool IsDeviceName(const char* name) {
  size_t length = 0;
  while (name[length] != '\0' && name[length] != '.') ++length;
  while (length > 0 && name[length - 1] == ' ') --length;
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
    if (SameWord(name, length, device)) return true;
  }
  if (length != 4 || !(SameWord(name, 3, "COM") || SameWord(name, 3, "LPT"))) return false;
  // A digit, or a superscript one, two or three (Windows-1252 0xB9, 0xB2, 0xB3).
  const auto last = static_cast<unsigned char>(name[3]);
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

}  // namespace

bool IsPlainName(const char* name) {
  if (name == nullptr) return false;
  const size_t length = std::strlen(name);
  if (length == 0 || length > static_cast<size_t>(CLocalFSPathDefinition::kMaxNameLength)) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  if (name[length - 1] == '.' || name[length - 1] == ' ') return false;
  return !IsDeviceName(name);
}

}  // namespace Vantu
