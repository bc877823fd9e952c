// The files delivered with the program: used only when held, sharing
// reading only, with the digest the program was built with.
// On the fake machine of MachineFixture.h (its delivered files have the
// digests the tests are built with: FakeDigests.cpp).
#include <gtest/gtest.h>

#include "installer/product/Companions.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using CompanionsTest = MachineTest;

DWORD gAccess = 0;
DWORD gShare = 0;
HANDLE WINAPI RecordOpen(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile) {
  gAccess = access;
  gShare = share;
  return ::CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

TEST_F(CompanionsTest, HeldOnlyWithTheDeliveredDigest) {
  const std::string tool = machine.package + "\\unzip.exe";
  {
    ScopedCall record(Win32().CreateFileW, &RecordOpen);
    CCompanion companion;
    EXPECT_EQ(CCompanion::State::kHeld, companion.Check(PathOf(tool), DeliveredDigests().tool));
    EXPECT_EQ(static_cast<DWORD>(GENERIC_READ), gAccess);
    EXPECT_EQ(static_cast<DWORD>(FILE_SHARE_READ), gShare) << "reading shared, nothing else";
    // Held: no one writes, renames or deletes it meanwhile.
    EXPECT_FALSE(::MoveFileA(tool.c_str(), (tool + ".aside").c_str()));
    EXPECT_FALSE(::DeleteFileA(tool.c_str()));
    const Platform::ScopedHandle writer(
        ::CreateFileA(tool.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.IsValid());
    // Nor does its name lead anywhere else: its folder stays where it is.
    EXPECT_FALSE(::MoveFileA(machine.package.c_str(), (machine.package + " aside").c_str()));
    // Checked once: the answer stands.
    EXPECT_EQ(CCompanion::State::kHeld, companion.Check(PathOf(tool), DeliveredDigests().archive));
    companion.Release();
    EXPECT_TRUE(::DeleteFileA(tool.c_str())) << "let go";
  }

  const struct {
    const char* what;
    std::string content;  // empty: no file
    CCompanion::State state;
  } rows[] = {
      {"another tool", "a tool of someone else's", CCompanion::State::kNotOurs},
      {"the delivered bytes and one more", "delivered unzip.exe ", CCompanion::State::kNotOurs},
      {"no file", "", CCompanion::State::kMissing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ::DeleteFileA(tool.c_str());
    if (!row.content.empty()) WriteFile(tool, row.content);
    CCompanion companion;
    EXPECT_EQ(row.state, companion.Check(PathOf(tool), DeliveredDigests().tool));
    if (!row.content.empty()) {
      EXPECT_TRUE(::DeleteFileA(tool.c_str())) << "what is refused is not held";
    }
    ASSERT_TRUE(::MoveFileA(machine.package.c_str(), (machine.package + " aside").c_str())) << "nor is its way";
    ASSERT_TRUE(::MoveFileA((machine.package + " aside").c_str(), machine.package.c_str()));
  }

  // Held by someone who lets no one read it: it cannot be held.
  WriteFile(tool, "delivered unzip.exe");
  const auto holder = HoldFile(tool, GENERIC_READ, 0);
  CCompanion companion;
  EXPECT_EQ(CCompanion::State::kCannotHold, companion.Check(PathOf(tool), DeliveredDigests().tool));
}

}  // namespace
}  // namespace Vantu::Testing
