// Feeds arbitrary texts through path construction, appending, splitting and
// display. Input: one control byte, then texts separated by line feeds: the
// first is the native text, the rest are components or replacement texts.
// Besides memory and UB errors (the sanitizers), it checks the promises that
// callers rely on:
//   * a path's own native text, set again, gives an equal path (unless it
//     ends in a separator or is a bare root: setting normalises those, and a
//     share root "\\srv\share" is stored with a separator that setting the
//     stored text takes off again);
//   * appending one component and taking the parent gives the path back;
//   * a refused Append leaves the path as it was;
//   * a display text is never longer than the length asked for.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/filesystem/CFSPath.h"

using Vantu::CFSPath;
using Vantu::CString;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool EndsWithSeparator(const CFSPath& path) {
  const char* native = path.GetNative();
  const size_t n = std::strlen(native);
  return n > 0 && native[n - 1] == '\\';
}

// Setting a path's own native text again changes nothing.
void CheckRoundTrip(const CFSPath& path) {
  if (EndsWithSeparator(path) || path.IsRoot()) return;
  CFSPath again;
  again.SetLocal(path.GetNative());
  Check(again.IsEqual(path));
}

// A colon or a double separator anywhere in a text decides its root, so a
// path whose text holds one elsewhere than a drive or share prefix may gain
// or lose its root when a component is added; so does a server without a
// share. The append oracle keeps to
// texts whose root cannot move.
bool HasStableRoot(const char* native) {
  const char* colon = std::strchr(native, ':');
  const bool driveColon = colon == native + 1 && std::isalpha(static_cast<unsigned char>(native[0]));
  if (colon != nullptr && (!driveColon || std::strchr(colon + 1, ':') != nullptr)) return false;
  const char* twin = std::strstr(native, "\\\\");
  if (twin == nullptr) return true;
  if (twin != native || std::strstr(twin + 1, "\\\\") != nullptr) return false;
  // A share root needs a share: "\\\\srv\\" (a server alone) takes the next
  // component as its share.
  CString root;
  const int32_t length = Vantu::gLocalPathDefinition.GetRoot(native, root);
  return length > 0 && root.GetText()[length - 1] != '\\';
}

// The parent of path + component is path itself, for a rooted path that
// names a directory in its stored form (no trailing separator, or a bare
// root with its separator: a share root set from its stored text loses it).
// Appending does not normalise, so the check starts from the stored form of
// the path's text. The empty component names no child, and one with a colon
// would move the root: both are left out.
void CheckAppendThenParent(const CFSPath& appended, const char* component) {
  CFSPath path;
  path.SetLocal(appended.GetNative());
  if (!HasStableRoot(path.GetNative()) || !path.HasRoot() || EndsWithSeparator(path) != path.IsRoot()) return;
  if (*component == '\0' || std::strchr(component, ':') != nullptr) return;
  CFSPath child(path);
  if (child.Append(component).IsFailure()) return;
  CFSPath parent;
  Check(child.GetPart(CFSPath::kParent, parent).IsSuccess());
  Check(parent.IsEqual(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  std::vector<std::string> texts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      texts.emplace_back();
    } else if (data[i] != 0) {
      texts.back().push_back(static_cast<char>(data[i]));
    }
  }

  CFSPath path;
  path.SetLocal(texts[0].c_str());
  Check(path.IsValid());
  Check(path.GetText()[0] == '[');
  CheckRoundTrip(path);

  for (size_t i = 1; i < texts.size(); ++i) {
    if (control & 1) {
      CheckAppendThenParent(path, texts[i].c_str());
      const std::string before = path.GetText();
      if (path.Append(texts[i].c_str()).IsFailure()) Check(before == path.GetText());
    } else {
      path.SetText(texts[i].c_str());
      CheckRoundTrip(path);
    }
  }

  for (int32_t which = -1; which <= 7; ++which) {
    CFSPath part;
    if (path.GetPart(which, part).IsSuccess()) Check(part.IsValid());
    CString text("x");
    const bool isText = which == CFSPath::kFileName || which == CFSPath::kBaseName || which == CFSPath::kExtension;
    // Only the three name parts of a non-empty path come as text; anything
    // else is refused and leaves the text alone.
    if (path.GetPartText(which, text).IsFailure()) {
      Check((!isText || *path.GetNative() == '\0') && std::strcmp(text.GetText(), "x") == 0);
    }
  }
  CFSPath self(path);
  // Splitting into itself must read the whole path before writing the part.
  if (self.GetPart(control % 7, self).IsSuccess()) Check(self.IsValid());

  const int32_t maxLength = static_cast<int32_t>(control >> 1) - 8;
  CString display;
  CFSPath other;
  other.SetLocal(texts.back().c_str());
  if (path.GetDisplayText(display, maxLength, (control & 0x80) ? &other : nullptr).IsSuccess() && maxLength > 0) {
    Check(display.GetLength() <= maxLength);
  }
  return 0;
}
