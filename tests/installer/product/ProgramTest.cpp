// Starting a program and waiting for it: what is done while it is
// suspended, in which order, and what happens when a step of that fails.
// On the fake machine of MachineFixture.h (unzip.exe is its tool; any other
// program its command interpreter).
#include <gtest/gtest.h>

#include "installer/product/Program.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using ProgramTest = MachineTest;

constexpr wchar_t kTool[] = L"C:\\x\\unzip.exe";
constexpr wchar_t kInterpreter[] = L"C:\\x\\cmd.exe";

TEST_F(ProgramTest, WhatIsDoneBeforeItRuns) {
  const struct {
    const char* what;
    const wchar_t* program;
    StartOptions options;
    std::vector<std::string> calls;
    bool processKept;
  } rows[] = {
      {"ended with this program", kTool, {CREATE_NO_WINDOW, true, false},
       {"AssignProcessToJobObject(unzip process)", "ResumeThread(unzip thread)", "CloseHandle(unzip thread)"}, true},
      {"yielding to this program", kInterpreter, {IDLE_PRIORITY_CLASS, false, true},
       {"SetThreadPriority(batch thread, -15)", "SetThreadPriority(own thread, 15)", "SetPriorityClass(own process, 128)",
        "CloseHandle(batch process)", "ResumeThread(batch thread)", "CloseHandle(batch thread)"},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    machine.calls.clear();
    CStartedProgram started;
    ASSERT_TRUE(StartProgram(row.program, L"-a b", L"C:\\x", row.options, started));
    EXPECT_EQ(row.calls, machine.calls);
    EXPECT_EQ(row.processKept, started.process.IsValid());
    EXPECT_EQ(row.options.endsWithThisProgram, started.tied);
    const StartedProgram& recorded = row.options.endsWithThisProgram ? machine.unzip : machine.batch;
    EXPECT_EQ(static_cast<DWORD>(CREATE_SUSPENDED | row.options.creationFlags), recorded.flags);
    EXPECT_EQ(std::string(row.options.endsWithThisProgram ? "\"C:\\x\\unzip.exe\" -a b" : "\"C:\\x\\cmd.exe\" -a b"),
              recorded.commandLine);
  }
}

TEST_F(ProgramTest, WhenAStepOfTheStartFails) {
  {
    // No job: it runs all the same, untied, and the caller can say so.
    FailCall<&Win32Calls::CreateJobObjectW> noJob(static_cast<HANDLE>(nullptr), ERROR_ACCESS_DENIED);
    CStartedProgram started;
    EXPECT_TRUE(StartProgram(kTool, L"", L"C:\\x", {CREATE_NO_WINDOW, true, false}, started));
    EXPECT_FALSE(started.tied);
    EXPECT_FALSE(started.job.IsValid());
  }
  for (const bool yields : {false, true}) {
    // Never let go: it is ended, by its process while that is held, else by
    // its thread, rather than left suspended for ever.
    SCOPED_TRACE(yields ? "yielding" : "waited for");
    machine.calls.clear();
    FailCall<&Win32Calls::ResumeThread> refused(static_cast<DWORD>(-1), ERROR_ACCESS_DENIED);
    CStartedProgram started;
    EXPECT_FALSE(StartProgram(yields ? kInterpreter : kTool, L"", L"C:\\x", {0, false, yields}, started));
    EXPECT_FALSE(started.process.IsValid());
    const std::string ended = yields ? "TerminateThread(batch thread)" : "TerminateProcess(unzip process)";
    EXPECT_NE(machine.calls.end(), std::find(machine.calls.begin(), machine.calls.end(), ended));
  }
}

TEST_F(ProgramTest, AWaitThatCannotReadTheExitCodeEndsTheProgram) {
  machine.unzipRunsFor = 2;
  CStartedProgram started;
  ASSERT_TRUE(StartProgram(kTool, L"", L"C:\\x", {CREATE_NO_WINDOW, true, false}, started));
  FailCall<&Win32Calls::GetExitCodeProcess> unreadable(FALSE, ERROR_ACCESS_DENIED);
  machine.calls.clear();
  const ProgramEnd end = WaitForProgram(started, 150, 100);
  EXPECT_FALSE(end.ended) << "an end that cannot be read is no success";
  EXPECT_EQ(2, end.waits);
  EXPECT_EQ((std::vector<std::string>{"TerminateProcess(unzip process)"}), machine.calls);
}

}  // namespace
}  // namespace Vantu::Testing
