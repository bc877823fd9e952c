#include "installer/run/CommandLine.h"

#include <cwchar>

#include "installer/product/Texts.h"
#include "installer/run/ExitCodes.h"

using Vantu::CString;

const wchar_t* ArgumentsOf(const wchar_t* processCommandLine) {
  if (processCommandLine == nullptr) return L"";
  const wchar_t* p = processCommandLine;
  if (*p == L'"') {
    // A quoted name ends at the next quote, whatever follows it.
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p > L' ') ++p;
  }
  while (*p != L'\0' && *p <= L' ') ++p;
  return p;
}

namespace {

// The blank-separated words of a command line, one at a time; a quote
// starts or ends a stretch in which blanks belong to the word, and is itself
// dropped.
class WordReader {
 public:
  explicit WordReader(const wchar_t* text) : next_(text), word_(new wchar_t[std::wcslen(text) + 1]) {}

  // The next word, or null after the last; valid until the next call.
  const wchar_t* Next() {
    while (*next_ == L' ' || *next_ == L'\t') ++next_;
    if (*next_ == L'\0') return nullptr;
    size_t length = 0;
    bool quoted = false;
    for (; *next_ != L'\0'; ++next_) {
      if (*next_ == L'"') {
        quoted = !quoted;
      } else if (!quoted && (*next_ == L' ' || *next_ == L'\t')) {
        break;
      } else {
        word_[length++] = *next_;
      }
    }
    word_[length] = L'\0';
    return word_.get();
  }

 private:
  const wchar_t* next_;
  std::unique_ptr<wchar_t[]> word_;
};

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Whether word begins with name, A to Z in either case; the whole word
// when whole.
bool MatchesSwitch(const wchar_t* word, const wchar_t* name, bool whole) {
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    if (Lower(word[i]) != Lower(name[i])) return false;  // word's NUL differs from every letter of name
  }
  return !whole || word[i] == L'\0';
}

bool SameSwitch(const wchar_t* word, const wchar_t* name) { return MatchesSwitch(word, name, true); }

constexpr wchar_t kLogSwitch[] = L"/LOG=";
constexpr size_t kLogSwitchLength = sizeof kLogSwitch / sizeof kLogSwitch[0] - 1;

bool IsLogSwitch(const wchar_t* word) { return MatchesSwitch(word, kLogSwitch, false); }

// A word starting with "/" (the switches of installers), and "-?": one the
// program knows or not, a line holding it is read as switches.
bool IsSwitch(const wchar_t* word) { return word[0] == L'/' || std::wcscmp(word, L"-?") == 0; }

}  // namespace

RunRequest ParseArguments(const wchar_t* arguments) {
  RunRequest request;
  if (arguments == nullptr) return request;
  // Add/Remove Programs passes exactly this; any other line without a
  // switch installs, as it always has.
  if (std::wcscmp(arguments, L"-u") == 0) {
    request.kind = RunKind::Uninstall;
    return request;
  }
  bool anySwitch = false;
  WordReader look(arguments);
  for (const wchar_t* word = look.Next(); word != nullptr && !anySwitch; word = look.Next()) anySwitch = IsSwitch(word);
  if (!anySwitch) return request;

  bool help = false;
  bool bad = false;
  bool first = true;
  WordReader words(arguments);
  for (const wchar_t* word = words.Next(); word != nullptr; word = words.Next(), first = false) {
    if (first && std::wcscmp(word, L"-u") == 0) {
      request.kind = RunKind::Uninstall;
    } else if (SameSwitch(word, L"/S") || SameSwitch(word, L"/quiet")) {
      request.silent = true;
    } else if (SameSwitch(word, L"/?") || SameSwitch(word, L"/help")) {
      help = true;
    } else if (IsLogSwitch(word) && word[kLogSwitchLength] != L'\0' && !request.logCopy) {
      const wchar_t* path = word + kLogSwitchLength;
      request.logCopy.reset(new wchar_t[std::wcslen(path) + 1]);
      std::wcscpy(request.logCopy.get(), path);
    } else {
      // An unknown word, "-u" after a switch, an empty or second /LOG=: the
      // caller meant something this program does not do.
      bad = true;
    }
  }
  if (bad) {
    request.kind = RunKind::BadCommandLine;
  } else if (help) {
    request.kind = RunKind::Help;
  }
  return request;
}

CString UsageText() {
  CString text(Texts::kUsage);
  for (const ExitCode::Meaning& meaning : ExitCode::kMeanings) {
    CString line;
    line.Format("%d\t%s\n", meaning.code, meaning.description);
    text.Append(line.GetText());
  }
  return text;
}
