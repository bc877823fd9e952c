// Feeds arbitrary texts through path construction, appending, splitting and
// display. Input: one control byte, then texts separated by line feeds: the
// first is the native text, the rest are components or replacement texts.
// Besides memory and UB errors (the sanitizers), it checks the promises that
// callers rely on.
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

  for (size_t i = 1; i < texts.size(); ++i) {
    if (control & 1) {
      const std::string before = path.GetText();
      const Vantu::RStatus status = path.Append(texts[i].c_str());
      if (status.IsFailure()) Check(before == path.GetText());
    } else {
      path.SetText(texts[i].c_str());
    }
  }

  for (int32_t which = -1; which <= 7; ++which) {
    CFSPath part;
    const Vantu::RStatus status = path.GetPart(which, part);
    if (status.IsSuccess()) Check(part.IsValid());
    CString text("x");
    path.GetPartText(which, text);
  }
  CFSPath self(path);
  self.GetPart(control % 7, self);
  (void)path.IsRoot();
  (void)path.HasRoot();

  const int32_t maxLength = static_cast<int32_t>(control >> 1) - 8;
  CString display;
  CFSPath other;
  other.SetLocal(texts.back().c_str());
  if (path.GetDisplayText(display, maxLength, (control & 0x80) ? &other : nullptr).IsSuccess() && maxLength > 0) {
    Check(display.GetLength() <= maxLength);
  }
  return 0;
}
