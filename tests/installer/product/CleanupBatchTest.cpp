#include "installer/product/CleanupBatch.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/product/Product.h"

namespace {

TEST(CleanupBatchTest, UninstallBatchLineByLine) {
  const char* names[] = {"DUDeruzadav.exe"};
  const Vantu::CString batch = BuildCleanupBatch(names, 1, "TXDELSU.BAT");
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
      "\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul\r\n"
      "goto Pass\r\n"
      ":Done\r\n"
      "del \"TXDELSU.BAT\"\r\n"
      "exit\r\n",
      std::string(batch.GetText()));
}

TEST(CleanupBatchTest, EachPassTriesEveryFileInOrder) {
  const char* names[] = {"unzip.exe", "NovraApplet.jar", "DAZizarud.exe"};
  const std::string batch = BuildCleanupBatch(names, 3, "TXDELSU.BAT").GetText();
  size_t previous = batch.find(":Pass\r\n");
  ASSERT_NE(std::string::npos, previous);
  int index = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ++index;
    const std::string n = name;
    const std::string block = "if exist \"" + n + "\\*\" goto Next" + std::to_string(index) + "\r\n" +
                              "if exist \"" + n + "\" del \"" + n + "\"\r\n" + "if exist \"" + n +
                              "\" set left=1\r\n:Next" + std::to_string(index) + "\r\n";
    const size_t at = batch.find(block);
    ASSERT_NE(std::string::npos, at);
    EXPECT_LT(previous, at);
    previous = at;
  }
  // One check after all of them decides whether to pass again.
  EXPECT_LT(previous, batch.find("if %left%==0 goto Done\r\n"));
  // Every line ends in CR LF.
  for (size_t at = batch.find('\n'); at != std::string::npos; at = batch.find('\n', at + 1)) {
    ASSERT_EQ('\r', batch[at - 1]) << at;
  }
  EXPECT_EQ("\r\n", batch.substr(batch.size() - 2));
}

TEST(CleanupBatchTest, PercentSignsSurviveTheCommandInterpreter) {
  const char* names[] = {"100% %PATH%.exe"};
  const std::string batch = BuildCleanupBatch(names, 1, "TXDELSU.BAT").GetText();
  EXPECT_NE(std::string::npos, batch.find("del \"100%% %%PATH%%.exe\"\r\n"));
  EXPECT_NE(std::string::npos, batch.find("if exist \"100%% %%PATH%%.exe\\*\" goto Next1\r\n"));
}

TEST(CleanupBatchTest, NothingToDeleteStillDeletesItself) {
  const std::string batch = BuildCleanupBatch(nullptr, 0, "TXDELSU.BAT").GetText();
  EXPECT_EQ(0u, batch.find("@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nset tries=0\r\n:Pass\r\nset left=0\r\nif %left%==0 goto Done\r\n"));
  EXPECT_NE(std::string::npos, batch.find(":Done\r\ndel \"TXDELSU.BAT\"\r\nexit\r\n"));
}

}  // namespace
