// Cancelling what the next restart would undo: on the fake machine, whose
// Session Manager key lies in its scratch registry, never the real one.
#include <gtest/gtest.h>

#include <string>

#include "installer/product/PendingRemovals.h"
#include "tests/installer/MachineFixture.h"

using namespace std::string_literals;

namespace Vantu::Testing {
namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kList = "PendingFileRenameOperations";
constexpr const char* kList2 = "PendingFileRenameOperations2";

std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
// Units shown as text in a failure: "\0" for each null.
std::string Shown(const std::u16string& units) {
  std::string text;
  for (char16_t unit : units) text += unit == 0 ? std::string("\\0") : std::string(1, static_cast<char>(unit));
  return text;
}
// A deletion and a move as MoveFileEx stores them.
std::u16string Deletion(const std::string& path) { return Units("\\??\\" + path) + u"\0\0"s; }
std::u16string Move(const std::string& from, const std::string& to) {
  return Units("\\??\\" + from) + u"\0"s + Units("!\\??\\" + to) + u"\0"s;
}

class PendingRemovalsTest : public MachineTest {
 protected:
  void SetList(const char* name, const std::u16string& units, DWORD type = REG_MULTI_SZ) {
    machine.SetMachineUnits(kSessionManager, name, type, units);
  }
  // The list's units as stored, shown, or "<missing>".
  std::string List(const char* name) const {
    DWORD type = REG_NONE;
    std::u16string units;
    if (!machine.GetMachineUnits(kSessionManager, name, type, units)) return "<missing>";
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
    return Shown(units);
  }
  PendingCheck Cancel(PendingTarget* targets, size_t count) {
    CLogStream log("DAZizarud.log");
    return CancelPendingOperations(targets, count, log);
  }
  const std::string classes = machine.Folder("windows\\JAVA\\lib");
  const std::string archive = machine.Folder("Java Runtime") + "\\NovraApplet.jar";
};

// Other programs' operations before, between and after ours stay byte for
// byte and in order; ours go, with or without the prefix, in any case, by
// a long or a short name, each source with its destination, in both lists.
TEST_F(PendingRemovalsTest, OnlyWhatNamesATargetIsCancelled) {
  const std::string classFile = classes + "\\novra3\\NovraApplet.class";
  MakeDirectories(classes + "\\novra3");
  WriteFile(classFile, "class");
  WriteFile(archive, "archive");
  wchar_t shortName[MAX_PATH];
  const std::wstring wideArchive(archive.begin(), archive.end());
  ASSERT_NE(0u, GetShortPathNameW(wideArchive.c_str(), shortName, MAX_PATH));
  const std::string shortArchive(shortName, shortName + wcslen(shortName));
  ASSERT_NE(archive, shortArchive) << "the runtime's folder has a short name of its own";

  const std::u16string before = Move("C:\\Other\\new.dll", "C:\\Other\\old.dll");
  const std::u16string between = Deletion("C:\\Temp\\novra3-not-ours.txt");
  const std::u16string after = Units("C:\\Other\\a") + u"\0"s + Units("C:\\Other\\b") + u"\0"s;
  std::string upper = classFile;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  SetList(kList, before + Deletion(upper) + between + Deletion(shortArchive) + Deletion(classes + "\\novra3") + after +
                     u"\0"s);
  SetList(kList2, Units(archive) + u"\0\0"s + after + u"\0"s);

  PendingTarget targets[] = {{PathOf(classes + "\\novra3"), true}, {PathOf(classes + "\\org"), false},
                             {PathOf(archive), false}};
  EXPECT_EQ(PendingCheck::kClear, Cancel(targets, 3));
  EXPECT_EQ(Shown(before + between + after + u"\0"s), List(kList));
  EXPECT_EQ(Shown(after + u"\0"s), List(kList2));
  EXPECT_TRUE(targets[0].cancelledItself) << "novra3's own removal was pending";
  EXPECT_FALSE(targets[1].cancelledItself);
  EXPECT_TRUE(targets[2].cancelledItself);
  const std::string log = machine.LogText();
  EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + upper + "\r\n")) << log;
  EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + shortArchive + "\r\n")) << log;
  EXPECT_TRUE(Contains(log, "cancelled at restart: the removal of " + archive + "\r\n")) << log;
  EXPECT_FALSE(Contains(log, "Other")) << log;
}

// A replacement that an install left waiting goes with its source; a list
// left with nothing is no value at all; a list with nothing of ours is not
// written.
TEST_F(PendingRemovalsTest, AListWithNothingLeftIsDeleted) {
  const std::string pendingCopy = archive + ".new";
  SetList(kList, Move(pendingCopy, archive) + u"\0"s);
  const std::u16string others = Deletion("C:\\Other\\x") + u"\0"s;
  SetList(kList2, others);
  PendingTarget targets[] = {{PathOf(pendingCopy)}};
  EXPECT_EQ(PendingCheck::kClear, Cancel(targets, 1)) << machine.LogText();
  EXPECT_EQ("<missing>", List(kList));
  EXPECT_EQ(Shown(others), List(kList2));
  EXPECT_TRUE(Contains(machine.LogText(), "cancelled at restart: " + pendingCopy + " onto " + archive + "\r\n"));
}

// A list that is not a well-formed one, or not a list at all, is left as it
// is and said to be unchecked; a write that fails leaves the list whole.
TEST_F(PendingRemovalsTest, WhatCannotBeReadOrWrittenStaysWhole) {
  const struct {
    const char* what;
    std::u16string units;
    DWORD type;
  } rows[] = {
      {"a source without its destination", Units("\\??\\" + archive) + u"\0"s, REG_MULTI_SZ},
      {"units after the list's end", Deletion(archive) + u"\0x\0\0"s, REG_MULTI_SZ},
      {"a string value", Units("\\??\\" + archive) + u"\0"s, REG_SZ},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    RenewMachine();
    SetList(kList, row.units, row.type);
    PendingTarget targets[] = {{PathOf(archive)}};
    EXPECT_EQ(PendingCheck::kUnchecked, Cancel(targets, 1));
    DWORD type = REG_NONE;
    std::u16string units;
    ASSERT_TRUE(machine.GetMachineUnits(kSessionManager, kList, type, units));
    EXPECT_EQ(row.type, type);
    EXPECT_EQ(Shown(row.units), Shown(units));
    EXPECT_TRUE(Contains(machine.LogText(), "Failure: a pending restart operation could not be checked "
                                            "(PendingFileRenameOperations cannot be read as a list)"));
  }

  RenewMachine();
  const std::u16string list = Deletion("C:\\Other\\x") + Deletion(archive) + u"\0"s;
  SetList(kList, list);
  PendingTarget targets[] = {{PathOf(archive)}};
  {
    FailCall<&Win32Calls::RegSetValueExW> refused(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
    EXPECT_EQ(PendingCheck::kNotCancelled, Cancel(targets, 1));
  }
  EXPECT_EQ(Shown(list), List(kList));
  const std::string log = machine.LogText();
  EXPECT_TRUE(Contains(log, "Failure: couldn't cancel the pending restart operations in PendingFileRenameOperations"));
  EXPECT_FALSE(Contains(log, "cancelled at restart")) << "nothing was cancelled";
}

}  // namespace
}  // namespace Vantu::Testing
