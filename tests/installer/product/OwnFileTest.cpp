// Files an elevated run writes where the person can write: never through a
// link. What was at the name is whatever it was; what a link pointed at
// stays byte for byte.
#include <gtest/gtest.h>

#include "installer/product/OwnFile.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using OwnFileTest = MachineTest;

void Write(const Platform::ScopedHandle& file, const std::string& text) {
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

TEST_F(OwnFileTest, APlainFileIsOpenedAsItIs) {
  const std::string log = machine.Folder("temp-own") + "\\DAZizarud.log";
  {
    auto file = OpenOwnFile(PathOf(log), OwnFileMode::kEmptied);
    ASSERT_TRUE(file.IsValid()) << "a new file";
    Write(file, "first run");
  }
  {
    auto file = OpenOwnFile(PathOf(log), OwnFileMode::kEmptied);
    ASSERT_TRUE(file.IsValid());
    Write(file, "second");
  }
  EXPECT_EQ("second", ReadFile(log)) << "emptied";
  {
    auto file = OpenOwnFile(PathOf(log), OwnFileMode::kAppended);
    ASSERT_TRUE(file.IsValid());
    ::SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    Write(file, " and more");
  }
  EXPECT_EQ("second and more", ReadFile(log));
}

TEST_F(OwnFileTest, ALinkIsNeverWrittenThrough) {
  const std::string folder = machine.Folder("temp-links");
  const std::string target = machine.Folder("system-files") + "\\win.ini";
  const std::string name = folder + "\\DAZizarud.log";

  // A second name of the file: that name goes, the file keeps its other one,
  // and the log is a file of its own.
  WriteFile(target, "[fonts]\r\n");
  ASSERT_TRUE(::CreateHardLinkA(name.c_str(), target.c_str(), nullptr));
  {
    auto file = OpenOwnFile(PathOf(name), OwnFileMode::kEmptied);
    ASSERT_TRUE(file.IsValid()) << "a file of its own takes the name";
    Write(file, "the log");
  }
  EXPECT_EQ("[fonts]\r\n", ReadFile(target)) << "what the link led to stays as it was";
  EXPECT_EQ("the log", ReadFile(name));

  // A symbolic link, which Wine shows as the file it leads to: neither
  // written nor removed (removing it by its name would act on the file).
  ::DeleteFileA(name.c_str());
  ASSERT_TRUE(MakeFileLink(name, target));
  EXPECT_FALSE(OpenOwnFile(PathOf(name), OwnFileMode::kEmptied).IsValid());
  EXPECT_EQ("[fonts]\r\n", ReadFile(target)) << "what the link leads to stays as it was";
  EXPECT_TRUE(RemoveFileLink(name));
}

TEST_F(OwnFileTest, WhatCannotBeMadeOwnIsNotWritten) {
  // A junction on the way: the folder itself leads elsewhere.
  const std::string elsewhere = machine.Folder("elsewhere");
  const std::string linked = machine.Folder("links") + "\\temp";
  ASSERT_TRUE(MakeFolderLink(linked, elsewhere));
  EXPECT_FALSE(OpenOwnFile(PathOf(linked + "\\DAZizarud.log"), OwnFileMode::kEmptied).IsValid());
  EXPECT_TRUE(List(elsewhere).empty()) << "nothing is made through the junction";
  RemoveFolderLink(linked);

  // Held by another run: left alone.
  const std::string held = machine.Folder("held") + "\\DAZizarud.log";
  WriteFile(held, "another run's");
  {
    const auto holder = HoldFile(held, GENERIC_WRITE, FILE_SHARE_READ);
    EXPECT_FALSE(OpenOwnFile(PathOf(held), OwnFileMode::kEmptied).IsValid());
  }
  EXPECT_EQ("another run's", ReadFile(held));
}

}  // namespace
}  // namespace Vantu::Testing
