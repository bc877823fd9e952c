// The text of the self-deleting cleanup batch. A running program cannot
// delete its own file, so the batch retries that deletion until the file is
// gone (the program has exited), then deletes itself.
//
// The batch runs with the application directory as its current directory
// and names every file by its bare name there, so no folder name (accents,
// "%", "&") ever passes through the command interpreter. Names are given as
// the interpreter reads them (the OEM code page, or a short name), and so is
// the system folder S whose ping.exe waits between passes (named by the
// full path the program resolved: no variable the environment can set). For
// the files U and E, the running program's own file P and the batch B it
// reads (every line ends in CR LF):
//   @echo off
//   setlocal EnableExtensions DisableDelayedExpansion
//   set tries=0
//   :Pass
//   set left=0
//   if exist "U\*" goto Next1
//   if exist "U" del "U"
//   if exist "U" goto Done
//   :Next1
//   if exist "E\*" goto Next2
//   ...
//   if exist "P\*" goto Next3
//   if exist "P" del "P"
//   if exist "P" set left=1
//   :Next3
//   if %left%==0 goto Done
//   set /a tries+=1
//   if %tries% GEQ 86400 goto Done
//   "S\ping.exe" -n 2 127.0.0.1 >nul
//   goto Pass
//   :Done
//   del "B"           (the uninstaller's: del "B" & cd .. & start ... rd "F")
//   exit
// A name that is a folder is never deleted, emptied or waited for. Only the
// running program's file is in use when the batch runs (the tool has ended,
// the archive is no longer held): any other file that stays was refused (a
// delivery folder an administrator made, where the person may not delete),
// and the batch ends at once. The program's own file is tried again about
// once a second; after kCleanupAttempts passes (about a day, longer than any
// final message box stays open) the batch gives up and only deletes itself.
// A "%" in a name is doubled so that the interpreter keeps it; the setlocal
// line turns delayed expansion off for the rest of the batch, so a "!" in a
// name stays a "!" even where the interpreter was started with it on.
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
// The same for the uninstaller's batch, which removes its own folder last:
// it is started in the parent folder and enters the product folder first
// (never running at all when it cannot). An interpreter started without a
// console makes one, and the console keeps the folder the interpreter was
// started in in use for as long as anything uses it (under Wine with a
// screen, the interpreter that removes the folder does): started from the
// parent, nothing holds the product folder once the batch has left it.
inline constexpr wchar_t kFolderBatchArguments[] = L"/D /V:OFF /E:ON /C cd Novra&&.\\TXDELSU.BAT";

// The arguments run the product's batch, entering folder first when one is
// given, and end with its name.
constexpr bool RunsBatch(const wchar_t* arguments, const char* folder, const char* batchName) {
  const char* const parts[] = {"/D /V:OFF /E:ON /C ", folder != nullptr ? "cd " : "", folder != nullptr ? folder : "",
                               folder != nullptr ? "&&" : "", ".\\", batchName};
  for (const char* part : parts) {
    for (; *part != 0; ++part, ++arguments) {
      if (*arguments != static_cast<wchar_t>(*part)) return false;
    }
  }
  return *arguments == 0;
}
static_assert(RunsBatch(kBatchArguments, nullptr, Product::kBatchFileName));
static_assert(RunsBatch(kFolderBatchArguments, Product::kProductFolder, Product::kBatchFileName));

// The name the cleanup batch gives file (relative to the batch's folder), as
// the command interpreter reads it: the file's own name in the OEM code page
// when every character converts exactly, else its short (8.3) name; false
// when it has neither. (Windows build.)
bool NameForBatch(const Vantu::CFSPath& file, Vantu::CString& name);

// The system's own folder as the batch names it: exactly in the OEM code
// page, or its short name, and with nothing the interpreter would read as
// more than a name (no quote, "%" or "!"). False when it has no such name.
// (Windows build.)
bool SystemFolderForBatch(Vantu::CString& folder);

// The batch deleting names (nameCount of them), of which names[running] is
// the running program's own file (-1: none), naming its waits and commands
// in systemFolder (the system's own folder as the interpreter reads it: no
// quote, "%" or "!" in it). folderToRemove (null for none) is the batch's
// own folder, by its name as seen from its parent: once the batch has
// deleted itself it leaves that folder, and a second interpreter started
// from the parent removes it a second later when it is empty ("rd" never
// removes anything else). Such a batch is started from the parent folder
// (kFolderBatchArguments).
Vantu::CString BuildCleanupBatch(const char* const* names, int32_t nameCount, int32_t running, const char* batchName,
                                 const char* systemFolder, const char* folderToRemove = nullptr);
