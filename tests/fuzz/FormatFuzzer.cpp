// Feeds arbitrary texts through placeholder formatting: the text, a name, a
// value (which may hold placeholders itself), delimiters of any length,
// placeholder specs of any width, and a global table whose values may refer to each
// other. Besides memory and UB errors (the sanitizers), it checks:
//   * ParseSpec keeps the width within 0..kMaxFieldWidth and the pad blank or 0;
//   * PadValue gives the value right-aligned in exactly max(width, length) bytes;
//   * a format with refused delimiters keeps its text through everything;
//   * Substitute that replaces nothing leaves the text as it was;
//   * expansions and substitutions end, within their bounds.
//
// Input: texts separated by line feeds: text, name, value, delimiters,
// placeholder spec, then name/value pairs for the global table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/core/CFormat.h"

using Vantu::CFormat;
using Vantu::CString;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      texts.emplace_back();
    } else if (data[i] != 0) {
      texts.back().push_back(static_cast<char>(data[i]));
    }
  }
  texts.resize(texts.size() < 5 ? 5 : texts.size());
  const std::string& text = texts[0];
  const std::string& name = texts[1];
  const std::string& value = texts[2];
  const std::string& delimiters = texts[3];
  const std::string& spec = texts[4];

  char conversion = 0;
  char pad = '?';
  int32_t width = -1;
  const bool parsed = Vantu::ParseSpec(spec.c_str(), conversion, pad, width);
  Check(width >= 0 && width <= Vantu::kMaxFieldWidth);
  Check(pad == ' ' || pad == '0');
  if (parsed) Check(conversion == '\0' || std::strchr("Xcdoux", conversion) != nullptr);

  CString padded;
  Check(Vantu::PadValue(spec.c_str(), value.c_str(), padded));
  const size_t expectedLength = value.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) : value.size();
  Check(static_cast<size_t>(padded.GetLength()) == expectedLength);
  Check(std::strcmp(padded.GetText() + expectedLength - value.size(), value.c_str()) == 0);

  // A few global entries, bounded so that a run stays short.
  for (size_t i = 5; i + 1 < texts.size() && i < 11; i += 2) {
    Vantu::AddGlobalPlaceholder(texts[i].c_str(), texts[i + 1].c_str());
  }
  const char* delimiterText = delimiters.empty() && (size & 1) ? nullptr : delimiters.c_str();
  const bool validDelimiters = Vantu::AreValidDelimiters(delimiterText);

  CFormat format(text.c_str(), delimiterText, (size & 2) ? CFormat::kSkipGlobals : 0);
  if (!validDelimiters) Check(text == format.GetText());
  const std::string before = format.GetText();
  const bool replaced = format.Substitute(name.c_str(), value.c_str(), Vantu::PadValue);
  if (!validDelimiters) Check(text == format.GetText());
  if (!replaced) Check(before == format.GetText());

  // FindPlaceholder always leaves a terminated spec of at most 10 bytes.
  char found[CFormat::kMaxSpecLength + 1];
  for (int32_t pos = format.FindPlaceholder(0, name.c_str(), found), rounds = 0; pos >= 0 && rounds < 100;
       pos = format.FindPlaceholder(pos, name.c_str(), found), ++rounds) {
    Check(std::strlen(found) <= static_cast<size_t>(CFormat::kMaxSpecLength));
    Check(pos <= format.GetLength());
  }

  CString expanded(text.c_str());
  const int32_t total = Vantu::ExpandGlobals(expanded, delimiterText);
  Check(total >= 0 && total <= 1000);
  if (!validDelimiters || total == 0) Check(text == expanded.GetText());
  Vantu::ClearGlobalPlaceholders();
  return 0;
}
