/*
 * SelectRun maps the argument text to an install or an uninstall run. ArgumentsOf takes a whole
 * process command line, skips the program's name, quoted or not, and the blanks after it, and
 * returns the rest. Both are checked row by row from tables. SCOPED_TRACE prints each input in
 * brackets so that failing rows show spaces and a null input.
 */
#include "installer/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Only the exact text "-u" selects an uninstall. Case, surrounding blanks, extra words, a longer
// word and a null pointer all fall back to Install.
TEST(CommandLineTest, OnlyExactlyDashUUninstalls) {
  const struct {
    const char* commandLine;
    RunKind expected;
  } rows[] = {
      {"-u", RunKind::Uninstall}, {"", RunKind::Install},     {"-U", RunKind::Install},
      {"-u ", RunKind::Install},  {"-u x", RunKind::Install}, {" -u", RunKind::Install},
      {"u", RunKind::Install},    {"-uninstall", RunKind::Install}, {nullptr, RunKind::Install},
  };
  for (const auto& row : rows) {
    // A null char* can't be streamed, so it is printed as "(null)".
    SCOPED_TRACE(testing::Message() << "[" << (row.commandLine ? row.commandLine : "(null)") << "]");
    EXPECT_EQ(row.expected, SelectRun(row.commandLine));
  }
}

// A quoted name ends at its closing quote, even with no blank after it. An unquoted name ends at
// the first space or tab. Leading blanks of the arguments are skipped, but trailing ones are kept
// ("-u "). An unclosed quote makes the whole line the name, so the result is "".
TEST(CommandLineTest, ArgumentsFollowTheProgramsName) {
  const struct {
    const char* processCommandLine;
    const char* arguments;
  } rows[] = {
      {"\"C:\\T1\\DAZizarud.exe\"-u", "-u"},
      {"\"C:\\Program Files\\Novra\\DUDeruzadav.exe\" -u", "-u"},
      {"\"C:\\T1\\DAZizarud.exe\" \t  -u ", "-u "},
      {"C:\\T1\\DAZizarud.exe -u", "-u"},
      {"C:\\T1\\DAZizarud.exe\t\t-u", "-u"},
      {"DAZizarud.exe", ""},
      {"\"C:\\no closing quote -u", ""},
      {"\"\" -u", "-u"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << (row.processCommandLine ? row.processCommandLine : "(null)") << "]");
    // EXPECT_STREQ treats a null pointer as different from "", so ArgumentsOf must return an empty
    // string, never null, even for a null or empty line.
    EXPECT_STREQ(row.arguments, ArgumentsOf(row.processCommandLine));
  }
}

}  // namespace
