#include "library/core/CRegistryKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "tests/support/Scratch.h"
#include "tests/support/Win32Fakes.h"

using Vantu::CRegistryKey;
using Vantu::CRegistryKeyIterator;
using Vantu::CString;
using Vantu::Platform::ScopedCall;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;
using Vantu::Testing::ScratchKey;

namespace {

// Records the subkey text of every RegOpenKeyExA and passes the call on.
std::string gLastOpened;
int gOpens = 0;
LONG WINAPI RecordingOpen(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  ++gOpens;
  gLastOpened = subkey != nullptr ? subkey : "(null)";
  return ::RegOpenKeyExA(key, subkey, options, access, result);
}

class CRegistryKeyTest : public ::testing::Test {
 protected:
  ScratchKey scratch;
};

TEST_F(CRegistryKeyTest, BareRootNeedsNoWin32Call) {
  FailCall<&Win32Calls::RegOpenKeyExA> open(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::RegCreateKeyExA> create(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::RegCloseKey> close(ERROR_SUCCESS, 0);
  CRegistryKey key;
  EXPECT_TRUE(key.Open("HKEY_LOCAL_MACHINE", CRegistryKey::ReadOnly));
  EXPECT_EQ(HKEY_LOCAL_MACHINE, key.GetHandle());
  key.Close();
  EXPECT_EQ(HKEY_LOCAL_MACHINE, key.GetHandle()) << "a predefined root is never closed";
  EXPECT_EQ(0, open.Calls() + create.Calls() + close.Calls());
  EXPECT_TRUE(CRegistryKey::IsPredefinedRoot(HKEY_DYN_DATA));
  EXPECT_FALSE(CRegistryKey::IsPredefinedRoot(nullptr));
}

TEST_F(CRegistryKeyTest, UnknownRootsFailWithoutWin32Call) {
  FailCall<&Win32Calls::RegOpenKeyExA> open(ERROR_SUCCESS, 0);
  const char* paths[] = {"HKEY_NOWHERE\\Software", "hkey_local_machine\\Software", "HKEY_LOCAL\\Software",
                         "HKEY_LOCAL_MACHINEX", "", "\\Software"};
  for (const char* path : paths) {
    CRegistryKey key;
    EXPECT_FALSE(key.Open(path, CRegistryKey::ReadOnly)) << path;
    EXPECT_EQ(nullptr, key.GetHandle()) << path;
  }
  EXPECT_EQ(0, open.Calls());
}

TEST_F(CRegistryKeyTest, RestOfThePathGoesToWin32Unchanged) {
  ScopedCall record(Win32().RegOpenKeyExA, &RecordingOpen);
  CRegistryKey key;
  EXPECT_TRUE(key.Open("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
                       CRegistryKey::ReadOnly));
  EXPECT_EQ("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", gLastOpened);
}

TEST_F(CRegistryKeyTest, CreateWritableMakesMissingLevels) {
  CRegistryKey key;
  const std::string path = scratch.Path() + "\\one\\two";
  EXPECT_FALSE(key.Open(path.c_str(), CRegistryKey::ReadOnly));
  EXPECT_FALSE(key.Open(path.c_str(), CRegistryKey::OpenWritable));
  EXPECT_FALSE(scratch.Exists("one"));
  EXPECT_TRUE(key.Open(path.c_str(), CRegistryKey::CreateWritable));
  EXPECT_EQ(CRegistryKey::CreateWritable, key.GetMode());
  EXPECT_TRUE(scratch.Exists("one\\two"));

  CRegistryKey child;
  EXPECT_FALSE(key.OpenSubkey("x", child, 3));
  EXPECT_EQ(nullptr, child.GetHandle());
}

TEST_F(CRegistryKeyTest, DeniedOpenLeavesTheKeyAsItWas) {
  CRegistryKey key;
  ASSERT_TRUE(key.Open(scratch.Path().c_str(), CRegistryKey::ReadOnly));
  const CRegistryKey::Handle before = key.GetHandle();
  FailCall<&Win32Calls::RegOpenKeyExA> denied(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::RegCreateKeyExA> deniedCreate(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(key.Open(scratch.Path().c_str(), CRegistryKey::OpenWritable));
  EXPECT_FALSE(key.Open((scratch.Path() + "\\new").c_str(), CRegistryKey::CreateWritable));
  EXPECT_EQ(before, key.GetHandle());
  EXPECT_EQ(CRegistryKey::ReadOnly, key.GetMode());
  EXPECT_FALSE(scratch.Exists("new"));
}

// The registry returns its errors instead of setting them; a failed open
// leaves its error where Win32 keeps errors, to tell missing from denied.
TEST_F(CRegistryKeyTest, AFailedOpenLeavesItsErrorAsTheLastError) {
  CRegistryKey key;
  ::SetLastError(0xDEADBEEF);
  EXPECT_FALSE(key.Open((scratch.Path() + "\\missing\\deeper").c_str(), CRegistryKey::ReadOnly));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError());
  FailCall<&Win32Calls::RegOpenKeyExA> denied(LONG{ERROR_ACCESS_DENIED}, 0xDEADBEEF);
  EXPECT_FALSE(key.Open(scratch.Path().c_str(), CRegistryKey::ReadOnly));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ::GetLastError());
}

TEST_F(CRegistryKeyTest, StringValues) {
  const char expand[] = "%SystemRoot%\\x";
  const DWORD number = 7;
  scratch.SetRaw("", "expand", REG_EXPAND_SZ, expand, sizeof expand);
  scratch.SetRaw("", "number", REG_DWORD, &number, sizeof number);
  scratch.SetRaw("", "unterminated", REG_SZ, "abc", 3);
  scratch.SetRaw("", "", REG_SZ, "default", 8);

  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  ASSERT_NE(nullptr, key.GetHandle());
  EXPECT_TRUE(key.SetString("plain", "abc"));
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(scratch.ReadRaw("", "plain", type, bytes));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(std::string("abc\0", 4), bytes) << "the terminator is stored";

  CString value;
  EXPECT_TRUE(key.QueryString("plain", value));
  EXPECT_STREQ("abc", value.GetText());
  EXPECT_TRUE(key.QueryString("expand", value));
  EXPECT_STREQ("%SystemRoot%\\x", value.GetText()) << "REG_EXPAND_SZ comes back unexpanded";
  EXPECT_TRUE(key.QueryString(nullptr, value));
  EXPECT_STREQ("default", value.GetText());
  EXPECT_TRUE(key.QueryString("", value));
  EXPECT_STREQ("default", value.GetText());

  // A value stored without its terminator comes back terminated, even over
  // a longer text left in the buffer.
  CString reused("XXXXXXXXXXXXXXXX");
  EXPECT_TRUE(key.QueryString("unterminated", reused));
  EXPECT_STREQ("abc", reused.GetText());
  EXPECT_EQ(3, reused.GetLength());

  CString number_("sentinel");
  EXPECT_FALSE(key.QueryString("number", number_));
  EXPECT_STREQ("", number_.GetText());
  CString missing("sentinel");
  EXPECT_FALSE(key.QueryString("missing", missing));
  EXPECT_STREQ("", missing.GetText());
}

// A REG_SZ value whose three bytes come without a terminator, as a program
// may store it; Wine adds one itself where there is room, so the test makes
// the call return exactly these bytes.
LONG WINAPI UnterminatedValue(HKEY, LPCSTR, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type != nullptr) *type = REG_SZ;
  if (data == nullptr) {
    *size = 3;
    return ERROR_SUCCESS;
  }
  if (*size < 3) {
    *size = 3;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, "abc", 3);
  *size = 3;
  return ERROR_SUCCESS;
}

TEST_F(CRegistryKeyTest, AValueWithoutItsTerminatorComesBackTerminated) {
  const char longer[] = "a longer value, for a roomy buffer";
  scratch.SetRaw("", "roomy", REG_SZ, longer, sizeof longer);
  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::ReadOnly);
  ScopedCall raw(Win32().RegQueryValueExA, &UnterminatedValue);
  CString reused("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");  // older text in the buffer
  EXPECT_TRUE(key.QueryString("any", reused));
  EXPECT_STREQ("abc", reused.GetText());
  EXPECT_EQ(3, reused.GetLength());
}

TEST_F(CRegistryKeyTest, ValueThatGrewAfterTheFiguresWereLoadedIsReadWhole) {
  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  ASSERT_TRUE(key.SetString("v", "short"));
  ASSERT_TRUE(key.LoadInfo());
  ASSERT_LT(key.GetMaxValueDataLength(), 100u) << "the cached size must be too small for the longer value";
  const std::string longer(500, 'L');
  ASSERT_TRUE(key.SetString("v", longer.c_str()));
  CString value;
  EXPECT_TRUE(key.QueryString("v", value));
  EXPECT_EQ(longer, value.GetText());
}

TEST_F(CRegistryKeyTest, BoundedStringTakesOnlyItsTypeAndSize) {
  using Read = CRegistryKey::ValueRead;
  const std::string large(100 * 1024, 'x');
  const std::string bound(15, 'b');  // with its terminator: 16 bytes, the bound
  const char expand[] = "%SystemRoot%";
  const char inner[] = "ab\0cd";
  const DWORD number = 7;
  scratch.SetRaw("", "plain", REG_SZ, "novra|", 7);
  scratch.SetRaw("", "at bound", REG_SZ, bound.c_str(), 16);
  scratch.SetRaw("", "over bound", REG_SZ, large.c_str(), static_cast<DWORD>(large.size() + 1));
  scratch.SetRaw("", "binary", REG_BINARY, "novra|", 6);
  scratch.SetRaw("", "expand", REG_EXPAND_SZ, expand, sizeof expand);
  scratch.SetRaw("", "number", REG_DWORD, &number, sizeof number);
  scratch.SetRaw("", "inner nul", REG_SZ, inner, sizeof inner);
  const struct {
    const char* name;
    Read read;
    std::string text;
    uint32_t stored;
  } rows[] = {
      {"plain", Read::kRead, "novra|", 7},
      {"at bound", Read::kRead, bound, 16},
      {"over bound", Read::kTooLarge, "", 0},
      {"binary", Read::kWrongType, "", 0},
      {"expand", Read::kWrongType, "", 0},
      {"number", Read::kWrongType, "", 0},
      {"inner nul", Read::kRead, "ab", 6},
      {"missing", Read::kMissing, "", 0},
  };
  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::ReadOnly);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CString value("sentinel");
    uint32_t stored = 0;
    EXPECT_EQ(row.read, key.QueryBoundedString(row.name, value, 16, stored));
    EXPECT_EQ(row.text, value.GetText());
    EXPECT_EQ(row.stored, stored);
  }

  // A value stored without its terminator comes back terminated.
  {
    ScopedCall raw(Win32().RegQueryValueExA, &UnterminatedValue);
    CString value("XXXXXXXXXXXXXXXXXXXX");
    uint32_t stored = 0;
    EXPECT_EQ(Read::kRead, key.QueryBoundedString("any", value, 16, stored));
    EXPECT_STREQ("abc", value.GetText());
    EXPECT_EQ(3u, stored);
  }
  // A read that fails for another reason, and a key that is not open.
  {
    FailCall<&Win32Calls::RegQueryValueExA> denied(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
    CString value("sentinel");
    uint32_t stored = 0;
    EXPECT_EQ(Read::kFailed, key.QueryBoundedString("plain", value, 16, stored));
    EXPECT_STREQ("", value.GetText());
  }
  CRegistryKey closed;
  CString value("sentinel");
  uint32_t stored = 0;
  EXPECT_EQ(Read::kFailed, closed.QueryBoundedString("plain", value, 16, stored));
  EXPECT_STREQ("", value.GetText());
}

// A list of strings is read and written as its units, every null in it
// kept; only that type, within the bound, is read.
TEST_F(CRegistryKeyTest, MultiStringsAreReadAndWrittenUnitForUnit) {
  using Read = CRegistryKey::ValueRead;
  const char16_t list[] = u"a\0\0b\0c\0\0";  // a deletion, a move, the end
  const size_t units = sizeof list / sizeof list[0] - 1;
  CRegistryKey key;
  ASSERT_TRUE(key.Open(scratch.Path().c_str(), CRegistryKey::OpenWritable));
  ASSERT_TRUE(key.SetMultiString("list", list, units));
  std::unique_ptr<char16_t[]> read(new char16_t[1]{u'#'});
  size_t count = 99;
  ASSERT_EQ(Read::kRead, key.QueryMultiString("list", read, count, 4096));
  EXPECT_EQ(std::u16string(list, units), std::u16string(read.get(), count));
  // What other readers see: the same data, as the wide call gives it.
  DWORD type = REG_NONE;
  std::string bytes;
  ASSERT_TRUE(scratch.ReadRaw("", "list", type, bytes));
  EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);

  scratch.SetRaw("", "text", REG_SZ, "a", 2);
  const struct {
    const char* name;
    uint32_t bound;
    Read expected;
  } rows[] = {
      {"list", static_cast<uint32_t>(units * 2), Read::kRead},
      {"list", static_cast<uint32_t>(units * 2 - 1), Read::kTooLarge},
      {"text", 4096, Read::kWrongType},
      {"absent", 4096, Read::kMissing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " within " << row.bound);
    read.reset(new char16_t[1]{u'#'});
    count = 99;
    EXPECT_EQ(row.expected, key.QueryMultiString(row.name, read, count, row.bound));
    EXPECT_EQ(row.expected == Read::kRead, read != nullptr);
    EXPECT_EQ(row.expected == Read::kRead ? units : 0u, count);
  }

  EXPECT_TRUE(key.DeleteValue("list"));
  EXPECT_FALSE(scratch.ReadRaw("", "list", type, bytes));
  EXPECT_TRUE(key.DeleteValue("list")) << "a value that is not there is deleted";
  FailCall<&Win32Calls::RegDeleteValueA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(key.DeleteValue("text"));
}

// The machine's own view is asked for in the access mask; the key opens
// for reading (under Wine's 32-bit Windows too, where there is one view).
LONG WINAPI RecordingAccess(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  EXPECT_EQ(static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY), access);
  return ::RegOpenKeyExA(key, subkey, options, access, result);
}

TEST_F(CRegistryKeyTest, TheMachineViewOpensForReading) {
  scratch.SetRaw("", "value", REG_SZ, "a", 2);
  ScopedCall record(Win32().RegOpenKeyExA, &RecordingAccess);
  CRegistryKey key;
  ASSERT_TRUE(key.Open(scratch.Path().c_str(), CRegistryKey::ReadOnlyMachineView));
  CString text;
  EXPECT_TRUE(key.QueryString("value", text));
  EXPECT_FALSE(key.SetString("value", "b")) << "read only";
}

TEST_F(CRegistryKeyTest, KeyWithoutValuesOrFiguresFails) {
  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::ReadOnly);
  CString value("sentinel");
  EXPECT_FALSE(key.QueryString("anything", value));
  EXPECT_STREQ("", value.GetText());

  CRegistryKey other(scratch.Path().c_str(), CRegistryKey::ReadOnly);
  FailCall<&Win32Calls::RegQueryInfoKeyA> denied(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  CString untouched("sentinel");
  EXPECT_FALSE(other.QueryString("anything", untouched));
  EXPECT_STREQ("sentinel", untouched.GetText()) << "figures that cannot load leave the destination alone";
  EXPECT_FALSE(other.IsInfoLoaded());

  CRegistryKey closed;
  EXPECT_FALSE(closed.LoadInfo());
  EXPECT_FALSE(closed.QueryString("x", untouched));
  EXPECT_FALSE(closed.SetString("x", "y"));
}

TEST_F(CRegistryKeyTest, IteratorListsSubkeysOnce) {
  scratch.SetRaw("1.3", "v", REG_SZ, "a", 2);
  scratch.SetRaw("1.4", "v", REG_SZ, "b", 2);
  CRegistryKey key(scratch.Path().c_str(), CRegistryKey::ReadOnly);
  CRegistryKeyIterator it(key);
  std::multiset<std::string> names;
  CString name;
  while (it.Next(name)) names.insert(name.GetText());
  EXPECT_EQ((std::multiset<std::string>{"1.3", "1.4"}), names);
  EXPECT_FALSE(it.Next(name));

  CRegistryKey failed((scratch.Path() + "\\missing").c_str(), CRegistryKey::ReadOnly);
  CRegistryKeyIterator none(failed);
  EXPECT_FALSE(none.Next(name));
}

TEST_F(CRegistryKeyTest, DeleteTreeRemovesEveryLevel) {
  const char one[] = "1";
  scratch.SetRaw("tree\\a\\a1", "v", REG_SZ, one, 2);
  scratch.SetRaw("tree\\a\\a2", "v", REG_SZ, one, 2);
  scratch.SetRaw("tree\\b", "v", REG_SZ, one, 2);
  scratch.SetRaw("keep", "v", REG_SZ, one, 2);
  CRegistryKey parent(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  EXPECT_TRUE(parent.DeleteTree("tree"));
  EXPECT_FALSE(scratch.Exists("tree"));
  EXPECT_TRUE(scratch.Exists("keep"));
}

TEST_F(CRegistryKeyTest, DeleteTreeOfAMissingSubkeyDependsOnTheMode) {
  for (int32_t mode : {CRegistryKey::ReadOnly, CRegistryKey::OpenWritable}) {
    CRegistryKey parent(scratch.Path().c_str(), mode);
    EXPECT_FALSE(parent.DeleteTree("missing")) << mode;
  }
  CRegistryKey writable(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  EXPECT_TRUE(writable.DeleteTree("missing")) << "created on opening, then deleted";
  EXPECT_FALSE(scratch.Exists("missing"));
}

TEST_F(CRegistryKeyTest, DeleteTreeStopsAtTheFirstFailure) {
  const char one[] = "1";
  scratch.SetRaw("tree\\child\\grandchild", "v", REG_SZ, one, 2);
  CRegistryKey parent(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  {
    FailCall<&Win32Calls::RegDeleteKeyA> denied(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(parent.DeleteTree("tree"));
    EXPECT_EQ(1, denied.Calls()) << "no further deletion after the first refusal";
  }
  EXPECT_TRUE(scratch.Exists("tree\\child\\grandchild"));
  EXPECT_TRUE(parent.DeleteTree("tree"));
  EXPECT_FALSE(scratch.Exists("tree"));
}

TEST_F(CRegistryKeyTest, ANameThatWouldMeanTheKeyItselfDeletesNothing) {
  const char one[] = "1";
  scratch.SetRaw("a", "v", REG_SZ, one, 2);
  scratch.SetRaw("b\\c", "v", REG_SZ, one, 2);
  CRegistryKey parent(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  FailCall<&Win32Calls::RegDeleteKeyA> watch(ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED);
  for (const char* subkey : {static_cast<const char*>(nullptr), "", "\\", "\\a"}) {
    SCOPED_TRACE(subkey != nullptr ? subkey : "(null)");
    EXPECT_FALSE(parent.DeleteTree(subkey));
  }
  EXPECT_EQ(0, watch.Calls());
  EXPECT_TRUE(scratch.Exists("a"));
  EXPECT_TRUE(scratch.Exists("b\\c"));
}

TEST_F(CRegistryKeyTest, NullTextsAreRefused) {
  CRegistryKey key;
  EXPECT_FALSE(key.Open(nullptr, CRegistryKey::ReadOnly));
  CRegistryKey writable(scratch.Path().c_str(), CRegistryKey::CreateWritable);
  EXPECT_FALSE(writable.SetString("v", nullptr));
  DWORD type = 0;
  std::string bytes;
  EXPECT_FALSE(scratch.ReadRaw("", "v", type, bytes));
}

}  // namespace
