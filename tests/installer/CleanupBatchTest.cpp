/*
 * BuildCleanupBatch takes an array of file paths, their count and the batch's own path, and
 * returns the batch text as a CString. Each file gets its own numbered pair of labels. The Repeat
 * block deletes the file and jumps to the matching Wait block while the file still exists. The
 * Wait block counts a try, gives up to Done past a limit, pauses with ping and loops back. Done
 * deletes the batch itself and exits. The tests check the exact text for one file, the order and
 * line endings for three long paths, and how percent signs are escaped.
 */
#include "installer/CleanupBatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wait1 sits after exit, so a deletion that succeeds falls straight through to Done, and only a
// failed one enters the retry loop.
TEST(CleanupBatchTest, UninstallBatchLineByLine) {
  const char* files[] = {"C:\\Program Files\\Novra\\DUDeruzadav.exe"};
  const Vantu::CString batch = BuildCleanupBatch(files, 1, "C:\\Program Files\\Novra\\TXDELSU.BAT");
  EXPECT_EQ(
      "@echo off\r\n"
      "set tries=0\r\n"
      ":Repeat1\r\n"
      "del \"C:\\Program Files\\Novra\\DUDeruzadav.exe\"\r\n"
      "if exist \"C:\\Program Files\\Novra\\DUDeruzadav.exe\" goto Wait1\r\n"
      ":Done\r\n"
      "del \"C:\\Program Files\\Novra\\TXDELSU.BAT\"\r\n"
      "exit\r\n"
      ":Wait1\r\n"
      "set /a tries+=1\r\n"
      "if %tries% GEQ 86400 goto Done\r\n"
      "ping -n 2 127.0.0.1 >nul\r\n"
      "goto Repeat1\r\n",
      std::string(batch.GetText()));
}

TEST(CleanupBatchTest, InstallBatchKeepsItsOrderAndLongPaths) {
  // Each find below matches a whole block, label and path together, so the checks fix both the
  // numbering (1, 2, 3 in array order) and that every path arrives untruncated.
  const std::string dir = "C:\\" + std::string(300, 'd');  // beyond any fixed 260-byte buffer
  const std::string unzip = dir + "\\unzip.exe";
  const std::string jar = dir + "\\NovraApplet.jar";
  const std::string exe = dir + "\\DAZizarud.exe";
  const char* files[] = {unzip.c_str(), jar.c_str(), exe.c_str()};
  const std::string batch = BuildCleanupBatch(files, 3, (dir + "\\TXDELSU.BAT").c_str()).GetText();
  const size_t first = batch.find(":Repeat1\r\ndel \"" + unzip + "\"\r\nif exist \"" + unzip + "\" goto Wait1\r\n");
  const size_t second = batch.find(":Repeat2\r\ndel \"" + jar + "\"\r\nif exist \"" + jar + "\" goto Wait2\r\n");
  const size_t third = batch.find(":Repeat3\r\ndel \"" + exe + "\"\r\nif exist \"" + exe + "\" goto Wait3\r\n");
  const size_t done = batch.find(":Done\r\ndel \"" + dir + "\\TXDELSU.BAT\"\r\nexit\r\n");
  ASSERT_NE(std::string::npos, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_LT(third, done);
  EXPECT_NE(std::string::npos, batch.find(":Wait3\r\nset /a tries+=1\r\nif %tries% GEQ 86400 goto Done\r\n"
                                          "ping -n 2 127.0.0.1 >nul\r\ngoto Repeat3\r\n"));
  // Every line ends in CR LF.
  for (size_t at = batch.find('\n'); at != std::string::npos; at = batch.find('\n', at + 1)) {
    // at - 1 is always valid here, because the text begins with "@echo off" and so no newline can
    // come first.
    ASSERT_EQ('\r', batch[at - 1]) << at;
  }
  // The last line needs its CR LF as well, which the loop above would not catch.
  EXPECT_EQ("\r\n", batch.substr(batch.size() - 2));
}

TEST(CleanupBatchTest, PercentSignsSurviveTheCommandInterpreter) {
  // In a batch file a single % begins a variable reference, so each one must be doubled; otherwise
  // %PATH% would be expanded and "100% Tools" would be cut apart.
  const char* files[] = {"C:\\100% Tools\\%PATH%\\x.exe"};
  const std::string batch = BuildCleanupBatch(files, 1, "C:\\100% Tools\\TXDELSU.BAT").GetText();
  EXPECT_NE(std::string::npos, batch.find("del \"C:\\100%% Tools\\%%PATH%%\\x.exe\"\r\n"));
  EXPECT_NE(std::string::npos, batch.find("del \"C:\\100%% Tools\\TXDELSU.BAT\"\r\n"));
}

}  // namespace
