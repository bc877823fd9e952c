#include "installer/CommandLine.h"

#include <gtest/gtest.h>

namespace {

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
    SCOPED_TRACE(testing::Message() << "[" << (row.commandLine ? row.commandLine : "(null)") << "]");
    EXPECT_EQ(row.expected, SelectRun(row.commandLine));
  }
}

}  // namespace
