// Starting a program and waiting for it: the one way the installer runs
// another program (the unzip tool, the command interpreter that runs the
// cleanup batch).
//
// A program is started exactly: named by its full path as the program to
// start, so nothing in its name or its folder's ("%NAME%", ";", "&", "!") is
// expanded or searched for, and no shell stands between (the shell expands
// "%NAME%" in a file name and checks zones). It starts hidden and suspended;
// what the options ask for is done while it cannot run yet, then it is let
// go.
//
//   CStartedProgram tool;
//   if (StartProgram(L"C:\\x\\unzip.exe", L"-o a.jar", L"C:\\x", {CREATE_NO_WINDOW, true, false}, tool)) {
//     const ProgramEnd end = WaitForProgram(tool, Product::kMaxWaits, Product::kWaitPeriodMs);
//   }
#pragma once

#include <cstdint>

#include "platform/ScopedHandles.h"

struct StartOptions {
  // Added to CREATE_SUSPENDED: CREATE_NO_WINDOW (no console at all),
  // IDLE_PRIORITY_CLASS.
  DWORD creationFlags = 0;
  // In a job that ends it when this program ends, however that happens (a
  // deployment tool that gives up ends the installer, and nothing it started
  // may go on writing). Where the system refuses a job (a program in a job
  // of its own on older Windows) it runs without one: see tied.
  bool endsWithThisProgram = false;
  // Runs only when this program has nothing to do: its thread at idle
  // priority, this program's raised above it. It is never waited for, so
  // its process handle is given up before it runs.
  bool yieldsToThisProgram = false;
  // Started with this token (CreateProcessAsUserW), for example the
  // person's rights (PersonToken); null: with this program's own.
  HANDLE token = nullptr;
};

// A token with the person's rights, from this program's own: every
// privilege dropped, the Administrators group for deny only, medium
// integrity. For what the program starts in a folder the person can write,
// where nothing needs more. Invalid when any part cannot be made (nothing
// is to be started with more rights instead).
Vantu::Platform::ScopedHandle PersonToken();

// A started program. process is held until the caller has waited for it
// (empty for one that yields to this program); job, when there is one, lives
// as long as this object.
struct CStartedProgram {
  Vantu::Platform::ScopedHandle process;
  Vantu::Platform::ScopedHandle job;
  // Whether it runs in the job that ends it with this program.
  bool tied = false;
};

// Starts program (a full path) with the command line "\"program\" arguments"
// and the current directory directory, then lets it run. True when it runs;
// false, started untouched, when it did not start, or could not be let go
// (it is ended then rather than left suspended for ever).
bool StartProgram(const wchar_t* program, const wchar_t* arguments, const wchar_t* directory,
                  const StartOptions& options, CStartedProgram& started);

// How a wait on a started program ended.
struct ProgramEnd {
  // It ended by itself within the bound; exitCode is its exit code.
  bool ended = false;
  unsigned long exitCode = 0;
  // The waits begun (0 when it had ended already).
  int waits = 0;
};

// Waits for the program to end, at most maxWaits periods of periodMs with
// the thread's window messages flowing (WaitUntil); each period ends the
// moment the program does. One still running after the bound, or whose exit
// code cannot be read, is ended: nothing it would still write is wanted.
ProgramEnd WaitForProgram(const CStartedProgram& program, int maxWaits, uint32_t periodMs);
