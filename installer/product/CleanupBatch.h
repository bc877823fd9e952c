// The text of the self-deleting cleanup batch. A running program cannot
// delete its own file, so the batch retries the deletions until the files
// are gone (the program has exited), then deletes itself.
//
// The batch runs with the application directory as its current directory
// and names every file by its bare name there, so no folder name (accents,
// "%", "&") ever passes through the command interpreter. Names are given as
// the interpreter reads them (the OEM code page, or a short name). For the
// files U and E and the batch B it reads (every line ends in CR LF):
//   @echo off
//   setlocal EnableExtensions DisableDelayedExpansion
//   set tries=0
//   :Pass
//   set left=0
//   if exist "U\*" goto Next1
//   if exist "U" del "U"
//   if exist "U" set left=1
//   :Next1
//   if exist "E\*" goto Next2
//   ...
//   :Next2
//   if %left%==0 goto Done
//   set /a tries+=1
//   if %tries% GEQ 86400 goto Done
//   "%SystemRoot%\System32\ping.exe" -n 2 127.0.0.1 >nul
//   goto Pass
//   :Done
//   del "B"           (the uninstaller's: del "B" & cd .. & start ... rd "F")
//   exit
// A name that is a folder is never deleted, emptied or waited for; each pass
// tries every file still there, so one that stays (read-only, in use) holds
// no other. Between passes it waits about a second; after kCleanupAttempts
// passes (about a day, longer than any final message box stays open) it gives
// up and only deletes itself. A "%" in a name is doubled so that the
// interpreter keeps it; the setlocal line turns delayed expansion off for the
// rest of the batch, so a "!" in a name stays a "!" even where the
// interpreter was started with it on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/product/Product.h"
#include "library/core/CString.h"
#include "library/filesystem/CFSPath.h"

inline constexpr int32_t kCleanupAttempts = 86400;
// The command interpreter's arguments that run the batch, started in the
// batch's own folder: the batch by its name there (no search), without the
// AutoRun commands of the Command Processor keys (/D), with delayed
// expansion off (/V:OFF) and the command extensions the batch uses on
// (/E:ON), whatever those keys say.
inline constexpr wchar_t kBatchArguments[] = L"/D /V:OFF /E:ON /C .\\TXDELSU.BAT";

// The batch on that line is the product's batch, by its name in the current
// directory, and the last thing on the line.
constexpr bool EndsWithBatchName(const wchar_t* arguments, const char* batchName) {
  size_t argumentsLength = 0;
  while (arguments[argumentsLength] != 0) ++argumentsLength;
  size_t nameLength = 0;
  while (batchName[nameLength] != 0) ++nameLength;
  constexpr wchar_t kPrefix[] = L" /C .\\";
  constexpr size_t kPrefixLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
  if (argumentsLength < nameLength + kPrefixLength) return false;
  const size_t start = argumentsLength - nameLength;
  for (size_t i = 0; i < kPrefixLength; ++i) {
    if (arguments[start - kPrefixLength + i] != kPrefix[i]) return false;
  }
  for (size_t i = 0; i < nameLength; ++i) {
    if (arguments[start + i] != static_cast<wchar_t>(batchName[i])) return false;
  }
  return true;
}
static_assert(EndsWithBatchName(kBatchArguments, Product::kBatchFileName));
// The line that waits about a second between passes.
extern const char* const kCleanupWait;

// The name the cleanup batch gives file (relative to the batch's folder), as
// the command interpreter reads it: the file's own name in the OEM code page
// when every character converts exactly, else its short (8.3) name; false
// when it has neither. (Windows build.)
bool NameForBatch(const Vantu::CFSPath& file, Vantu::CString& name);

// folderToRemove (null for none) is the batch's own folder, by its name as
// seen from its parent: once the batch has deleted itself it leaves that
// folder, and a second interpreter started from the parent removes it a
// second later when it is empty ("rd" never removes anything else).
Vantu::CString BuildCleanupBatch(const char* const* names, int32_t nameCount, const char* batchName,
                                 const char* folderToRemove = nullptr);
