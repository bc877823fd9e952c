// The run's log: its lines, its header, and a log that cannot be opened.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using LogStreamTest = MachineTest;

// The inner block ends the installer before the file is read, so every line it wrote is there. The
// third argument hides a success but never a failure: "quiet" and "not shown" are missing while
// "broken" and "odd facility" are written. The returned value is the success itself.
TEST_F(LogStreamTest, LogLinesAndHeader) {
  {
    auto installer = NewInstaller();
    CLogStream& log = installer->GetLog();
    EXPECT_TRUE(log.LogResult(true, "quiet", true));
    EXPECT_TRUE(log.LogResult(true, "loud", false));
    EXPECT_FALSE(log.LogResult(false, "broken", true));
    EXPECT_TRUE(log.LogStatus(Vantu::Ok, "fine", false));
    // A status with no name is written as "(unknown error)" with its number, as the expected body
    // shows.
    EXPECT_TRUE(log.LogStatus(Vantu::RStatus(0x00000300u), "unnamed", false));
    EXPECT_FALSE(log.LogStatus(Vantu::RStatus(0x80000C01u), "odd facility", true));
    EXPECT_TRUE(log.LogStatus(Vantu::S_FSIsFile, "not shown", true));
  }
  const std::string log = Log();
  const std::string body =
      "version 3.5.0.1\r\n\r\n"
      "Success: loud\r\n"
      "Failure: broken\r\n"
      "Success (Ok, 0x00000200): fine\r\n"
      "Success ((unknown error), 0x00000300): unnamed\r\n"
      "Failure ((unknown error), 0x80000C01): odd facility\r\n";
  // This guard keeps the subtraction below from wrapping around as a size_t, which would make
  // substr throw.
  ASSERT_GT(log.size(), body.size());
  EXPECT_EQ(body, log.substr(log.size() - body.size()));
  // Position 0 means the header opens the file; the text after "(" is not fixed, so only this
  // prefix is compared.
  EXPECT_EQ(0u, log.find("DAZizarud log started ("));
}

TEST_F(LogStreamTest, EachLineReachesTheFileAsItEnds) {
  auto installer = NewInstaller();
  installer->GetLog().LogResult(false, "first line", false);
  // The log is read while the installer still holds it, so a line must reach the file as soon as
  // LogResult returns.
  EXPECT_TRUE(EndsWith(Log(), "version 3.5.0.1\r\n\r\nFailure: first line\r\n")) << "read while the log is open";
  // PutString leaves the line open. The "\n" that Printf writes ends it, is written as "\r\n", and
  // only then must the joined line be in the file.
  installer->GetLog().PutString("half a line");
  installer->GetLog().Printf(" and its end\n");
  EXPECT_TRUE(EndsWith(Log(), "Failure: first line\r\nhalf a line and its end\r\n")) << Log();
}

TEST_F(LogStreamTest, EachRunEmptiesTheLogAndFinishCanCopyIt) {
  { NewInstaller()->GetLog().WriteLine("first run"); }
  const std::string copies = machine.Folder("copies");
  {
    auto installer = NewInstaller();
    installer->GetLog().WriteLine("second run");
    installer->GetLog().Flush();
    Vantu::CFSPath destination;
    destination.SetLocal(copies.c_str());
    // Given a folder, Finish copies the log into it under the log's own name. A second Finish with
    // nothing to copy still returns Ok.
    EXPECT_EQ("Ok", Name(installer->GetLog().Finish(&destination)));
    EXPECT_EQ("Ok", Name(installer->GetLog().Finish(nullptr))) << "nothing to copy";
  }
  EXPECT_FALSE(Contains(Log(), "first run"));
  EXPECT_TRUE(Contains(Log(), "second run\r\n"));
  EXPECT_TRUE(machine.Exists(copies + "\\DAZizarud.log")) << "a directory receives the log under its own name";
}

TEST_F(LogStreamTest, ALogThatCannotOpenChangesNothingElse) {
  // Another copy of the program holds the log.
  Platform::ScopedHandle held =
      HoldFile(machine.temp + "\\DAZizarud.log", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  machine.AddMicrosoftVM("lib");
  {
    auto installer = NewInstaller();
    // The log is not open, yet the installer is still built and the install below still succeeds.
    EXPECT_EQ(Vantu::SS_NotOpen, installer->GetLog().GetState());
    EXPECT_TRUE(installer->InstallForMicrosoftVM());
    EXPECT_EQ("\tMicrosoft Java VM\n", std::string(installer->GetVmList().GetText()));
    // A line that cannot be written still returns the success it was given.
    EXPECT_FALSE(installer->GetLog().LogResult(false, "lost", false));
  }
  // Releasing the handle lets the file be read; nothing was ever written to it.
  held.Reset();
  EXPECT_EQ("", Log());
}

}  // namespace
}  // namespace Vantu::Testing
