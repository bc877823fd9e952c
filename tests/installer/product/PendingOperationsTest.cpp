// The machine's list of operations for the next start, shared with every
// other program: read exactly, and written back with only the pairs the
// caller drops left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/product/PendingOperations.h"

using namespace std::string_literals;

namespace {

// Each operation passed to the callback is collected in order. The flag is filled only when asked
// for. In every malformed row below nothing is collected.
std::vector<PendingOperation> Read(const std::u16string& units, bool* wellFormed = nullptr) {
  std::vector<PendingOperation> operations;
  const bool read = ForEachPendingOperation(units.data(), units.size(),
                                            [&](const PendingOperation& operation) { operations.push_back(operation); });
  if (wellFormed != nullptr) *wellFormed = read;
  return operations;
}

// The list units with the operations keep refuses left out.
template <typename Keep>
std::u16string Kept(const std::u16string& units, Keep keep) {
  // The buffer starts as long as the input. KeepPendingOperations returns the count of units it
  // wrote, and the string is cut to that count.
  std::u16string out(units.size(), u'#');
  out.resize(KeepPendingOperations(units.data(), units.size(), out.data(), keep));
  return out;
}

TEST(PendingOperationsTest, ReadsPairsAsWindowsStoresThem) {
  const struct {
    const char* what;
    std::u16string units;
    std::vector<std::pair<std::u16string, std::u16string>> pairs;  // empty with wellFormed false
    bool wellFormed;
  } rows[] = {
      {"no value's data", u""s, {}, true},
      {"an empty list", u"\0"s, {}, true},
      {"a deletion", u"\\??\\C:\\a.txt\0\0\0"s, {{u"\\??\\C:\\a.txt", u""}}, true},
      {"a deletion without the closing null", u"\\??\\C:\\a.txt\0\0"s, {{u"\\??\\C:\\a.txt", u""}}, true},
      {"a replacement then a move",
       u"\\??\\C:\\a.new\0!\\??\\C:\\a\0\\??\\C:\\b\0\\??\\C:\\c\0\0"s,
       {{u"\\??\\C:\\a.new", u"!\\??\\C:\\a"}, {u"\\??\\C:\\b", u"\\??\\C:\\c"}},
       true},
      {"nulls beyond the closing one", u"x\0\0\0\0\0"s, {{u"x", u""}}, true},
      {"a source without its destination", u"\\??\\C:\\a.txt\0"s, {}, false},
      {"a string with no null", u"\\??\\C:\\a.txt"s, {}, false},
      {"a destination with no null", u"a\0b"s, {}, false},
      {"something after the end", u"a\0\0\0b\0\0\0"s, {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    bool wellFormed = false;
    const auto operations = Read(row.units, &wellFormed);
    EXPECT_EQ(row.wellFormed, wellFormed);
    ASSERT_EQ(row.pairs.size(), operations.size()) << "nothing is left of a list that could not be read";
    for (size_t i = 0; i < operations.size(); ++i) {
      EXPECT_EQ(row.pairs[i].first, operations[i].source);
      EXPECT_EQ(row.pairs[i].second, operations[i].destination);
    }
  }
}

// Another program's pairs before, between and after ours: written back
// without ours, every other unit as it was and in its order; with nothing
// left, no value at all.
TEST(PendingOperationsTest, DroppingOurPairsKeepsEveryOtherExactly) {
  // A destination starting with "!" is a replacement; an empty destination is a deletion. Both
  // ours1 and ours2 are deletions. between has no "Novra" in it ("novra3-..." is not used here),
  // so it is kept.
  const std::u16string before = u"\\??\\C:\\Other\\old.dll\0!\\??\\C:\\Other\\new.dll\0"s;
  const std::u16string ours1 = u"\\??\\C:\\WINDOWS\\Java\\lib\\novra3\\NovraApplet.class\0\0"s;
  const std::u16string between = u"\\??\\C:\\Temp\\x\0\0"s;
  const std::u16string ours2 = u"\\??\\C:\\Program Files\\Java\\lib\\applet\\NovraApplet.jar\0\0"s;
  const std::u16string after = u"\\??\\C:\\Other\\a\0\\??\\C:\\Other\\b\0"s;
  const std::u16string value = before + ours1 + between + ours2 + after + u"\0"s;

  // before, ours1, between, ours2 and after give five pairs in all.
  ASSERT_EQ(5u, Read(value).size());
  const auto notOurs = [](const PendingOperation& operation) {
    // find is case-sensitive, so "Novra" matches ours1 through "NovraApplet.class", not through
    // its "novra3" folder.
    return PendingPath(operation.source).find(u"Novra") == std::u16string_view::npos;
  };
  EXPECT_EQ(before + between + after + u"\0"s, Kept(value, notOurs));
  EXPECT_EQ(before + between + after + u"\0"s, Kept(before + ours1 + between + ours2 + after, notOurs))
      << "a list without its closing null gets one";
  // When no pair is kept, zero units come back, not a lone closing null; the caller treats that as
  // no value.
  EXPECT_EQ(u""s, Kept(ours1 + u"\0"s, notOurs)) << "nothing left: no value";
  EXPECT_EQ(value, Kept(value, [](const PendingOperation&) { return true; })) << "all kept: the same units";
}

TEST(PendingOperationsTest, PathsLoseOnlyTheObjectManagerPrefix) {
  EXPECT_EQ(u"C:\\a.txt", PendingPath(u"\\??\\C:\\a.txt"));
  EXPECT_EQ(u"C:\\a.txt", PendingPath(u"C:\\a.txt"));
  EXPECT_EQ(u"\\\\?\\C:\\a.txt", PendingPath(u"\\\\?\\C:\\a.txt"));
  EXPECT_EQ(u"\\??", PendingPath(u"\\??"));
}

}  // namespace
