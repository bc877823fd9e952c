#include "installer/CommandLine.h"

#include <cwchar>
#include <vector>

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

// The blank-separated words of arguments; a quote starts or ends a stretch
// in which blanks belong to the word, and is itself dropped.
std::vector<std::wstring> Words(const wchar_t* arguments) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool inWord = false;
  bool quoted = false;
  for (const wchar_t* p = arguments; *p != L'\0'; ++p) {
    if (*p == L'"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*p == L' ' || *p == L'\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(*p);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Whether word begins with name, A to Z in either case; the whole word
// when whole.
bool MatchesSwitch(const std::wstring& word, const wchar_t* name, bool whole) {
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    if (i >= word.size() || Lower(word[i]) != Lower(name[i])) return false;
  }
  return !whole || i == word.size();
}

bool SameSwitch(const std::wstring& word, const wchar_t* name) { return MatchesSwitch(word, name, true); }

bool IsLogSwitch(const std::wstring& word) { return MatchesSwitch(word, L"/LOG=", false); }

bool IsSwitch(const std::wstring& word) {
  return SameSwitch(word, L"/S") || SameSwitch(word, L"/quiet") || SameSwitch(word, L"/?") ||
         SameSwitch(word, L"/help") || IsLogSwitch(word);
}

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
  const std::vector<std::wstring> words = Words(arguments);
  bool anySwitch = false;
  for (const std::wstring& word : words) anySwitch = anySwitch || IsSwitch(word);
  if (!anySwitch) return request;

  bool help = false;
  bool bad = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (i == 0 && word == L"-u") {
      request.kind = RunKind::Uninstall;
    } else if (SameSwitch(word, L"/S") || SameSwitch(word, L"/quiet")) {
      request.silent = true;
    } else if (SameSwitch(word, L"/?") || SameSwitch(word, L"/help")) {
      help = true;
    } else if (IsLogSwitch(word) && word.size() > 5 && request.logCopy.empty()) {
      request.logCopy = word.substr(5);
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
