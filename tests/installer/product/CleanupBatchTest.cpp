/*
 * Checks the text BuildCleanupBatch writes: a batch file that deletes the given files in passes,
 * then deletes itself. Its arguments, as used here, are the names, their count, the index of the
 * one file retried while in use, the batch's own name, the system folder, and optionally a folder
 * to remove. Between passes it waits with ping from the system folder, stopping after 86400 tries.
 * Any other file still present ends the batch at once. Names that are folders are skipped, and
 * percent signs are doubled.
 */
#include "installer/product/CleanupBatch.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/product/Product.h"

namespace {

// A fixed system folder, so the full paths of ping.exe and cmd.exe can be matched exactly.
constexpr char kSystem[] = "C:\\WINDOWS\\system32";

TEST(CleanupBatchTest, UninstallBatchLineByLine) {
  const char* names[] = {"DUDeruzadav.exe"};
  const Vantu::CString batch = BuildCleanupBatch(names, 1, 0, "TXDELSU.BAT", kSystem);
  // One name with retry index 0, so its block ends in "set left=1". A pass waits about a second
  // (ping -n 2) before trying again, for at most 86400 passes.
  EXPECT_EQ(
      "@echo off\r\n"
      "setlocal EnableExtensions DisableDelayedExpansion\r\n"
      "set tries=0\r\n"
      ":Pass\r\n"
      "set left=0\r\n"
      "if exist \"DUDeruzadav.exe\\*\" goto Next1\r\n"
      "if exist \"DUDeruzadav.exe\" del \"DUDeruzadav.exe\"\r\n"
      "if exist \"DUDeruzadav.exe\" set left=1\r\n"
      ":Next1\r\n"
      "if %left%==0 goto Done\r\n"
      "set /a tries+=1\r\n"
      "if %tries% GEQ 86400 goto Done\r\n"
      "\"C:\\WINDOWS\\system32\\ping.exe\" -n 2 127.0.0.1 >nul\r\n"
      "goto Pass\r\n"
      ":Done\r\n"
      "del \"TXDELSU.BAT\"\r\n"
      "exit\r\n",
      std::string(batch.GetText()));
  // Its folder goes a second after it, by the system's own programs named in full.
  const std::string removing = BuildCleanupBatch(names, 1, 0, "TXDELSU.BAT", kSystem, "Novra").GetText();
  // With a folder given, the final del is followed by cd .. and a detached cmd that waits and then
  // removes the folder.
  EXPECT_NE(std::string::npos,
            removing.find("del \"TXDELSU.BAT\" & cd .. & start \"\" /b \"C:\\WINDOWS\\system32\\cmd.exe\" /d /c "
                          "\"\"C:\\WINDOWS\\system32\\ping.exe\" -n 2 127.0.0.1 >nul & rd \"Novra\"\"\r\nexit\r\n"));
  EXPECT_EQ(std::string::npos, removing.find("SystemRoot")) << "no variable the environment can set";
}

// Every file is tried in order; the running program's own file is tried
// again while it is in use, any other that stays was refused and ends the
// batch at once.
TEST(CleanupBatchTest, EachPassTriesEveryFileInOrder) {
  const char* names[] = {"unzip.exe", "NovraApplet.jar", "LICENSE", "DAZizarud.exe"};
  // Retry index 3 is zero-based, so it is the fourth name.
  const std::string batch = BuildCleanupBatch(names, 4, 3, "TXDELSU.BAT", kSystem).GetText();
  size_t previous = batch.find(":Pass\r\n");
  ASSERT_NE(std::string::npos, previous);
  int index = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ++index;
    const std::string n = name;
    // Labels count from 1, so index 4 is that same fourth name, the only one to set left rather
    // than end the batch.
    const std::string stays = index == 4 ? "set left=1" : "goto Done";
    const std::string block = "if exist \"" + n + "\\*\" goto Next" + std::to_string(index) + "\r\n" +
                              "if exist \"" + n + "\" del \"" + n + "\"\r\n" + "if exist \"" + n + "\" " + stays +
                              "\r\n:Next" + std::to_string(index) + "\r\n";
    const size_t at = batch.find(block);
    ASSERT_NE(std::string::npos, at);
    EXPECT_LT(previous, at);
    previous = at;
  }
  // One check after all of them decides whether to pass again.
  EXPECT_LT(previous, batch.find("if %left%==0 goto Done\r\n"));
  // Every line ends in CR LF.
  for (size_t at = batch.find('\n'); at != std::string::npos; at = batch.find('\n', at + 1)) {
    // at - 1 is always in range, because the batch begins with "@echo off" and no newline can come
    // first.
    ASSERT_EQ('\r', batch[at - 1]) << at;
  }
  EXPECT_EQ("\r\n", batch.substr(batch.size() - 2));
}

TEST(CleanupBatchTest, PercentSignsSurviveTheCommandInterpreter) {
  const char* names[] = {"100% %PATH%.exe"};
  const std::string batch = BuildCleanupBatch(names, 1, 0, "TXDELSU.BAT", kSystem).GetText();
  // Each % is doubled so the command interpreter does not expand %PATH%.
  EXPECT_NE(std::string::npos, batch.find("del \"100%% %%PATH%%.exe\"\r\n"));
  EXPECT_NE(std::string::npos, batch.find("if exist \"100%% %%PATH%%.exe\\*\" goto Next1\r\n"));
}

TEST(CleanupBatchTest, NothingToDeleteStillDeletesItself) {
  // With no names, a zero count and retry index -1, no file blocks are written, and the left check
  // follows :Pass directly.
  const std::string batch = BuildCleanupBatch(nullptr, 0, -1, "TXDELSU.BAT", kSystem).GetText();
  EXPECT_EQ(0u, batch.find("@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nset tries=0\r\n:Pass\r\nset left=0\r\nif %left%==0 goto Done\r\n"));
  EXPECT_NE(std::string::npos, batch.find(":Done\r\ndel \"TXDELSU.BAT\"\r\nexit\r\n"));
}

}  // namespace
