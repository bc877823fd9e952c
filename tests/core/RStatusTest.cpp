/*
 * Checks RStatus codes: each named constant's 32-bit value, its name from the registered tables,
 * and the rule that a set top bit means failure. A value is built from a success flag, a facility
 * and a code: the facility plus 4 fills nine bits from bit 7, and the code fills the low seven
 * bits. Names are looked up by facility in a linked list of tables, and codes that no table lists
 * read as "(unknown error)". FromOSError maps Win32 error numbers onto these codes.
 */
#include "library/core/RStatus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Vantu;

namespace {

TEST(RStatusTest, EveryNamedCodeHasItsNameAndValue) {
  const struct {
    RStatus code;
    uint32_t value;
    const char* name;
  } rows[] = {
      {Ok, 0x00000200, "Ok"},
      {S_End, 0x00000201, "S_End"},
      {Failure, 0x80000200, "Failure"},
      {E_AlreadyExists, 0x80000201, "E_AlreadyExists"},
      {E_NotFound, 0x80000202, "E_NotFound"},
      {E_NoAccess, 0x80000203, "E_NoAccess"},
      {E_BadArgument, 0x80000204, "E_BadArgument"},
      {E_BadName, 0x80000205, "E_BadName"},
      {E_AlreadyOpen, 0x80000206, "E_AlreadyOpen"},
      {E_NotOpen, 0x80000207, "E_NotOpen"},
      {E_BadSyntax, 0x80000208, "E_BadSyntax"},
      {E_Read, 0x80000209, "E_Read"},
      {E_Write, 0x8000020A, "E_Write"},
      {E_Alloc, 0x8000020B, "E_Alloc"},
      {E_Version, 0x8000020C, "E_Version"},
      {E_BadData, 0x8000020D, "E_BadData"},
      {E_UnexpectedEOF, 0x8000020F, "E_UnexpectedEOF"},
      {E_Timeout, 0x80000210, "E_Timeout"},
      {E_BadLogonName, 0x80000211, "E_BadLogonName"},
      {E_BadLogonPassword, 0x80000212, "E_BadLogonPassword"},
      {E_UserCancel, 0x80000213, "E_UserCancel"},
      {E_Memory, 0x80000214, "E_Memory"},
      {S_FSIsDirectory, 0x00000401, "S_FSIsDirectory"},
      {S_FSIsFile, 0x00000402, "S_FSIsFile"},
      {E_DirNotEmpty, 0x80000401, "E_DirNotEmpty"},
      {E_DiskFull, 0x80000402, "E_DiskFull"},
      {E_FSNotDirectory, 0x80000403, "E_FSNotDirectory"},
      {E_FSNotFile, 0x80000404, "E_FSNotFile"},
      {E_BadUserId, 0x80000405, "E_BadUserId"},
      {E_BadPassword, 0x80000406, "E_BadPassword"},
      {E_BadHostName, 0x80000407, "E_BadHostName"},
      {E_NotConnected, 0x80000408, "E_NotConnected"},
      {S_RegIsDirectory, 0x00000501, "S_RegIsDirectory"},
      {S_RegIsValue, 0x00000502, "S_RegIsValue"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.value);
    EXPECT_EQ(row.value, row.code.GetValue());
    EXPECT_STREQ(row.name, RStatus::GetName(row.code));
    // A code fails exactly when its top bit is set, and IsSuccess is always its opposite.
    EXPECT_EQ(static_cast<int32_t>(row.value) < 0, row.code.IsFailure());
    EXPECT_NE(row.code.IsFailure(), row.code.IsSuccess());
  }
}

TEST(RStatusTest, CodesNoTableListsAreUnknown) {
  // Each value misses in its own way: a gap in a table, a facility with no table, a success or
  // failure flag that does not match the entry, or a code past a table's end.
  const uint32_t unknown[] = {
      0x8000020E,  // E_CrossFileSystem has a value but no name
      0x00000300,  // facility 2 has no table
      0x00000000,  // facility -4
      0x00000202,  // a success with the code number of E_NotFound
      0x80000215,  // past the end of the general table
      0x80000409,  // past the end of the file-system table
      0x80000501,  // a failure with a registry success's number
      0xFFFFFFFF,
  };
  for (uint32_t value : unknown) {
    EXPECT_STREQ("(unknown error)", RStatus::GetName(RStatus(value))) << std::hex << value;
  }
  EXPECT_EQ(0x8000020Eu, E_CrossFileSystem.GetValue());
  EXPECT_TRUE(E_CrossFileSystem.IsFailure());
}

TEST(RStatusTest, ThreeNameTablesAreRegistered) {
  std::set<std::string> names;
  int32_t entries = 0;
  // The tables are linked through next, starting from First(); only the set of names and the sum
  // of counts are checked, not their order.
  for (const CStatusNameTable* t = CStatusNameTable::First(); t != nullptr; t = t->next) {
    names.insert(t->name);
    entries += t->count;
  }
  EXPECT_EQ((std::set<std::string>{"FileSystem", "Gen", "Reg"}), names);
  // 22 general entries (Ok, S_End, Failure and nineteen named errors, without E_CrossFileSystem),
  // 10 file-system entries and 2 registry entries.
  EXPECT_EQ(22 + 10 + 2, entries);
}

TEST(RStatusTest, BuildsFromParts) {
  // Facility 4 plus 4 is 8, which shifted left by 7 is 0x400; code 1 then gives 0x401.
  EXPECT_EQ(0x00000401u, RStatus(true, 4, 1).GetValue());
  EXPECT_EQ(0x80000214u, RStatus(false, 0, 20).GetValue());
  EXPECT_EQ(E_NotFound, RStatus(false, 0, 2));
  EXPECT_EQ(S_RegIsValue, RStatus(true, 6, 2));
  // Out-of-range parts stay inside their fields: bits 16-30 stay clear.
  EXPECT_EQ(0x80000000u | (((INT32_MAX + 4u) & 0x1FFu) << 7) | 0x7Fu, RStatus(false, INT32_MAX, -1).GetValue());
  // Facility -1 plus 4 is 3, giving 0x180; code 128 masks to 0.
  EXPECT_EQ(0x00000180u, RStatus(true, -1, 128).GetValue());
  EXPECT_EQ(6, S_RegIsValue.GetFacility());
  // A facility field of zero reads back as -4.
  EXPECT_EQ(-4, RStatus(0u).GetFacility());
}

TEST(RStatusTest, TranslatesWin32Errors) {
  const struct {
    uint32_t error;
    RStatus expected;
  } rows[] = {
      {0, Ok},           {2, E_NotFound},         {3, E_NotFound},       {53, E_NotFound},
      {20, E_NotFound},  {126, E_NotFound},       {64, E_NotFound},      {80, E_AlreadyExists},
      {183, E_AlreadyExists}, {160, E_BadArgument}, {111, E_BadArgument}, {87, E_BadArgument},
      {6, E_BadArgument}, {123, E_BadArgument},   {67, E_BadArgument},   {5, E_NoAccess},
      {32, E_NoAccess},  {65, E_NoAccess},        {86, E_BadName},       {110, E_NotOpen},
      {145, E_DirNotEmpty}, {16, Failure},        {1234, Failure},       {1, Failure},
      {0xFFFFFFFF, Failure},
  };
  // Errors that are not listed, 0xFFFFFFFF among them, map to Failure; 0 maps to Ok.
  for (const auto& row : rows) {
    EXPECT_EQ(row.expected, RStatus::FromOSError(row.error))
        << row.error << " gave " << RStatus::GetName(RStatus::FromOSError(row.error));
  }
}

}  // namespace
