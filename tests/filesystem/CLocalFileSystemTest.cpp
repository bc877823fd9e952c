/*
 * Exercises gLocalFileSystem on the real disk inside a fresh scratch directory for each test.
 * Win32 calls are sent through the test seam where a test needs to count, record or fail them.
 * ScopedCall puts a local function into one entry of the Win32 call table for its scope, and the
 * recording and counting functions pass each call on after noting it. FailCall makes one call
 * return a chosen value with a chosen error and counts how often it ran. ForeignDefinition and
 * Foreign make paths that read like local ones but belong to another definition object, and
 * Recorder is the visitor the enumeration tests collect entries with.
 */
#include "library/filesystem/CLocalFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Paths.h"
#include "tests/support/Scratch.h"
#include "tests/support/Win32Fakes.h"
#include "tests/support/Win32Helpers.h"

using namespace Vantu;
using Vantu::Platform::ScopedCall;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;
using Vantu::Testing::Name;
using Vantu::Testing::P;
using Vantu::Testing::ScratchDir;

namespace {


// The same syntax as the local definition, but another definition object:
// paths bound to it do not belong to the local file system.
class ForeignDefinition final : public CFSPathDefinition {
 public:
  // Every syntax query forwards to the local definition, so only the identity of the definition
  // object tells a foreign path from a local one.
  int32_t GetRoot(const char* native, CString& root) const override { return gLocalPathDefinition.GetRoot(native, root); }
  RStatus ToNative(const CFSPath& path, CString& text) const override { return gLocalPathDefinition.ToNative(path, text); }
  RStatus FromNative(const char* native, CFSPath& path) const override { return gLocalPathDefinition.FromNative(native, path); }
  int32_t GetSeparator() const override { return '\\'; }
  int32_t GetExtensionSeparator() const override { return '.'; }
  int32_t GetMaxPathLength() const override { return 259; }
  int32_t GetMaxNameLength() const override { return 255; }
};
// One shared object; paths bound through Foreign point at it for as long as they live.
ForeignDefinition gForeign;

// Reset has to come first: SetText does nothing on an unbound path.
CFSPath Foreign(const std::string& native) {
  CFSPath path;
  path.Reset(&gForeign);
  path.SetText(native.c_str());
  return path;
}

// Records every directory that CreateDirectoryA is asked for, and passes the call on.
std::vector<std::string> gCreated;
BOOL WINAPI RecordingCreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES security) {
  gCreated.push_back(name);
  return ::CreateDirectoryA(name, security);
}

// Each test resets this before the counting scope; only calls that go through the seam are
// counted.
int gFindFirstCalls = 0;
HANDLE WINAPI CountingFindFirst(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  ++gFindFirstCalls;
  return ::FindFirstFileA(pattern, data);
}

// The order in which the system lists a directory, read with plain Win32.
std::vector<std::string> ListOrder(const std::string& directory) { return Vantu::Testing::List(directory); }

// fs refers to the single shared local file system rather than a copy, while dir gives each test a
// new empty folder.
class CLocalFileSystemTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  CLocalFileSystem& fs = gLocalFileSystem;
};

// GetKind reports the kind as a success status, S_FSIsFile or S_FSIsDirectory. The two checks
// report the other kind as E_FSNotFile or E_FSNotDirectory. A missing parent gives E_NotFound just
// as a missing leaf does.
TEST_F(CLocalFileSystemTest, KindChecks) {
  dir.WriteFile("file.txt", "x");
  dir.MakeDir("sub");
  const struct {
    std::string path;
    const char* kind;
    const char* isFile;
    const char* isDirectory;
  } rows[] = {
      {dir / "file.txt", "S_FSIsFile", "Ok", "E_FSNotDirectory"},
      {dir / "sub", "S_FSIsDirectory", "E_FSNotFile", "Ok"},
      {dir / "missing", "E_NotFound", "E_NotFound", "E_NotFound"},
      {dir / "missing\\deeper", "E_NotFound", "E_NotFound", "E_NotFound"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.path);
    EXPECT_EQ(row.kind, Name(fs.GetKind(P(row.path))));
    EXPECT_EQ(row.isFile, Name(fs.CheckIsFile(P(row.path))));
    EXPECT_EQ(row.isDirectory, Name(fs.CheckIsDirectory(P(row.path))));
  }
  // IsOwnPath accepts only paths bound to the local definition. GetNativeName gives null for a
  // foreign path and the stored native text for a local one.
  EXPECT_TRUE(fs.IsOwnPath(P(dir.Path())));
  EXPECT_FALSE(fs.IsOwnPath(CFSPath()));
  EXPECT_FALSE(fs.IsOwnPath(Foreign(dir.Path())));
  EXPECT_EQ(nullptr, fs.GetNativeName(Foreign(dir.Path())));
  EXPECT_STREQ(dir.Path().c_str(), fs.GetNativeName(P(dir.Path())));
}

// The three disk calls are set to fail, so a call count of zero at the end proves every method
// refuses both the foreign and the unbound path with E_BadArgument before it reaches the disk.
TEST_F(CLocalFileSystemTest, ForeignAndInvalidPathsNeverReachTheDisk) {
  dir.WriteFile("f", "x");
  FailCall<&Win32Calls::GetFileAttributesA> attributes(INVALID_FILE_ATTRIBUTES, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::DeleteFileA> deletes(FALSE, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::CreateDirectoryA> creates(FALSE, ERROR_ACCESS_DENIED);
  for (const CFSPath& bad : {Foreign(dir / "f"), CFSPath()}) {
    bool flag = false;
    uint32_t size = 0;
    CTimeStamp time(0);
    EXPECT_EQ("E_BadArgument", Name(fs.GetKind(bad)));
    EXPECT_EQ("E_BadArgument", Name(fs.DeleteFile(bad, true)));
    EXPECT_EQ("E_BadArgument", Name(fs.CreateDirectory(bad)));
    EXPECT_EQ("E_BadArgument", Name(fs.CreateDirectoryPath(bad)));
    EXPECT_EQ("E_BadArgument", Name(fs.GetAttribute(bad, CFileSystem::kReadOnly, flag)));
    EXPECT_EQ("E_BadArgument", Name(fs.GetSize(bad, size)));
    EXPECT_EQ("E_BadArgument", Name(fs.GetTime(bad, CFileSystem::kCreationTime, time)));
    EXPECT_EQ("E_BadArgument", Name(fs.CheckDirectoryEmpty(bad)));
    EXPECT_EQ("E_BadArgument", Name(fs.RenameFile(bad, "x")));
  }
  EXPECT_EQ(0, attributes.Calls() + deletes.Calls() + creates.Calls());
}

// The recorder shows each missing parent made once, from the top down, with the full native text.
// A second call on a path that already exists makes nothing.
TEST_F(CLocalFileSystemTest, CreateDirectoryPathMakesMissingParentsTopDown) {
  gCreated.clear();
  ScopedCall record(Win32().CreateDirectoryA, &RecordingCreateDirectory);
  EXPECT_EQ("Ok", Name(fs.CreateDirectoryPath(P(dir / "a\\b\\c"))));
  EXPECT_EQ((std::vector<std::string>{dir / "a", dir / "a\\b", dir / "a\\b\\c"}), gCreated);
  EXPECT_TRUE(dir.IsDir("a\\b\\c"));

  gCreated.clear();
  EXPECT_EQ("Ok", Name(fs.CreateDirectoryPath(P(dir / "a\\b"))));
  EXPECT_TRUE(gCreated.empty()) << "an existing directory is left alone";

  dir.WriteFile("file", "x");
  // A file in the leaf's place is E_AlreadyExists, for CreateDirectory and CreateDirectoryPath
  // alike. A file in the middle of the path ends in some failure.
  EXPECT_EQ("E_AlreadyExists", Name(fs.CreateDirectoryPath(P(dir / "file"))));
  EXPECT_EQ("E_AlreadyExists", Name(fs.CreateDirectory(P(dir / "a"))));
  EXPECT_TRUE(fs.CreateDirectoryPath(P(dir / "file\\below")).IsFailure()) << "a file is in the way";
}

TEST_F(CLocalFileSystemTest, CreateDirectoryPathEndsOnAMissingShare) {
  // The parent of a share root is the share root itself: the walk must stop.
  const RStatus status = fs.CreateDirectoryPath(P("\\\\nohost-vantu\\noshare\\dir\\sub"));
  EXPECT_TRUE(status.IsFailure()) << Name(status);
  // A bare share root that does not exist fails as well.
  EXPECT_TRUE(fs.CreateDirectoryPath(P("\\\\nohost-vantu\\noshare")).IsFailure());
}

// The path is well past the local limit of 259 characters, and it is refused before any directory
// is made, so not even the first "d" exists.
TEST_F(CLocalFileSystemTest, CreateDirectoryPathRefusesOverlongPaths) {
  std::string deep = dir.Path();
  while (deep.size() < 400) deep += "\\d";
  EXPECT_EQ("E_BadArgument", Name(fs.CreateDirectoryPath(P(deep))));
  EXPECT_FALSE(dir.Exists("d"));
}

// Without force a read-only file gives E_NoAccess and stays; with force it goes. A missing file is
// E_NotFound with either flag.
TEST_F(CLocalFileSystemTest, ReadOnlyFilesNeedForce) {
  dir.WriteFile("ro", "x");
  ASSERT_TRUE(::SetFileAttributesA((dir / "ro").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ("E_NoAccess", Name(fs.DeleteFile(P(dir / "ro"), false)));
  EXPECT_TRUE(dir.Exists("ro"));
  EXPECT_EQ("Ok", Name(fs.DeleteFile(P(dir / "ro"), true)));
  EXPECT_FALSE(dir.Exists("ro"));
  EXPECT_EQ("E_NotFound", Name(fs.DeleteFile(P(dir / "ro"), false)));
  EXPECT_EQ("E_NotFound", Name(fs.DeleteFile(P(dir / "ro"), true)));

  dir.MakeDir("full");
  dir.WriteFile("full\\x", "x");
  // A directory that still holds a file is E_DirNotEmpty when the flag is false.
  EXPECT_EQ("E_DirNotEmpty", Name(fs.DeleteDirectory(P(dir / "full"), false)));
}

// The tree mixes depths and holds a read-only file. With force all of it goes, and a second call
// finds nothing and reports E_NotFound.
TEST_F(CLocalFileSystemTest, DeleteDirectoryTreeRemovesEverything) {
  dir.MakeDir("tree");
  dir.MakeDir("tree\\a");
  dir.MakeDir("tree\\a\\b");
  dir.WriteFile("tree\\a\\b\\f", "x");
  dir.WriteFile("tree\\a\\g", "x");
  dir.WriteFile("tree\\h", "x");
  dir.WriteFile("tree\\a\\ro", "x");
  ::SetFileAttributesA((dir / "tree\\a\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ("Ok", Name(fs.DeleteDirectoryTree(P(dir / "tree"), true)));
  EXPECT_FALSE(dir.Exists("tree"));
  EXPECT_EQ("E_NotFound", Name(fs.DeleteDirectoryTree(P(dir / "tree"), true)));
}

// Without force the walk stops at the read-only file. The expectation follows the system's own
// listing order: every file listed before "c" is gone, and "c" and every file after it remain.
TEST_F(CLocalFileSystemTest, DeleteDirectoryTreeStopsAtTheFirstFailure) {
  dir.MakeDir("tree");
  for (const char* name : {"a", "b", "c", "d", "e"}) dir.WriteFile(std::string("tree\\") + name, "x");
  ::SetFileAttributesA((dir / "tree\\c").c_str(), FILE_ATTRIBUTE_READONLY);
  const std::vector<std::string> order = ListOrder(dir / "tree");

  EXPECT_EQ("E_NoAccess", Name(fs.DeleteDirectoryTree(P(dir / "tree"), false)));
  bool beforeReadOnly = true;
  for (const std::string& name : order) {
    if (name == "c") beforeReadOnly = false;
    EXPECT_EQ(!beforeReadOnly, dir.Exists("tree\\" + name)) << name;
  }
  EXPECT_TRUE(dir.Exists("tree\\c"));
}

TEST_F(CLocalFileSystemTest, EmptyDirectory) {
  dir.WriteFile("file", "x");
  // A file is refused and left in place.
  EXPECT_EQ("E_FSNotDirectory", Name(fs.EmptyDirectory(P(dir / "file"), true)));
  EXPECT_TRUE(dir.Exists("file"));

  dir.MakeDir("empty");
  gFindFirstCalls = 0;
  {
    ScopedCall count(Win32().FindFirstFileA, &CountingFindFirst);
    // The counts mean a new listing starts after each removed entry, the last one finding nothing
    // left; the directory itself stays and is then empty.
    EXPECT_EQ("Ok", Name(fs.EmptyDirectory(P(dir / "empty"), false)));
  }
  EXPECT_EQ(1, gFindFirstCalls) << "an empty directory takes one pass";

  dir.MakeDir("three");
  for (const char* name : {"x", "y", "z"}) dir.WriteFile(std::string("three\\") + name, "x");
  gFindFirstCalls = 0;
  {
    ScopedCall count(Win32().FindFirstFileA, &CountingFindFirst);
    EXPECT_EQ("Ok", Name(fs.EmptyDirectory(P(dir / "three"), false)));
  }
  EXPECT_EQ(4, gFindFirstCalls) << "n entries take n + 1 passes";
  EXPECT_TRUE(dir.IsDir("three"));
  EXPECT_EQ("Ok", Name(fs.CheckDirectoryEmpty(P(dir / "three"))));
}

// A directory as target takes the source's file name. An existing target file is kept unless the
// overwrite flag is set.
TEST_F(CLocalFileSystemTest, CopyOntoANameOrIntoADirectory) {
  dir.MakeDir("src");
  dir.MakeDir("dst");
  dir.WriteFile("src\\f.jar", "archive");
  EXPECT_EQ("Ok", Name(fs.Copy(P(dir / "src\\f.jar"), P(dir / "dst"), fs, false)));
  EXPECT_EQ("archive", dir.ReadFile("dst\\f.jar"));
  EXPECT_EQ("Ok", Name(fs.Copy(P(dir / "src\\f.jar"), P(dir / "dst\\g.jar"), fs, false)));
  EXPECT_EQ("archive", dir.ReadFile("dst\\g.jar"));

  dir.WriteFile("dst\\old.jar", "old");
  EXPECT_EQ("E_AlreadyExists", Name(fs.Copy(P(dir / "src\\f.jar"), P(dir / "dst\\old.jar"), fs, false)));
  EXPECT_EQ("old", dir.ReadFile("dst\\old.jar"));
  EXPECT_EQ("Ok", Name(fs.Copy(P(dir / "src\\f.jar"), P(dir / "dst\\old.jar"), fs, true)));
  EXPECT_EQ("archive", dir.ReadFile("dst\\old.jar"));

  EXPECT_EQ("E_NotFound", Name(fs.Copy(P(dir / "src\\missing"), P(dir / "dst"), fs, true)));
}

// A foreign target path is E_BadArgument. Another CLocalFileSystem object as the target system is
// E_CrossFileSystem, even though both reach the same disk. Nothing is written either way.
TEST_F(CLocalFileSystemTest, CopyAndMoveStayOnTheirOwnFileSystem) {
  dir.WriteFile("f", "x");
  CLocalFileSystem other;
  EXPECT_EQ("E_BadArgument", Name(fs.Copy(P(dir / "f"), Foreign(dir / "g"), fs, true)));
  EXPECT_EQ("E_BadArgument", Name(fs.Move(P(dir / "f"), Foreign(dir / "g"), fs)));
  // E_CrossFileSystem has no name of its own: compare the values.
  EXPECT_EQ(E_CrossFileSystem.GetValue(), fs.Copy(P(dir / "f"), P(dir / "g"), other, true).GetValue());
  EXPECT_EQ(E_CrossFileSystem.GetValue(), fs.Move(P(dir / "f"), P(dir / "g"), other).GetValue());
  EXPECT_FALSE(dir.Exists("g"));
}

// MoveFileTo compares the two names without regard to case, so a target that differs only in case
// still counts as the source itself. Move into a directory keeps the file's name.
TEST_F(CLocalFileSystemTest, MoveAndRename) {
  dir.WriteFile("File.txt", "x");
  EXPECT_EQ("E_BadArgument", Name(fs.MoveFileTo(P(dir / "File.txt"), P(dir / "file.txt"), fs)))
      << "never onto itself, not even to change the case";
  dir.MakeDir("into");
  EXPECT_EQ("Ok", Name(fs.Move(P(dir / "File.txt"), P(dir / "into"), fs)));
  EXPECT_TRUE(dir.Exists("into\\File.txt"));

  EXPECT_EQ("Ok", Name(fs.RenameFile(P(dir / "into\\File.txt"), "renamed.txt")));
  EXPECT_TRUE(dir.Exists("into\\renamed.txt"));
  // RenameFile acts only on files and reports a directory as not found. RenameDirectory reports a
  // file as E_FSNotDirectory.
  EXPECT_EQ("E_NotFound", Name(fs.RenameFile(P(dir / "into"), "x"))) << "a directory is no file";
  EXPECT_EQ("E_NotFound", Name(fs.RenameFile(P(dir / "missing"), "x")));
  EXPECT_EQ("E_FSNotDirectory", Name(fs.RenameDirectory(P(dir / "into\\renamed.txt"), "x")));
  EXPECT_EQ("Ok", Name(fs.RenameDirectory(P(dir / "into"), "moved")));
  EXPECT_TRUE(dir.Exists("moved\\renamed.txt"));
}

// Hidden entries count as content, and a missing directory is E_NotFound.
TEST_F(CLocalFileSystemTest, CheckDirectoryEmptySeesHiddenFiles) {
  dir.MakeDir("d");
  EXPECT_EQ("Ok", Name(fs.CheckDirectoryEmpty(P(dir / "d"))));
  dir.WriteFile("d\\hidden", "x");
  ::SetFileAttributesA((dir / "d\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ("E_DirNotEmpty", Name(fs.CheckDirectoryEmpty(P(dir / "d"))));
  EXPECT_EQ("E_NotFound", Name(fs.CheckDirectoryEmpty(P(dir / "missing"))));
}

// Setting one flag keeps the others, as the raw attributes show.
TEST_F(CLocalFileSystemTest, Attributes) {
  dir.WriteFile("f", "x");
  const CFSPath f = P(dir / "f");
  bool value = true;
  EXPECT_EQ("Ok", Name(fs.GetAttribute(f, CFileSystem::kReadOnly, value)));
  EXPECT_FALSE(value);
  EXPECT_EQ("Ok", Name(fs.SetAttribute(f, CFileSystem::kReadOnly, true)));
  EXPECT_EQ("Ok", Name(fs.SetAttribute(f, CFileSystem::kHidden, true)));
  const DWORD raw = ::GetFileAttributesA((dir / "f").c_str());
  EXPECT_TRUE(raw & FILE_ATTRIBUTE_READONLY) << "setting hidden keeps read-only";
  EXPECT_TRUE(raw & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ("Ok", Name(fs.GetAttribute(f, CFileSystem::kHidden, value)));
  EXPECT_TRUE(value);
  EXPECT_EQ("Ok", Name(fs.SetAttribute(f, CFileSystem::kReadOnly, false)));
  EXPECT_EQ(0u, ::GetFileAttributesA((dir / "f").c_str()) & FILE_ATTRIBUTE_READONLY);

  bool sentinel = true;
  // Selector 3 is not a known attribute; it is refused before the output is written and before
  // anything is changed.
  EXPECT_EQ("E_BadArgument", Name(fs.GetAttribute(f, 3, sentinel)));
  EXPECT_TRUE(sentinel) << "nothing delivered for an unknown selector";
  EXPECT_EQ("E_BadArgument", Name(fs.SetAttribute(f, 3, true)));
  EXPECT_EQ("E_NotFound", Name(fs.GetAttribute(P(dir / "missing"), CFileSystem::kHidden, sentinel)));
}

// GetSize gives the byte count. The times are only checked to fall within 120 seconds of the
// current clock.
TEST_F(CLocalFileSystemTest, SizeAndTimes) {
  dir.WriteFile("five", "12345");
  uint32_t size = 0;
  EXPECT_EQ("Ok", Name(fs.GetSize(P(dir / "five"), size)));
  EXPECT_EQ(5u, size);
  dir.MakeDir("d");
  EXPECT_EQ("Ok", Name(fs.GetSize(P(dir / "d"), size))) << "directories open too";

  const CTimeStamp before(CTimeStamp().GetSeconds() - 120);
  CTimeStamp written(0);
  CTimeStamp created(0);
  EXPECT_EQ("Ok", Name(fs.GetTime(P(dir / "five"), CFileSystem::kLastWriteTime, written)));
  EXPECT_EQ("Ok", Name(fs.GetTime(P(dir / "five"), CFileSystem::kCreationTime, created)));
  EXPECT_GT(written.GetSeconds(), before.GetSeconds());
  EXPECT_LT(written.GetSeconds(), CTimeStamp().GetSeconds() + 120);
  EXPECT_GT(created.GetSeconds(), before.GetSeconds());

  CTimeStamp sentinel(42);
  EXPECT_EQ("E_BadArgument", Name(fs.GetTime(P(dir / "five"), 2, sentinel)));
  EXPECT_EQ(42, sentinel.GetSeconds());
  // The open fails before selector 2 is checked, so the missing file's error is what comes back.
  EXPECT_EQ("E_NotFound", Name(fs.GetTime(P(dir / "missing"), 2, sentinel))) << "the open fails first";

  uint32_t untouched = 77;
  EXPECT_EQ("E_NotFound", Name(fs.GetSize(P(dir / "missing"), untouched)));
  // A failed call leaves the size output as it was.
  EXPECT_EQ(77u, untouched);
}

// GetSize opens the file, so a handle held with no sharing makes it fail with E_NoAccess until the
// handle is released.
TEST_F(CLocalFileSystemTest, SizeOfAFileHeldOpenWithoutSharingIsDenied) {
  dir.WriteFile("held", "x");
  Platform::ScopedHandle held(::CreateFileA((dir / "held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.IsValid());
  uint32_t size = 0;
  EXPECT_EQ("E_NoAccess", Name(fs.GetSize(P(dir / "held"), size)));
  held.Reset();
  EXPECT_EQ("Ok", Name(fs.GetSize(P(dir / "held"), size)));
}

// A name is the prefix followed by six upper-case hex digits from a counter that rises by one
// between calls and wraps at 24 bits; for example, tmp00000A is followed by tmp00000B.
TEST_F(CLocalFileSystemTest, MakeUniqueName) {
  CFSPath first;
  CFSPath second;
  EXPECT_EQ("Ok", Name(fs.MakeUniqueName(P(dir.Path()), "tmp", first)));
  EXPECT_EQ("Ok", Name(fs.MakeUniqueName(P(dir.Path()), "tmp", second)));
  CString name;
  ASSERT_EQ("Ok", Name(first.GetPartText(CFSPath::kFileName, name)));
  const std::string a = name.GetText();
  ASSERT_EQ("Ok", Name(second.GetPartText(CFSPath::kFileName, name)));
  const std::string b = name.GetText();
  ASSERT_EQ(9u, a.size()) << a;
  EXPECT_EQ("tmp", a.substr(0, 3));
  EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789ABCDEF", 3)) << a;
  EXPECT_EQ((std::stoul(a.substr(3), nullptr, 16) + 1) & 0xFFFFFF, std::stoul(b.substr(3), nullptr, 16));

  // A name that exists is skipped.
  CFSPath beside;
  // The next counter value is made to exist on disk, so MakeUniqueNameBeside, which works in the
  // folder holding "anything", has to pass over it and return a name not yet on disk.
  const unsigned next = (std::stoul(b.substr(3), nullptr, 16) + 1) & 0xFFFFFF;
  char taken[16];
  std::snprintf(taken, sizeof taken, "tmp%06X", next);
  dir.WriteFile(taken, "taken");
  EXPECT_EQ("Ok", Name(fs.MakeUniqueNameBeside(P(dir / "anything"), "tmp", beside)));
  ASSERT_EQ("Ok", Name(beside.GetPartText(CFSPath::kFileName, name)));
  EXPECT_NE(taken, std::string(name.GetText()));
  EXPECT_FALSE(dir.Exists(name.GetText()));

  CFSPath untouched = P("C:\\sentinel");
  // A prefix that is not one plain component is refused, and the result keeps its old path.
  EXPECT_EQ("E_BadArgument", Name(fs.MakeUniqueName(P(dir.Path()), "a\\b", untouched)));
  EXPECT_EQ("E_BadArgument", Name(fs.MakeUniqueName(P(dir.Path()), "D:", untouched)));
  EXPECT_STREQ("[]C:\\sentinel", untouched.GetText());
}

// After a success only the target is left. When the source is missing the target is restored from
// its backup. With no target there is nothing to back up, and the call gives a plain Failure.
TEST_F(CLocalFileSystemTest, ReplaceFileKeepsABackupUntilItSucceeded) {
  dir.WriteFile("new", "new text");
  dir.WriteFile("target", "old text");
  EXPECT_EQ("Ok", Name(fs.ReplaceFile(P(dir / "new"), P(dir / "target"))));
  EXPECT_EQ("new text", dir.ReadFile("target"));
  EXPECT_EQ((std::vector<std::string>{"target"}), ListOrder(dir.Path())) << "no backup left behind";

  // The source is missing: the target comes back.
  EXPECT_EQ("E_NotFound", Name(fs.ReplaceFile(P(dir / "missing"), P(dir / "target"))));
  EXPECT_EQ("new text", dir.ReadFile("target"));
  EXPECT_EQ((std::vector<std::string>{"target"}), ListOrder(dir.Path()));

  EXPECT_EQ("E_BadArgument", Name(fs.ReplaceFile(P(dir / "target"), Foreign(dir / "target"))));
  EXPECT_EQ("Failure", Name(fs.ReplaceFile(P(dir / "new"), P(dir / "absent")))) << "no target to back up";
}

// Visits entries and records them; can stop at a chosen name.
class Recorder final : public CFileSystem::CVisitor {
 public:
  explicit Recorder(std::string root, std::string stopAt = "") : root_(std::move(root)), stopAt_(std::move(stopAt)) {}
  // Strips the root and the separator after it, marks directories with '/', and returns false for
  // the stop name, which ends the listing that name came from.
  bool Visit(CFileSystem&, const CFSPath& entry, bool isDirectory) override {
    std::string name = entry.GetNative();
    name = name.substr(root_.size() + 1);
    seen.push_back(name + (isDirectory ? "/" : ""));
    return name != stopAt_;
  }
  std::vector<std::string> seen;

 private:
  std::string root_;
  std::string stopAt_;
};

// kFiles with kRecursive still walks into directories but reports only files. With 7 as the flags
// both kinds are reported and the walk recurses, as the four entries show. kDirectories alone
// stays at the top level.
TEST_F(CLocalFileSystemTest, EnumerateSelectsAndRecurses) {
  dir.MakeDir("d");
  dir.MakeDir("d\\inner");
  dir.WriteFile("d\\inner\\deep.txt", "x");
  dir.WriteFile("top.txt", "x");

  Recorder files(dir.Path());
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir.Path()), CFileSystem::kFiles | CFileSystem::kRecursive, files)));
  std::sort(files.seen.begin(), files.seen.end());
  EXPECT_EQ((std::vector<std::string>{"d\\inner\\deep.txt", "top.txt"}), files.seen)
      << "files only, but the walk still descends";

  Recorder all(dir.Path());
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir.Path()), 7, all)));
  ASSERT_EQ(4u, all.seen.size());
  // Pre-order: a directory comes before what it holds.
  const auto at = [&](const std::string& name) { return std::find(all.seen.begin(), all.seen.end(), name); };
  EXPECT_LT(at("d/"), at("d\\inner/"));
  EXPECT_LT(at("d\\inner/"), at("d\\inner\\deep.txt"));

  Recorder flat(dir.Path());
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir.Path()), CFileSystem::kDirectories, flat)));
  EXPECT_EQ((std::vector<std::string>{"d/"}), flat.seen);

  // A stop inside a subdirectory ends only that directory's listing.
  dir.WriteFile("d\\inner\\more.txt", "x");
  Recorder stop(dir.Path(), "d\\inner");
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir.Path()), 7, stop)));
  // The stop at "d\\inner" keeps its files out, while the top level goes on and still reports
  // top.txt.
  EXPECT_EQ(std::find(stop.seen.begin(), stop.seen.end(), "d\\inner\\deep.txt"), stop.seen.end());
  EXPECT_NE(std::find(stop.seen.begin(), stop.seen.end(), "top.txt"), stop.seen.end());

  Recorder none(dir.Path());
  EXPECT_EQ("E_NotFound", Name(fs.Enumerate(P(dir / "missing"), 7, none)));
  EXPECT_TRUE(none.seen.empty());
}

// A FindNextFileA failure with an access error ends the walk and comes back as E_NoAccess.
TEST_F(CLocalFileSystemTest, EnumerateReportsAFailingListing) {
  dir.WriteFile("a", "x");
  FailCall<&Win32Calls::FindNextFileA> broken(FALSE, ERROR_ACCESS_DENIED);
  Recorder seen(dir.Path());
  EXPECT_EQ("E_NoAccess", Name(fs.Enumerate(P(dir.Path()), 7, seen)));
}

// Directory links: the tree below is the program's, the folder a link points
// at is somebody else's and must come through whole.
class DirectoryLinks : public CLocalFileSystemTest {
 protected:
  // The link lies inside the scratch tree and points at a folder in the second scratch directory,
  // so any removal that followed the link would show in outside.
  void SetUp() override {
    outside.MakeDir("target");
    outside.MakeDir("target\\sub");
    outside.WriteFile("target\\keep.txt", "theirs");
    outside.WriteFile("target\\sub\\deep.txt", "theirs");
    dir.MakeDir("tree");
    dir.WriteFile("tree\\own.txt", "ours");
    ASSERT_TRUE(Vantu::Testing::MakeFolderLink(dir / "tree\\link", outside / "target"));
    // How Wine shows a Unix symbolic link to a folder, as Windows shows a junction.
    ASSERT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              ::GetFileAttributesA((dir / "tree\\link").c_str()));
  }
  // The link goes before its target does: a dangling link is no longer
  // shown as a link, and the tree around it could not be cleared.
  void TearDown() override { Vantu::Testing::RemoveFolderLink(dir / "tree\\link"); }
  void ExpectTargetWhole() {
    EXPECT_EQ("theirs", outside.ReadFile("target\\keep.txt"));
    EXPECT_EQ("theirs", outside.ReadFile("target\\sub\\deep.txt"));
  }
  // Windows removes a directory link with RemoveDirectory; Wine 8 refuses to
  // remove a Unix symbolic link (ERROR_DIR_NOT_EMPTY). Either way a success
  // means the link is gone.
  void ExpectLinkGoneOrReported(RStatus status, const std::string& link) {
    if (status.IsSuccess()) {
      EXPECT_FALSE(dir.Exists(link));
    } else {
      EXPECT_EQ("E_DirNotEmpty", Name(status));
      EXPECT_TRUE(dir.Exists(link));
    }
  }
  ScratchDir outside;
};

// The link is reported as a directory, but its target's files never appear. IsLink sees the link,
// and a missing entry fails without touching the flag.
TEST_F(DirectoryLinks, RecursiveEnumerationVisitsALinkButNeverEntersIt) {
  Recorder all(dir / "tree");
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir / "tree"), 7, all)));
  std::sort(all.seen.begin(), all.seen.end());
  EXPECT_EQ((std::vector<std::string>{"link/", "own.txt"}), all.seen);
  bool isLink = false;
  EXPECT_EQ("Ok", Name(fs.IsLink(P(dir / "tree\\link"), isLink)));
  EXPECT_TRUE(isLink);
  EXPECT_EQ("Ok", Name(fs.IsLink(P(dir / "tree\\own.txt"), isLink)));
  EXPECT_FALSE(isLink);
  isLink = true;
  EXPECT_EQ("E_NotFound", Name(fs.IsLink(P(dir / "tree\\missing"), isLink)));
  EXPECT_TRUE(isLink) << "untouched on failure";
}

// However the platform treats the link itself, the target's files must survive.
TEST_F(DirectoryLinks, TreeRemovalLeavesTheLinksTargetWhole) {
  const RStatus status = fs.DeleteDirectoryTree(P(dir / "tree"), true);
  ExpectTargetWhole();
  if (status.IsSuccess()) {
    EXPECT_FALSE(dir.Exists("tree"));
  } else {
    ExpectLinkGoneOrReported(status, "tree\\link");
  }
}

// EmptyDirectory refuses a link outright, and removing the link's tree unlinks it at most.
TEST_F(DirectoryLinks, RemovingALinkRemovesTheLinkOnly) {
  EXPECT_EQ("E_BadArgument", Name(fs.EmptyDirectory(P(dir / "tree\\link"), true)))
      << "what a link points at is never emptied";
  ExpectTargetWhole();
  ExpectLinkGoneOrReported(fs.DeleteDirectoryTree(P(dir / "tree\\link"), true), "tree\\link");
  ExpectTargetWhole();
  EXPECT_EQ("ours", dir.ReadFile("tree\\own.txt"));
}

// The same through the seam, with an ordinary folder that the system reports
// as a link: the removal must not look inside it.
std::string gLinkName;
std::vector<std::string> gRemovedDirectories;
// gLinkName starts with a separator, so only a whole last component of a path can match it.
bool IsFakeLink(const std::string& path) {
  return path.size() >= gLinkName.size() && path.compare(path.size() - gLinkName.size(), gLinkName.size(), gLinkName) == 0;
}
// The reparse flag is added only to paths that exist; a missing path keeps
// INVALID_FILE_ATTRIBUTES.
DWORD WINAPI LinkAttributes(LPCSTR path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && IsFakeLink(path) ? attributes | FILE_ATTRIBUTE_REPARSE_POINT
                                                                   : attributes;
}
// Listings hold bare names, so a separator is put in front before comparing with gLinkName.
void MarkLinkEntry(LPWIN32_FIND_DATAA data) {
  if (std::string("\\") + data->cFileName == gLinkName) data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
}
HANDLE WINAPI LinkFindFirst(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  const HANDLE search = ::FindFirstFileA(pattern, data);
  if (search != INVALID_HANDLE_VALUE) MarkLinkEntry(data);
  return search;
}
BOOL WINAPI LinkFindNext(HANDLE search, LPWIN32_FIND_DATAA data) {
  const BOOL found = ::FindNextFileA(search, data);
  if (found) MarkLinkEntry(data);
  return found;
}
BOOL WINAPI RecordingRemoveDirectory(LPCSTR path) {
  gRemovedDirectories.push_back(path);
  return ::RemoveDirectoryA(path);
}

// IsSameEntry compares the entries on disk, so spellings that differ only in case name the same
// entry. If either entry is missing, the call fails and leaves the flag alone.
TEST_F(CLocalFileSystemTest, SameEntryHoweverItIsSpelt) {
  dir.MakeDir("sub");
  dir.MakeDir("other");
  dir.WriteFile("sub\\f.txt", "x");
  const struct {
    std::string a;
    std::string b;
    const char* status;
    bool same;
  } rows[] = {
      {dir / "sub", dir / "sub", "Ok", true},
      {dir / "sub", dir / "SUB", "Ok", true},
      {dir / "sub\\f.txt", dir / "Sub\\F.TXT", "Ok", true},
      {dir / "sub", dir / "other", "Ok", false},
      {dir / "sub", dir / "sub\\f.txt", "Ok", false},
      {dir / "sub", dir / "missing", "E_NotFound", true},  // true: the sentinel, untouched
      {dir / "missing", dir / "sub", "E_NotFound", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a + " | " + row.b);
    bool same = true;
    EXPECT_EQ(row.status, Name(fs.IsSameEntry(P(row.a), P(row.b), same)));
    EXPECT_EQ(row.same, same);
  }
  bool same = true;
  EXPECT_EQ("E_BadArgument", Name(fs.IsSameEntry(Foreign(dir / "sub"), P(dir / "sub"), same)));
  FailCall<&Win32Calls::GetFileInformationByHandle> noIdentity(FALSE, ERROR_ACCESS_DENIED);
  // With the identity query failing, the error comes back as E_NoAccess.
  EXPECT_EQ("E_NoAccess", Name(fs.IsSameEntry(P(dir / "sub"), P(dir / "sub"), same)));
  EXPECT_TRUE(same) << "untouched on failure";
}

// The link resolves to the same entry as its target folder; the tree that holds the link does not.
TEST_F(DirectoryLinks, ALinkIsTheSameEntryAsItsTarget) {
  bool same = false;
  EXPECT_EQ("Ok", Name(fs.IsSameEntry(P(dir / "tree\\link"), P(outside / "target"), same)));
  EXPECT_TRUE(same);
  EXPECT_EQ("Ok", Name(fs.IsSameEntry(P(dir / "tree"), P(outside / "target"), same)));
  EXPECT_FALSE(same);
}

TEST_F(CLocalFileSystemTest, DeleteAtRestartAsksWindowsForIt) {
  // The restart's list, put back as it was when the test ends.
  const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  const char* value = "PendingFileRenameOperations";
  DWORD type = 0;
  std::string before;
  // DeleteAtRestart adds to the machine's real list, so the old value is read here and put back
  // below, or deleted if there was none.
  const bool had = Vantu::Testing::ReadRegistryValue(HKEY_LOCAL_MACHINE, key, value, type, before);
  dir.WriteFile("in use.txt", "x");
  EXPECT_EQ("Ok", Name(fs.DeleteAtRestart(P(dir / "in use.txt"))));
  std::string after;
  ASSERT_TRUE(Vantu::Testing::ReadRegistryValue(HKEY_LOCAL_MACHINE, key, value, type, after));
  EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);
  // "\??\<path>", then an empty target (read in the ANSI code page).
  const std::string expected = "\\??\\" + dir / "in use.txt" + std::string(2, '\0');
  // The entry ends in two NULs, one closing the path and one closing the empty target.
  EXPECT_NE(std::string::npos, after.find(expected));
  EXPECT_TRUE(dir.Exists("in use.txt")) << "it stays until the restart";
  if (had) {
    Vantu::Testing::SetRegistryValue(HKEY_LOCAL_MACHINE, key, value, type, before.data(),
                                     static_cast<DWORD>(before.size()));
  } else {
    ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), value);
  }

  EXPECT_EQ("E_BadArgument", Name(fs.DeleteAtRestart(Foreign(dir / "x"))));
  FailCall<&Win32Calls::MoveFileExW> denied(FALSE, ERROR_ACCESS_DENIED);
  // A MoveFileExW failure with an access error comes back as E_NoAccess.
  EXPECT_EQ("E_NoAccess", Name(fs.DeleteAtRestart(P(dir / "in use.txt"))));
}

// An ordinary folder is made to look like a link through its attributes and its listing entries.
// The tree removal must not enter it: RemoveDirectoryA is asked for the fake link alone, that
// removal fails, and the failure ends the removal before the tree itself is tried.
TEST_F(CLocalFileSystemTest, ALinkReportedByTheSystemIsRemovedAsALink) {
  dir.MakeDir("tree");
  dir.MakeDir("tree\\junction");
  dir.WriteFile("tree\\junction\\inside.txt", "theirs");
  gLinkName = "\\junction";
  gRemovedDirectories.clear();
  ScopedCall attributes(Win32().GetFileAttributesA, &LinkAttributes);
  ScopedCall first(Win32().FindFirstFileA, &LinkFindFirst);
  ScopedCall next(Win32().FindNextFileA, &LinkFindNext);
  ScopedCall remove(Win32().RemoveDirectoryA, &RecordingRemoveDirectory);

  Recorder all(dir / "tree");
  EXPECT_EQ("Ok", Name(fs.Enumerate(P(dir / "tree"), 7, all)));
  EXPECT_EQ((std::vector<std::string>{"junction/"}), all.seen);

  // The folder behind the fake link is not empty, so removing the "link"
  // fails; what matters is that nothing inside it was touched.
  EXPECT_EQ("E_DirNotEmpty", Name(fs.DeleteDirectoryTree(P(dir / "tree"), true)));
  EXPECT_EQ("theirs", dir.ReadFile("tree\\junction\\inside.txt"));
  EXPECT_EQ((std::vector<std::string>{dir / "tree\\junction"}), gRemovedDirectories)
      << "the link itself is the one directory removal asked for";
  EXPECT_EQ("E_BadArgument", Name(fs.EmptyDirectory(P(dir / "tree\\junction"), true)));
  EXPECT_EQ("theirs", dir.ReadFile("tree\\junction\\inside.txt"));
}

// For both renames the new name must be one plain component. A separator, a parent step, a drive
// prefix, a share, and empty or null text are all refused, and the listings afterwards show
// nothing moved.
TEST_F(CLocalFileSystemTest, RenamesRefuseNamesThatAreNotOneComponent) {
  dir.MakeDir("d");
  dir.WriteFile("d\\f.txt", "x");
  dir.MakeDir("sub");
  for (const char* newName : {"sub\\g.txt", "..\\g.txt", "C:g", "", "\\\\srv\\share"}) {
    SCOPED_TRACE(newName);
    EXPECT_EQ("E_BadArgument", Name(fs.RenameFile(P(dir / "d\\f.txt"), newName)));
    EXPECT_EQ("E_BadArgument", Name(fs.RenameDirectory(P(dir / "d"), newName)));
  }
  EXPECT_EQ("E_BadArgument", Name(fs.RenameFile(P(dir / "d\\f.txt"), nullptr)));
  EXPECT_EQ("E_BadArgument", Name(fs.RenameDirectory(P(dir / "d"), nullptr)));
  EXPECT_EQ("x", dir.ReadFile("d\\f.txt")) << "nothing was renamed";
  EXPECT_EQ((std::vector<std::string>{"d", "sub"}), [&] {
    auto names = ListOrder(dir.Path());
    std::sort(names.begin(), names.end());
    return names;
  }());
  EXPECT_EQ((std::vector<std::string>{"f.txt"}), ListOrder(dir / "d"));
}

// Only a missing name counts as free. The first GetFileAttributesA failure with another error ends
// the search with its status and leaves the result as it was. When every probe says not found, the
// first candidate is taken.
TEST_F(CLocalFileSystemTest, MakeUniqueNameTakesOnlyAMissingNameAsFree) {
  CFSPath result = P("C:\\sentinel");
  {
    FailCall<&Win32Calls::GetFileAttributesA> denied(INVALID_FILE_ATTRIBUTES, ERROR_ACCESS_DENIED);
    EXPECT_EQ("E_NoAccess", Name(fs.MakeUniqueName(P(dir.Path()), "tmp", result)));
    EXPECT_EQ(1, denied.Calls()) << "the first failure that is not 'missing' ends the search";
  }
  EXPECT_STREQ("[]C:\\sentinel", result.GetText());
  {
    FailCall<&Win32Calls::GetFileAttributesA> missing(INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ("Ok", Name(fs.MakeUniqueName(P(dir.Path()), "tmp", result)));
  }
  EXPECT_NE(std::string::npos, std::string(result.GetNative()).find("\\tmp"));
}

}  // namespace
