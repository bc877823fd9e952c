// The text of the self-deleting cleanup batch. A running program cannot
// delete its own file, so the batch retries each deletion until the file is
// gone (the program has exited), then deletes itself.
//
// For the files U and E and the batch B it reads (every line ends in CR LF):
//   @echo off
//   set tries=0
//   :Repeat1
//   del "U"
//   if exist "U" goto Wait1
//   :Repeat2
//   del "E"
//   if exist "E" goto Wait2
//   :Done
//   del "B"
//   exit
//   :Wait1
//   set /a tries+=1
//   if %tries% GEQ 86400 goto Done
//   ping -n 2 127.0.0.1 >nul
//   goto Repeat1
//   :Wait2
//   ...
// The lines after "exit" run only by a jump.
// Between attempts it waits about a second; after kCleanupAttempts attempts
// in all (about a day, longer than any final message box stays open) it
// gives up and only deletes itself. Paths are quoted, any length is kept,
// and a "%" in a path is doubled so that the command interpreter keeps it.
#pragma once

#include <cstdint>

#include "library/core/CString.h"

inline constexpr int32_t kCleanupAttempts = 86400;

Vantu::CString BuildCleanupBatch(const char* const* files, int32_t fileCount, const char* batchPath);
