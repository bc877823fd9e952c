// The folders on the way to a file used by its name in the person's
// delivery folder: held, none of them can be renamed, so the name keeps
// leading where it led when the file was checked.
#include <gtest/gtest.h>

#include <vector>

#include "installer/product/HeldWay.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using HeldWayTest = MachineTest;

struct Open {
  DWORD access;
  DWORD share;
};
std::vector<Open> gOpens;
HANDLE WINAPI RecordOpen(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile) {
  gOpens.push_back({access, share});
  return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

bool Renames(const std::string& folder) {
  if (!::MoveFileA(folder.c_str(), (folder + " aside").c_str())) return false;
  EXPECT_TRUE(::MoveFileA((folder + " aside").c_str(), folder.c_str()));
  return true;
}

TEST_F(HeldWayTest, NoFolderOfTheWayCanBeRenamedUntilLetGo) {
  const std::string top = machine.Folder("way");
  const std::string folders[] = {top + "\\a", top + "\\a\\b", top + "\\a\\b\\c"};
  for (const auto& folder : folders) ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string file = folders[2] + "\\unzip.exe";
  WriteFile(file, "delivered unzip.exe");
  int32_t expectedCount = 0;
  for (size_t i = 3; i < file.size(); ++i) expectedCount += file[i] == '\\' ? 1 : 0;

  CHeldWay way;
  gOpens.clear();
  {
    ScopedCall record(Win32().CreateFileW, &RecordOpen);
    ASSERT_TRUE(way.Hold(PathOf(file)));
  }
  EXPECT_EQ(expectedCount, way.GetHeldCount()) << "every folder below the drive's root";
  ASSERT_EQ(static_cast<size_t>(expectedCount), gOpens.size());
  for (const Open& open : gOpens) {
    // Listing takes part in the sharing check; deletion (and so renaming)
    // is not shared.
    EXPECT_EQ(static_cast<DWORD>(FILE_LIST_DIRECTORY), open.access);
    EXPECT_EQ(static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE), open.share);
  }
  for (const auto& folder : {top, folders[0], folders[1], folders[2]}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(Renames(folder));
  }
  WriteFile(folders[2] + "\\beside.txt", "files come and go inside");
  EXPECT_TRUE(::DeleteFileA((folders[2] + "\\beside.txt").c_str()));

  way.Release();
  EXPECT_EQ(0, way.GetHeldCount());
  EXPECT_TRUE(Renames(folders[0])) << "let go";
}

TEST_F(HeldWayTest, AWayThatCannotBeHeldHoldsNothing) {
  const std::string top = machine.Folder("way");
  const std::string held = top + "\\held for deletion";
  ASSERT_TRUE(::CreateDirectoryA(held.c_str(), nullptr));
  WriteFile(held + "\\unzip.exe", "delivered unzip.exe");
  CHeldWay way;
  {
    // Someone has the folder open for deletion (sharing everything).
    const Platform::ScopedHandle other(::CreateFileA(held.c_str(), DELETE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(other.IsValid());
    EXPECT_FALSE(way.Hold(PathOf(held + "\\unzip.exe")));
    EXPECT_EQ(0, way.GetHeldCount());
  }
  EXPECT_TRUE(Renames(top)) << "the folders above it were let go";

  EXPECT_FALSE(way.Hold(PathOf(top + "\\missing\\unzip.exe")));
  const DWORD error = ::GetLastError();
  EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
  EXPECT_EQ(0, way.GetHeldCount());

  // A second hold lets the first go.
  ASSERT_TRUE(way.Hold(PathOf(held + "\\unzip.exe")));
  ASSERT_TRUE(way.Hold(PathOf(machine.package + "\\unzip.exe")));
  EXPECT_TRUE(Renames(held));
}

}  // namespace
}  // namespace Vantu::Testing
