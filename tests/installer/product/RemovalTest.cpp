// Removing what the product placed, now or at the next restart: what goes,
// what is scheduled and in which order, and what is never touched (a
// folder taken for a file, what lies behind a link).
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "installer/product/Removal.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using RemovalTest = MachineTest;

// Every row prepares the folder, removes its target while one file may be held open, then checks
// the outcome, what was handed to the restart list in order, and what still exists.
TEST_F(RemovalTest, WhatGoesNowWhatWaitsAndWhatStays) {
  const std::string root = machine.Folder("removal");
  const std::string file = root + "\\NovraApplet.jar";
  const std::string tree = root + "\\novra3";
  const std::string held = tree + "\\held.class";
  const std::string free = tree + "\\free.class";
  using Outcome = CRemoval::Outcome;
  const struct {
    const char* what;
    void (*prepare)(FakeMachine&, const std::string& root);
    bool tree;  // RemoveTree, else RemoveFile
    bool holdIt;
    Outcome outcome;
    std::vector<std::string> scheduled;
    // This is checked after the holder is released, so a path listed here was not deleted now but
    // only scheduled.
    std::vector<std::string> left;  // what is still there after
  } rows[] = {
      {"nothing there", [](FakeMachine&, const std::string&) {}, false, false, Outcome::kGone, {}, {}},
      {"a read-only file", [](FakeMachine&, const std::string& r) {
         // A read-only file is still gone now, with nothing scheduled.
         WriteFile(r + "\\NovraApplet.jar", "x");
         ::SetFileAttributesA((r + "\\NovraApplet.jar").c_str(), FILE_ATTRIBUTE_READONLY);
       }, false, false, Outcome::kGone, {}, {}},
      {"a folder where a file is expected",
       [](FakeMachine&, const std::string& r) { ::CreateDirectoryA((r + "\\NovraApplet.jar").c_str(), nullptr); }, false,
       false, Outcome::kLeft, {}, {file}},
      {"a file where a folder is expected", [](FakeMachine&, const std::string& r) { WriteFile(r + "\\novra3", "x"); },
       true, false, Outcome::kLeft, {}, {tree}},
      {"a file in use", [](FakeMachine&, const std::string& r) { WriteFile(r + "\\NovraApplet.jar", "x"); }, false, true,
       Outcome::kScheduled, {file}, {file}},
      {"a tree with a file in use: the file, then its folder", [](FakeMachine&, const std::string& r) {
         ::CreateDirectoryA((r + "\\novra3").c_str(), nullptr);
         WriteFile(r + "\\novra3\\held.class", "in use");
         // The held file is scheduled before its folder, and the folder is scheduled too, though
         // it still holds that file. free.class goes at once.
         WriteFile(r + "\\novra3\\free.class", "not in use");
       }, true, true, Outcome::kScheduled, {held, tree}, {held}},
      {"a tree with a file in use that no restart may take", [](FakeMachine& m, const std::string& r) {
         ::CreateDirectoryA((r + "\\novra3").c_str(), nullptr);
         WriteFile(r + "\\novra3\\held.class", "in use");
         WriteFile(r + "\\novra3\\free.class", "not in use");
         // The fake machine refuses to schedule this path. Nothing is then scheduled, not even the
         // folder, and the outcome is kLeft, yet free.class still goes now.
         m.refuseRestartDeleteOf = r + "\\novra3\\held.class";
       }, true, true, Outcome::kLeft, {}, {held}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The fake machine keeps these between rows, so each row starts from an empty record.
    machine.deletedAtRestart.clear();
    machine.refuseRestartDeleteOf.clear();
    row.prepare(machine, root);
    const std::string target = row.tree ? tree : file;
    const std::string heldPath = row.tree ? held : file;
    CRemoval removal(nullptr);
    {
      Platform::ScopedHandle holder;
      // The holder lives only in this block, so the file is released before the checks below run.
      if (row.holdIt) holder = HoldFile(heldPath);
      EXPECT_EQ(row.outcome, row.tree ? removal.RemoveTree(PathOf(target)) : removal.RemoveFile(PathOf(target)));
    }
    EXPECT_EQ(row.scheduled, machine.deletedAtRestart);
    // AnyScheduled is expected to be true exactly when this row scheduled something.
    EXPECT_EQ(!row.scheduled.empty(), removal.AnyScheduled());
    for (const std::string& path : row.scheduled) EXPECT_TRUE(removal.IsScheduled(PathOf(path))) << path;
    for (const std::string& path : row.left) EXPECT_TRUE(Exists(path)) << path;
    // Rows that never make free.class pass this check trivially.
    EXPECT_FALSE(Exists(free)) << "what can go goes now";
    // Clean up for the next row.
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(held.c_str());
    ::DeleteFileA(file.c_str());
    ::DeleteFileA(tree.c_str());
    ::RemoveDirectoryA(file.c_str());
    ::RemoveDirectoryA(tree.c_str());
  }
}

// The whole name is matched: the same name is scheduled, but a shorter prefix ("novr"), a longer
// name ("novra3") and the parent folder are not.
TEST_F(RemovalTest, AScheduledPathIsKnownByItsWholeName) {
  const std::string root = machine.Folder("removal");
  WriteFile(root + "\\novra", "in use");
  CRemoval removal(nullptr);
  {
    const auto holder = HoldFile(root + "\\novra");
    EXPECT_EQ(CRemoval::Outcome::kScheduled, removal.RemoveFile(PathOf(root + "\\novra")));
  }
  EXPECT_TRUE(removal.IsScheduled(PathOf(root + "\\novra")));
  EXPECT_FALSE(removal.IsScheduled(PathOf(root + "\\novr")));
  EXPECT_FALSE(removal.IsScheduled(PathOf(root + "\\novra3")));
  EXPECT_FALSE(removal.IsScheduled(PathOf(root)));
}

// The one link RemoveTree was given that cannot go (held open): what lies
// behind it is somebody else's, and nothing there is deleted or scheduled.
const char* gUnremovable = "";
// This stands in for RemoveDirectoryA. The path in gUnremovable fails as if held open; every other
// path goes through. gUnremovable points into link's buffer, so it is used only while link lives.
BOOL WINAPI RemoveDirectoryUnlessHeld(LPCSTR path) {
  if (std::string(path) == gUnremovable) {
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return ::RemoveDirectoryA(path);
}

TEST_F(RemovalTest, ALinkThatCannotGoIsNeverGoneThrough) {
  const std::string root = machine.Folder("removal");
  const std::string elsewhere = machine.Folder("someone else's");
  WriteFile(elsewhere + "\\theirs.class", "not ours");
  const std::string link = root + "\\novra3";
  ASSERT_TRUE(MakeFolderLink(link, elsewhere));
  gUnremovable = link.c_str();
  // The replacement holds only until held goes out of scope at the end of the test.
  ScopedCall held(Win32().RemoveDirectoryA, &RemoveDirectoryUnlessHeld);
  CRemoval removal(nullptr);
  // RemoveTree on a junction it cannot remove returns kLeft without going inside: the file behind
  // it stays, and nothing is scheduled.
  EXPECT_EQ(CRemoval::Outcome::kLeft, removal.RemoveTree(PathOf(link)));
  EXPECT_TRUE(Exists(elsewhere + "\\theirs.class"));
  EXPECT_TRUE(machine.deletedAtRestart.empty());
  RemoveFolderLink(link);
}

}  // namespace
}  // namespace Vantu::Testing
