#include "library/core/CFormat.h"

#include <cstring>

namespace Vantu {

namespace {

struct GlobalPlaceholder {
  CString name;
  CString value;
  GlobalPlaceholder* next;
};

// Owns the list and releases every entry when the process ends.
class GlobalTable {
 public:
  ~GlobalTable() { Clear(); }
  void Add(const char* name, const char* value) {
    auto* entry = new GlobalPlaceholder{CString(name), CString(value), nullptr};
    GlobalPlaceholder** tail = &head_;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = entry;
  }
  void Clear() {
    while (head_ != nullptr) {
      GlobalPlaceholder* next = head_->next;
      delete head_;
      head_ = next;
    }
  }
  const GlobalPlaceholder* First() const { return head_; }

 private:
  GlobalPlaceholder* head_ = nullptr;
};

GlobalTable& Globals() {
  static GlobalTable table;
  return table;
}

// Entries whose values refer to each other would expand forever; genuine
// nesting in a table of this program's size stays far below this.
constexpr int32_t kMaxGlobalReplacements = 1000;

bool IsConversionLetter(char c) {
  return c == 'X' || c == 'c' || c == 'd' || c == 'o' || c == 'u' || c == 'x';
}

}  // namespace

void AddGlobalPlaceholder(const char* name, const char* value) { Globals().Add(name, value); }

void ClearGlobalPlaceholders() { Globals().Clear(); }

bool ParseSpec(const char* spec, char& conversion, char& pad, int32_t& width) {
  pad = ' ';
  if (spec == nullptr) {
    width = 0;
    return false;
  }
  if (*spec == '0') {
    pad = '0';
    ++spec;
  }
  width = 0;
  // A spec holds at most 10 characters, but a caller may pass any text:
  // stop growing the width once it passes the bound, before it can overflow.
  bool tooWide = false;
  for (; *spec >= '0' && *spec <= '9'; ++spec) {
    if (!tooWide) width = width * 10 + (*spec - '0');
    if (width > kMaxFieldWidth) tooWide = true;
  }
  if (tooWide) {
    width = 0;
    return false;
  }
  if (*spec == '\0' || IsConversionLetter(*spec)) {
    conversion = *spec;
    return true;
  }
  return false;
}

bool PadValue(const char* spec, const char* value, CString& destination) {
  char conversion = 0;
  char pad = ' ';
  int32_t width = 0;
  if (value == nullptr) value = "";
  // Only the pad character and the width matter here; a spec that ParseSpec
  // calls malformed still pads with what it could read.
  if (spec != nullptr && *spec != '\0') static_cast<void>(ParseSpec(spec, conversion, pad, width));
  const size_t valueLength = std::strlen(value);
  if (static_cast<size_t>(width) > valueLength) destination.AppendChar(pad, width - static_cast<int32_t>(valueLength));
  destination.Append(value);
  return true;
}

bool AreValidDelimiters(const char* delimiters) {
  if (delimiters == nullptr) return true;
  return delimiters[0] != '\0' && delimiters[1] != '\0' && delimiters[2] == '\0' && delimiters[0] != delimiters[1];
}

int32_t ExpandGlobals(CString& text, const char* delimiters) {
  if (!AreValidDelimiters(delimiters)) return 0;
  if (delimiters == nullptr) delimiters = "<>";
  int32_t total = 0;
  for (;;) {
    if (text.FindChar(delimiters[0], 0) < 0 && text.FindChar(delimiters[1], 0) < 0) break;
    if (Globals().First() == nullptr) break;
    const int32_t before = total;
    for (const GlobalPlaceholder* entry = Globals().First(); entry != nullptr; entry = entry->next) {
      CString placeholder;
      placeholder.AppendChar(delimiters[0], 1);
      placeholder.Append(entry->name.GetText());
      placeholder.AppendChar(delimiters[1], 1);
      for (int32_t pos = text.Find(placeholder.GetText(), 0); pos >= 0; pos = text.Find(placeholder.GetText(), pos)) {
        if (total >= kMaxGlobalReplacements) return total;
        text.Delete(pos, placeholder.GetLength());
        text.Insert(entry->value.GetText(), pos);
        ++total;
      }
    }
    if (total == before) break;
  }
  return total;
}

CFormat::CFormat(const char* text, const char* delimiters_, uint32_t flags) : CString(text), delimiters{'<', '>', 0} {
  if (delimiters_ != nullptr) {
    const bool valid = AreValidDelimiters(delimiters_);
    delimiters[0] = valid ? delimiters_[0] : '\0';
    delimiters[1] = valid ? delimiters_[1] : '\0';
  }
  // The table's expansion only reports how much it replaced.
  if ((flags & kSkipGlobals) == 0 && delimiters[0] != '\0') static_cast<void>(ExpandGlobals(*this, delimiters));
}

int32_t CFormat::FindPlaceholder(int32_t start, const char* name, char* spec) {
  spec[0] = '\0';
  if (delimiters[0] == '\0' || name == nullptr) return -1;
  if (start < 0) start = 0;
  if (start > GetLength()) return -1;
  const char open = delimiters[0];
  const char close = delimiters[1];
  const size_t k = std::strlen(name);
  const char* text = GetText();

  const char* found = nullptr;
  const char* foundEnd = nullptr;
  const char* p = std::strchr(text + start, open);
  while (p != nullptr) {
    if (std::strncmp(p + 1, name, k) != 0) {
      p = std::strchr(p + 1, open);
      continue;
    }
    const char* q = p + 1 + k;
    if (*q == ':') {
      const char* specStart = q + 1;
      const char* specEnd = std::strchr(specStart, close);
      if (specEnd == nullptr || specEnd - specStart > kMaxSpecLength) {
        p = std::strchr(specStart, open);
        continue;
      }
      std::memcpy(spec, specStart, static_cast<size_t>(specEnd - specStart));
      spec[specEnd - specStart] = '\0';
      q = specEnd;
    } else {
      spec[0] = '\0';
    }
    if (*q == close && close != '\0') {
      found = p;
      foundEnd = q;
      break;
    }
    p = std::strchr(q, open);
  }
  if (found == nullptr) return -1;
  const auto pos = static_cast<int32_t>(found - text);
  Delete(pos, static_cast<int32_t>(foundEnd - found) + 1);
  return pos;
}

namespace {

// True when text holds a whole placeholder of name under these delimiters.
bool HoldsPlaceholder(const char* text, const char* name, const char* delimiters) {
  CFormat probe(text, delimiters, CFormat::kSkipGlobals);
  char spec[CFormat::kMaxSpecLength + 1];
  return probe.FindPlaceholder(0, name, spec) >= 0;
}

}  // namespace

bool CFormat::Substitute(const char* name, const char* value, CFormatter formatter) {
  if (name == nullptr || value == nullptr || formatter == nullptr) return false;
  // The search resumes where a replacement starts, so the inserted text is
  // searched too: a placeholder that it forms with the text after it is
  // replaced in turn, each such step using up text that was there. Inserted
  // text that holds a whole placeholder of this name by itself would be
  // found again forever; the search goes on after it instead. Every genuine
  // placeholder also takes at least two bytes of the text, which bounds the
  // rounds whatever a formatter does.
  const int32_t limit = GetLength();
  int32_t replacements = 0;
  bool result = false;
  char spec[kMaxSpecLength + 1];
  for (int32_t pos = FindPlaceholder(0, name, spec); pos >= 0; pos = FindPlaceholder(pos, name, spec)) {
    CString formatted;
    if (formatter(spec, value, formatted)) {
      const int32_t before = GetLength();
      Insert(formatted.GetText(), pos);
      result = true;
      if (HoldsPlaceholder(formatted.GetText(), name, delimiters)) pos += GetLength() - before;
    }
    if (++replacements >= limit) break;
  }
  return result;
}

}  // namespace Vantu
