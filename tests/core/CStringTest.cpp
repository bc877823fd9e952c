/*
 * Checks CString, a growable char buffer, and the free no-case compare and find helpers. Most
 * tests read GetCapacity, GetLength and the GetText pointer to show when a block is shared,
 * reused, grown in steps of 100 or left untouched. Several cases pass a pointer into the string's
 * own text, so source and destination overlap during growth. LockBuffer, UnlockBuffer and
 * CStringBufferGuard form a lending protocol whose length is recomputed on return. Other cases
 * cover Format beyond the 2,000-byte work area, refusals at kMaxCapacity and null arguments.
 */
#include "library/core/CString.h"

#include <gtest/gtest.h>

#include <string>

using Vantu::CString;

namespace {

// A new string points at a shared read-only empty buffer with capacity 0.
TEST(CStringTest, NewAndEmptiedStringsShareTheEmptyBuffer) {
  CString s;
  EXPECT_STREQ("", s.GetText());
  EXPECT_EQ(0, s.GetLength());
  EXPECT_EQ(0, s.GetCapacity());
  EXPECT_TRUE(s.HoldsSharedEmpty());
  EXPECT_FALSE(s.IsBufferLocked());

  // Operations on an empty text leave it on the shared buffer.
  s.Assign(nullptr);
  s.Assign("");
  s.Append("");
  s.Empty();
  CString fromNull(nullptr);
  CString fromEmpty("");
  CString copyOfEmpty(s);
  for (const CString* str : {&s, &fromNull, &fromEmpty, &copyOfEmpty}) {
    EXPECT_TRUE(str->HoldsSharedEmpty());
    EXPECT_EQ(0, str->GetCapacity());
  }
  // All of them point at the same read-only byte.
  EXPECT_EQ(s.GetText(), fromNull.GetText());
}

// Reserve rounds a request up to the next multiple of 100, e.g. 101 gives 200 and 201 gives 300. A
// request of 0 allocates nothing.
TEST(CStringTest, ReserveGrowsInStepsOfOneHundred) {
  const struct {
    int32_t request;
    int32_t capacity;
  } rows[] = {{1, 100}, {100, 100}, {101, 200}, {201, 300}, {0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "Reserve(" << row.request << ")");
    CString s;
    s.Reserve(row.request);
    EXPECT_EQ(row.capacity, s.GetCapacity());
  }
  // Reserve on a string with text keeps that text and length.
  CString s("keep");
  s.Reserve(101);
  s.Reserve(50);
  EXPECT_EQ(200, s.GetCapacity()) << "a smaller request never shrinks";
  EXPECT_STREQ("keep", s.GetText());
  EXPECT_EQ(4, s.GetLength());
}

// "hello" needs 6 bytes, so its first block is 100. Copies allocate their own blocks, so changing
// a later leaves b and c as they were.
TEST(CStringTest, TextConstructorAndCopiesOwnSeparateBuffers) {
  CString a("hello");
  EXPECT_EQ(100, a.GetCapacity());
  CString b(a);
  CString c;
  c = a;
  EXPECT_NE(a.GetText(), b.GetText());
  EXPECT_NE(a.GetText(), c.GetText());
  a.Assign("x");
  EXPECT_STREQ("hello", b.GetText());
  EXPECT_STREQ("hello", c.GetText());
}

// Assign(nullptr) empties the string but keeps its owned block and capacity. Assigning its own
// text, or a tail of it, must work although source and destination overlap.
TEST(CStringTest, AssignKeepsTheBufferAndToleratesItsOwnText) {
  CString s("abcdef");
  const char* block = s.GetText();
  s.Assign(nullptr);
  EXPECT_STREQ("", s.GetText());
  EXPECT_EQ(block, s.GetText()) << "emptying keeps the buffer";
  EXPECT_EQ(100, s.GetCapacity());

  s.Assign("abcdef");
  s.Assign(s.GetText());
  EXPECT_STREQ("abcdef", s.GetText());
  s.Assign(s.GetText() + 2);  // a tail of its own text
  EXPECT_STREQ("cdef", s.GetText());
  EXPECT_EQ(4, s.GetLength());

  const std::string hundred(100, 'h');  // 101 bytes with the terminator
  s = hundred.c_str();
  // 100 characters plus the terminator need 101 bytes, which rounds to 200.
  EXPECT_EQ(200, s.GetCapacity());
  EXPECT_EQ(100, s.GetLength());
  EXPECT_EQ(hundred, s.GetText());
}

// maxCount caps the characters taken from text, -1 means all and 0 means none. Growing one byte at
// a time, 250 characters (251 bytes) end at capacity 300.
TEST(CStringTest, AppendLimitsAndGrows) {
  const struct {
    const char* start;
    const char* text;
    int32_t maxCount;
    const char* expected;
  } rows[] = {
      {"", "abcdef", 3, "abc"},  {"", "abc", 10, "abc"}, {"", "abc", -1, "abc"},
      {"x", "abc", 0, "x"},      {"x", "", -1, "x"},     {"ab", "cd", -1, "abcd"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.start << " + " << row.text << " max " << row.maxCount);
    CString s(row.start);
    s.Append(row.text, row.maxCount);
    EXPECT_STREQ(row.expected, s.GetText());
    EXPECT_EQ(static_cast<int32_t>(std::string(row.expected).size()), s.GetLength());
  }
  CString grown;
  for (int i = 0; i < 250; ++i) grown.Append("z");
  EXPECT_EQ(250, grown.GetLength());
  EXPECT_EQ(300, grown.GetCapacity());
  EXPECT_EQ(std::string(250, 'z'), grown.GetText());
}

TEST(CStringTest, AppendAndInsertOfTheStringsOwnTextSurviveGrowth) {
  // 99 bytes fill a 100-byte block; appending the string to itself must grow
  // the block without reading the released one.
  CString s(std::string(99, 'a').c_str());
  ASSERT_EQ(100, s.GetCapacity());
  s.Append(s.GetText());
  EXPECT_EQ(std::string(198, 'a'), s.GetText());

  // 90 'b' plus ten digits, minus the first char, leaves 89 'b' and "0123456789", 99 bytes. The
  // five appended bytes come from t's own block, which the growth to 200 replaces.
  CString t(std::string(90, 'b').append("0123456789").substr(1).c_str());  // 99 bytes
  ASSERT_EQ(100, t.GetCapacity());
  t.Append(t.GetText() + 89, 5);  // "01234"
  EXPECT_EQ(std::string(89, 'b') + "0123456789" + "01234", t.GetText());

  CString u("head-tail");
  // Offset 5 of "head-tail" is "tail", inserted at position 0 of the same string.
  u.Insert(u.GetText() + 5, 0);  // insert "tail" before itself
  EXPECT_STREQ("tailhead-tail", u.GetText());

  // 100 characters need capacity 200. The first three characters are then inserted at position 1
  // from the string's own text.
  CString v(std::string(98, 'c').append("XY").c_str());  // 100 bytes: capacity 200
  v.Insert(v.GetText(), 1, 3);
  EXPECT_EQ("c" + std::string("ccc") + std::string(97, 'c') + "XY", v.GetText());
}

// Even a count of 0 leaves the shared buffer, allocating 100 bytes, and returns the writable block
// that GetText now shows.
TEST(CStringTest, AppendCharMakesTheBufferItsOwnEvenForNothing) {
  CString s;
  char* buffer = s.AppendChar('x', 0);
  EXPECT_FALSE(s.HoldsSharedEmpty());
  EXPECT_EQ(100, s.GetCapacity());
  EXPECT_EQ(0, s.GetLength());
  EXPECT_EQ(buffer, s.GetText());

  s.AppendChar('-', 3);
  s.AppendChar('y');
  EXPECT_STREQ("---y", s.GetText());
  s.AppendChar('q', -5);  // a negative count appends nothing
  EXPECT_STREQ("---y", s.GetText());
}

// A position of -1 or past the length appends at the end. maxCount caps the inserted characters,
// and Insert returns the new length.
TEST(CStringTest, InsertAtPositionsAndLimits) {
  const struct {
    const char* start;
    const char* text;
    int32_t pos;
    int32_t maxCount;
    const char* expected;
  } rows[] = {
      {"ab", "XY", -1, -1, "abXY"}, {"ab", "XY", 0, 1, "Xab"}, {"ab", "XY", 1, -1, "aXYb"},
      {"ab", "", 1, -1, "ab"},      {"", "XY", 0, -1, "XY"},   {"ab", "XY", 7, -1, "abXY"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.start << " insert " << row.text << " at " << row.pos);
    CString s(row.start);
    const int32_t result = s.Insert(row.text, row.pos, row.maxCount);
    EXPECT_STREQ(row.expected, s.GetText());
    EXPECT_EQ(s.GetLength(), result);
  }
}

// On "abc", a position at or past the length, or a negative one, deletes nothing. A negative count
// or one running past the end deletes to the end. Delete returns the new length.
TEST(CStringTest, DeleteClampsToTheText) {
  const struct {
    int32_t pos;
    int32_t count;
    const char* expected;
  } rows[] = {{5, 1, "abc"}, {3, 1, "abc"}, {1, -1, "a"}, {1, 10, "a"}, {0, 1, "bc"}, {1, 1, "ac"}, {-2, 1, "abc"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "Delete(" << row.pos << ", " << row.count << ")");
    CString s("abc");
    const int32_t result = s.Delete(row.pos, row.count);
    EXPECT_STREQ(row.expected, s.GetText());
    EXPECT_EQ(s.GetLength(), result);
  }
}

// A start past the text gives "" and a count of -1 takes the rest. A null text leaves "before"
// unchanged. Slicing the string's own text works despite the overlap.
TEST(CStringTest, AssignSubstring) {
  const struct {
    const char* text;
    int32_t start;
    int32_t count;
    const char* expected;
  } rows[] = {{"hello", 1, 3, "ell"}, {"hello", 9, 2, ""}, {"hello", 2, -1, "llo"},
              {"hello", 0, 99, "hello"}, {"hello", 5, -1, ""}, {nullptr, 0, 2, "before"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.text ? row.text : "(null)") << " " << row.start);
    CString s("before");
    s.AssignSubstring(row.text, row.start, row.count);
    EXPECT_STREQ(row.expected, s.GetText());
  }
  CString self("a slice of itself");
  self.AssignSubstring(self.GetText(), 2, 5);
  EXPECT_STREQ("slice", self.GetText());
  EXPECT_EQ(5, self.GetLength());
}

// Find returns the index of the first match at or after start, or -1. An empty needle matches at
// start (3), while a start past the length or a null needle gives -1. A false third argument folds
// case.
TEST(CStringTest, FindAndFindChar) {
  const CString s("abcabc");
  EXPECT_EQ(1, s.Find("b", 0));
  EXPECT_EQ(4, s.Find("b", 2));
  EXPECT_EQ(-1, s.Find("x", 7)) << "start beyond the length";
  EXPECT_EQ(-1, s.Find("b", 7));
  EXPECT_EQ(3, s.Find("", 3));
  EXPECT_EQ(-1, s.Find(nullptr, 0));
  EXPECT_EQ(3, s.Find("abc", 1));

  const CString x("xabc");
  EXPECT_EQ(1, x.Find("ABC", 0, false));
  EXPECT_EQ(-1, x.Find("ABC", 0, true));

  const CString t("abc");
  // A case-sensitive NUL is found at the terminator, index 3. A case-insensitive NUL matches right
  // at the start position.
  EXPECT_EQ(3, t.FindChar('\0', 0));
  EXPECT_EQ(1, t.FindChar('\0', 1, false)) << "case-insensitive NUL is found at start";
  EXPECT_EQ(2, t.FindChar('c', 0));
  EXPECT_EQ(2, t.FindChar('C', 1, false));
  EXPECT_EQ(-1, t.FindChar('C', 0));
  EXPECT_EQ(-1, t.FindChar('a', 1));
  EXPECT_EQ(-1, t.FindChar('a', 4));
}

// LockBuffer lends a writable block of at least the requested size, never the shared one.
// UnlockBuffer recomputes the length from the first terminator.
TEST(CStringTest, LockBufferLendsAWritableBlock) {
  CString s;
  char* buffer = s.LockBuffer(10);
  EXPECT_TRUE(s.IsBufferLocked());
  buffer[0] = 'h';
  buffer[1] = 'i';
  buffer[2] = '\0';
  s.UnlockBuffer();
  EXPECT_FALSE(s.IsBufferLocked());
  EXPECT_EQ(2, s.GetLength());
  EXPECT_EQ(100, s.GetCapacity());
  EXPECT_STREQ("hi", s.GetText());

  CString empty;
  char* own = empty.LockBuffer(0);
  EXPECT_FALSE(empty.HoldsSharedEmpty()) << "a lent buffer is never the shared one";
  EXPECT_EQ(100, empty.GetCapacity());
  own[0] = '\0';
  empty.UnlockBuffer();

  CString keep("old text");
  keep.LockBuffer(0);
  keep.UnlockBuffer();
  EXPECT_STREQ("old text", keep.GetText()) << "locking leaves the text in place";

  // A borrower that forgets the terminator cannot make the length run past
  // the block.
  CString runaway;
  char* raw = runaway.LockBuffer(100);
  for (int i = 0; i < runaway.GetCapacity(); ++i) raw[i] = 'r';
  runaway.UnlockBuffer();
  // With no terminator in 100 bytes the length is clamped to capacity - 1, 99.
  EXPECT_EQ(99, runaway.GetLength());
}

// The guard locks on construction and unlocks when it goes out of scope. So even when the block is
// left by a throw, the string is unlocked and its length is recomputed as 2.
TEST(CStringTest, BufferGuardHandsTheBufferBackOnEveryExit) {
  CString s;
  try {
    Vantu::CStringBufferGuard guard(s, 20);
    guard.Get()[0] = 'o';
    guard.Get()[1] = 'k';
    guard.Get()[2] = '\0';
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(s.IsBufferLocked());
  EXPECT_STREQ("ok", s.GetText());
  EXPECT_EQ(2, s.GetLength());
}

// Format replaces the old text entirely.
TEST(CStringTest, FormatKeepsTextOfAnyLength) {
  CString s("old");
  s.Format("%s-%d", "a", 5);
  EXPECT_STREQ("a-5", s.GetText());
  s.Format("%08lX|%5s|%-3d|%%", 0x80000202UL, "ab", 7);
  EXPECT_STREQ("80000202|   ab|7  |%", s.GetText());

  // Longer than the 2,000-byte work area: kept whole, nothing overflows.
  const std::string big(5000, 'w');
  s.Format("<%s>", big.c_str());
  // 5000 'w' plus the two brackets give 5002.
  EXPECT_EQ(5002, s.GetLength());
  EXPECT_EQ("<" + big + ">", s.GetText());

  const std::string edge(1999, 'e');  // exactly fills the work area
  s.Format("%s", edge.c_str());
  EXPECT_EQ(edge, s.GetText());
  s.Format("%s!", edge.c_str());
  // One character past the work area must also come out whole.
  EXPECT_EQ(edge + "!", s.GetText());
}

// Each refused operation must leave text, length, capacity and the block pointer exactly as they
// were, with no lock held. UnlockBuffer after a refusal changes nothing.
TEST(CStringTest, LengthsPastTheLimitAreRefusedAndChangeNothing) {
  constexpr int32_t kMax = CString::kMaxCapacity;
  // Each operation asks for more than a 32-bit signed length can hold,
  // alone or added to what is there; the string keeps text and buffer.
  const struct {
    const char* what;
    void (*apply)(CString&);
  } rows[] = {
      {"Reserve(INT32_MAX)", [](CString& s) { EXPECT_FALSE(s.Reserve(INT32_MAX)); }},
      {"Reserve(kMaxCapacity + 1)", [](CString& s) { EXPECT_FALSE(s.Reserve(kMax + 1)); }},
      {"AppendChar(INT32_MAX)", [](CString& s) { s.AppendChar('x', INT32_MAX); }},
      {"AppendChar(kMaxCapacity - 3)", [](CString& s) { s.AppendChar('x', kMax - 3); }},  // + "keep" overflows
      {"LockBuffer(INT32_MAX)", [](CString& s) { EXPECT_EQ(nullptr, s.LockBuffer(INT32_MAX)); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CString s("keep");
    const char* block = s.GetText();
    row.apply(s);
    EXPECT_STREQ("keep", s.GetText());
    EXPECT_EQ(4, s.GetLength());
    EXPECT_EQ(100, s.GetCapacity());
    EXPECT_EQ(block, s.GetText());
    EXPECT_FALSE(s.IsBufferLocked());
    s.UnlockBuffer();  // a refused lock has nothing to hand back
    EXPECT_EQ(4, s.GetLength());
  }
  // A refused lock hands a guard nothing, and the guard gives nothing back.
  CString guarded("g");
  {
    Vantu::CStringBufferGuard guard(guarded, INT32_MAX);
    EXPECT_EQ(nullptr, guard.Get());
  }
  EXPECT_STREQ("g", guarded.GetText());
}

TEST(CStringTest, AGrowthTheMemoryCannotGiveLeavesTheString) {
  // Close to the limit: a 32-bit process has no such block to give; a
  // 64-bit one may, and then the string grows with its text intact.
  CString s("keep");
  const int32_t request = CString::kMaxCapacity;
  const bool granted = s.Reserve(request);
  if constexpr (sizeof(void*) == 4) {
    EXPECT_FALSE(granted);
  }
  // Whether or not the memory is granted, the text and length must survive.
  EXPECT_EQ(granted ? request : 100, s.GetCapacity());
  EXPECT_STREQ("keep", s.GetText());
  EXPECT_EQ(4, s.GetLength());
}

// StrCompareNoCase and StrCompareNoCaseN compare null like "". StrFindNoCase with a null argument
// finds nothing. FormatV with a null format keeps the old text. Insert(nullptr) returns the
// unchanged length 3.
TEST(CStringTest, NullTextsChangeNothing) {
  EXPECT_EQ(0, Vantu::StrCompareNoCase(nullptr, ""));
  EXPECT_LT(Vantu::StrCompareNoCase(nullptr, "a"), 0);
  EXPECT_EQ(0, Vantu::StrCompareNoCaseN("", nullptr, 3));
  EXPECT_EQ(nullptr, Vantu::StrFindNoCase(nullptr, ""));
  EXPECT_EQ(nullptr, Vantu::StrFindNoCase("abc", nullptr));
  CString formatted("kept");
  formatted.FormatV(nullptr, nullptr);
  EXPECT_STREQ("kept", formatted.GetText());

  CString s("abc");
  s.Append(nullptr);
  s.Append(nullptr, 2);
  EXPECT_EQ(3, s.Insert(nullptr, 1));
  s.Assign(nullptr);  // null is allowed here: it empties
  EXPECT_STREQ("", s.GetText());
  CString t("xyz");
  t.Append(nullptr);
  EXPECT_STREQ("xyz", t.GetText());
}

// Only ASCII letters fold, and bytes compare as unsigned. The result is the difference of the
// first unequal folded bytes, e.g. "abC" against "ab" gives 'c' - 0.
TEST(CStringTest, NoCaseComparisonFoldsAsciiOnly) {
  EXPECT_EQ(0, Vantu::StrCompareNoCase("Program Files", "PROGRAM FILES"));
  EXPECT_EQ(0, Vantu::StrCompareNoCase("", ""));
  EXPECT_LT(Vantu::StrCompareNoCase("abc", "abd"), 0);
  EXPECT_EQ('c' - 0, Vantu::StrCompareNoCase("abC", "ab"));
  // 0xC9 (E acute) and 0xE9 (e acute) differ only in case but are not folded.
  EXPECT_EQ(0xC9 - 0xE9, Vantu::StrCompareNoCase("caf\xC9", "caf\xE9"));
  // Folding never treats bytes above 127 as negative.
  EXPECT_GT(Vantu::StrCompareNoCase("\xFF", "a"), 0);
  // '[' (91) sits between the cases and is not folded.
  EXPECT_NE(0, Vantu::StrCompareNoCase("[", "{"));

  // The N variant compares at most n characters. A count of 0 is always equal.
  EXPECT_EQ(0, Vantu::StrCompareNoCaseN("abcX", "ABCy", 3));
  EXPECT_NE(0, Vantu::StrCompareNoCaseN("abcX", "ABCy", 4));
  EXPECT_EQ(0, Vantu::StrCompareNoCaseN("a", "b", 0));
  EXPECT_EQ(0, Vantu::StrCompareNoCaseN("ab", "AB", 10)) << "stops at the terminator";

  // StrFindNoCase returns a pointer into hay at the first match. An empty needle matches at hay
  // itself, and a needle longer than hay gives nullptr.
  const char* hay = "abc";
  EXPECT_EQ(nullptr, Vantu::StrFindNoCase(hay, "abcd"));
  EXPECT_EQ(hay, Vantu::StrFindNoCase(hay, ""));
  EXPECT_EQ(hay + 1, Vantu::StrFindNoCase(hay, "BC"));
  const char* repeated = "xAxa";
  EXPECT_EQ(repeated + 1, Vantu::StrFindNoCase(repeated, "a")) << "the first occurrence wins";
}

}  // namespace
