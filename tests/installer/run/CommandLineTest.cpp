/*
 * Checks two parsing steps with tables of rows. ArgumentsOf drops the program's name from a
 * process command line, and ParseArguments reads what is left into a RunRequest holding a kind, a
 * silent flag and a log copy path. Each loop tags its checks with SCOPED_TRACE, so a failure names
 * the input row that caused it.
 */
#include "installer/run/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Casts each wide character to char. It serves only to print an input in the trace, never in a
// comparison.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Maps a RunKind to its name, so EXPECT_STREQ prints "Install" or "Help" on a mismatch rather than
// a raw number.
const char* KindName(RunKind kind) {
  switch (kind) {
    case RunKind::Install: return "Install";
    case RunKind::Uninstall: return "Uninstall";
    case RunKind::Help: return "Help";
    case RunKind::BadCommandLine: return "BadCommandLine";
  }
  // Reached only when the kind holds a value outside the four listed enumerators.
  return "?";
}

// With no switch, only the exact text "-u" uninstalls. Case, spacing, quotes, a trailing word and
// a null pointer all give Install. A "/" inside a word, as in "-u x/y", is not read as a switch,
// unlike "x /y" in the Switches test.
TEST(CommandLineTest, LinesWithoutSwitchesOnlyUninstallWithExactlyDashU) {
  const struct {
    const wchar_t* arguments;
    RunKind expected;
  } rows[] = {
      {L"-u", RunKind::Uninstall},  {L"", RunKind::Install},         {L"-U", RunKind::Install},
      {L"-u ", RunKind::Install},   {L"-u x", RunKind::Install},     {L" -u", RunKind::Install},
      {L"u", RunKind::Install},     {L"-uninstall", RunKind::Install}, {L"\"-u\"", RunKind::Install},
      {L"x-u", RunKind::Install},   {L"-u x/y", RunKind::Install},   {L"C:\\a/b", RunKind::Install},
      {nullptr, RunKind::Install},
  };
  for (const auto& row : rows) {
    // A null pointer is printed as "(null)", because a std::wstring cannot be built from nullptr.
    SCOPED_TRACE(testing::Message() << "[" << (row.arguments ? Narrow(row.arguments) : "(null)") << "]");
    const RunRequest request = ParseArguments(row.arguments);
    EXPECT_STREQ(KindName(row.expected), KindName(request.kind));
    EXPECT_FALSE(request.silent);
    EXPECT_EQ(std::wstring(), request.LogCopy());
  }
}

// Switches are case-insensitive. A /LOG= path can be quoted on its own or as the whole word. Any
// unknown word gives BadCommandLine while fields already read stay set: "/S x" keeps silent true,
// and "/LOG=a /LOG=b" keeps "a". "/?" wins over an earlier "-u" or "/S".
TEST(CommandLineTest, Switches) {
  const struct {
    const wchar_t* arguments;
    RunKind kind;
    bool silent;
    const wchar_t* logCopy;
  } rows[] = {
      {L"/S", RunKind::Install, true, L""},
      {L"/s", RunKind::Install, true, L""},
      {L"/quiet", RunKind::Install, true, L""},
      {L"/QUIET ", RunKind::Install, true, L""},
      {L"-u /S", RunKind::Uninstall, true, L""},
      {L"-u\t/Quiet", RunKind::Uninstall, true, L""},
      {L"-u /S /S", RunKind::Uninstall, true, L""},
      {L"/LOG=C:\\l.txt", RunKind::Install, false, L"C:\\l.txt"},
      {L"/s /log=C:\\l.txt", RunKind::Install, true, L"C:\\l.txt"},
      {L"/S /LOG=\"C:\\my logs\\l.txt\"", RunKind::Install, true, L"C:\\my logs\\l.txt"},
      {L"\"/LOG=C:\\my logs\\l.txt\" /S", RunKind::Install, true, L"C:\\my logs\\l.txt"},
      {L"-u /QUIET /LOG=\"C:\\a b\\\"", RunKind::Uninstall, true, L"C:\\a b\\"},
      {L"/LOG=C:\\Jos\u00e9\\T\u00e9l\u00e9chargements\\l.txt", RunKind::Install, false,
       L"C:\\Jos\u00e9\\T\u00e9l\u00e9chargements\\l.txt"},
      {L"/?", RunKind::Help, false, L""},
      {L"/HELP", RunKind::Help, false, L""},
      {L"/S /?", RunKind::Help, true, L""},
      {L"-u /?", RunKind::Help, false, L""},
      // A switch with anything this program does not know changes nothing.
      {L"/S x", RunKind::BadCommandLine, true, L""},
      {L"/S -u", RunKind::BadCommandLine, true, L""},
      {L"-U /S", RunKind::BadCommandLine, true, L""},
      {L"-u -u /S", RunKind::BadCommandLine, true, L""},
      {L"/S /LOG=", RunKind::BadCommandLine, true, L""},
      {L"/LOG=\"\"", RunKind::BadCommandLine, false, L""},
      {L"/LOG=a /LOG=b", RunKind::BadCommandLine, false, L"a"},
      {L"/? /bogus", RunKind::BadCommandLine, false, L""},
      // A word that starts with "/", and "-?", is a switch: one this program
      // does not know (a switch of another installer, a mistyped one) is
      // refused, alone or with others, never read as an install.
      {L"/SILENT", RunKind::BadCommandLine, false, L""},
      {L"/qn", RunKind::BadCommandLine, false, L""},
      {L"/X", RunKind::BadCommandLine, false, L""},
      {L"-?", RunKind::BadCommandLine, false, L""},
      {L"/LOG", RunKind::BadCommandLine, false, L""},
      {L"/Sx", RunKind::BadCommandLine, false, L""},
      {L"/foo -u", RunKind::BadCommandLine, false, L""},
      {L"x /y", RunKind::BadCommandLine, false, L""},
      {L"-u /SILENT", RunKind::BadCommandLine, false, L""},
      {L"/S /norestart", RunKind::BadCommandLine, true, L""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << Narrow(row.arguments) << "]");
    const RunRequest request = ParseArguments(row.arguments);
    EXPECT_STREQ(KindName(row.kind), KindName(request.kind));
    EXPECT_EQ(row.silent, request.silent);
    // An empty logCopy in a row means no log copy was asked for.
    EXPECT_EQ(std::wstring(row.logCopy), request.LogCopy());
  }
}

// The name ends at its closing quote, or at the first space or tab when unquoted. Following spaces
// and tabs are skipped, but trailing ones are kept, as in "-u ". An unclosed quote, an empty line
// and a null pointer all yield empty arguments.
TEST(CommandLineTest, ArgumentsFollowTheProgramsName) {
  const struct {
    const wchar_t* processCommandLine;
    const wchar_t* arguments;
  } rows[] = {
      {L"\"C:\\T1\\DAZizarud.exe\"-u", L"-u"},
      {L"\"C:\\Program Files\\Novra\\DUDeruzadav.exe\" -u", L"-u"},
      {L"\"C:\\Program Files\\Novra\\DUDeruzadav.exe\" -u /S", L"-u /S"},
      {L"\"C:\\T1\\DAZizarud.exe\" \t  -u ", L"-u "},
      {L"C:\\T1\\DAZizarud.exe -u", L"-u"},
      {L"C:\\T1\\DAZizarud.exe\t\t-u", L"-u"},
      {L"\"C:\\N\u014dvra\\DAZizarud (1).exe\" /S", L"/S"},
      {L"DAZizarud.exe", L""},
      {L"\"C:\\no closing quote -u", L""},
      {L"\"\" -u", L"-u"},
      {L"", L""},
      {nullptr, L""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << (row.processCommandLine ? Narrow(row.processCommandLine) : "(null)")
                                    << "]");
    // Wrapping both sides in std::wstring compares the texts by content, not by pointer.
    EXPECT_EQ(std::wstring(row.arguments), std::wstring(ArgumentsOf(row.processCommandLine)));
  }
}

}  // namespace
