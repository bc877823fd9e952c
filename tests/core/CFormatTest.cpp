#include "library/core/CFormat.h"

#include <gtest/gtest.h>

#include <string>

using Vantu::CFormat;
using Vantu::CString;

namespace {

std::string SubstituteOnce(const char* text, const char* name, const char* value, bool* replaced = nullptr) {
  CFormat f(text);
  const bool result = f.Substitute(name, value, Vantu::PadValue);
  if (replaced != nullptr) *replaced = result;
  return f.GetText();
}

TEST(CFormatTest, BuildsTheUnzipCommandLine) {
  CFormat f("-o NovraApplet.jar -d <outdir> -x META-INF/*");
  EXPECT_TRUE(f.Substitute("outdir", "C:\\WINDOWS\\Java\\trustlib", Vantu::PadValue));
  EXPECT_STREQ("-o NovraApplet.jar -d C:\\WINDOWS\\Java\\trustlib -x META-INF/*", f.GetText());
}

TEST(CFormatTest, PlaceholderForms) {
  const struct {
    const char* text;
    const char* expected;
    bool replaced;
  } rows[] = {
      {"<v:8>", "     abc", true},
      {"<v:08>", "00000abc", true},
      {"<v:2>", "abc", true},
      {"<v:8d>", "     abc", true},
      {"<v:8q>", "     abc", true},  // ParseSpec refuses, the width still applies
      {"<v>", "abc", true},
      {"<v:>", "abc", true},
      {"<vx>", "<vx>", false},
      {"<w>", "<w>", false},
      {"<V>", "<V>", false},
      {"<v", "<v", false},
      {"a<v>b<v>c", "aabcbabcc", true},
      {"<v:12345678901>", "<v:12345678901>", false},     // spec of 11 characters
      {"<v:5", "<v:5", false},
      {"<<v>>", "<abc>", true},
      {"<vx><v>", "<vx>abc", true},
      {"<v:3x><v:0004>", "abc0abc", true},
      {"", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text);
    bool replaced = false;
    EXPECT_EQ(row.expected, SubstituteOnce(row.text, "v", "abc", &replaced));
    EXPECT_EQ(row.replaced, replaced);
  }
}

TEST(CFormatTest, SpecOfTenCharactersIsAccepted) {
  bool replaced = false;
  EXPECT_EQ("0000000abc", SubstituteOnce("<v:0000000010>", "v", "abc", &replaced));
  EXPECT_TRUE(replaced);
  EXPECT_EQ("<v:00000000010>", SubstituteOnce("<v:00000000010>", "v", "abc", &replaced));
  EXPECT_FALSE(replaced);
}

TEST(CFormatTest, OtherDelimiters) {
  CFormat f("{v} and <v>", "{}");
  EXPECT_TRUE(f.Substitute("v", "x", Vantu::PadValue));
  EXPECT_STREQ("x and <v>", f.GetText());
  EXPECT_STREQ("{}", f.GetDelimiters());
}

TEST(CFormatTest, FormatterThatDeclinesRemovesThePlaceholder) {
  CFormat f("a<v>b");
  EXPECT_FALSE(f.Substitute("v", "abc", [](const char*, const char*, CString&) { return false; }));
  EXPECT_STREQ("ab", f.GetText());

  // A formatter receives the spec and the value and an empty destination.
  CFormat g("[<v:07x>]");
  EXPECT_TRUE(g.Substitute("v", "val", [](const char* spec, const char* value, CString& out) {
    EXPECT_EQ(0, out.GetLength());
    out.Append(spec);
    out.Append("=");
    out.Append(value);
    return true;
  }));
  EXPECT_STREQ("[07x=val]", g.GetText());
}

TEST(CFormatTest, ValueContainingItsOwnPlaceholderIsInsertedOnce) {
  const struct {
    const char* text;
    const char* value;
    const char* expected;
  } rows[] = {
      {"a<v>b", "x<v>", "ax<v>b"},
      {"<v>-<v:4>", "<v>", "<v>- <v>"},
      {"<v><v>", "<v:2><v>", "<v:2><v><v:2><v>"},
      // A chain that forms placeholders from the text after it still completes.
      {"<v>>", "<v", "<v"},
      {"<v>>>", "<v", "<v"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    bool replaced = false;
    EXPECT_EQ(row.expected, SubstituteOnce(row.text, "v", row.value, &replaced));
    EXPECT_TRUE(replaced);
  }
}

TEST(CFormatTest, FindPlaceholderCutsItOut) {
  CFormat f("x<name:04>y<name>z");
  char spec[CFormat::kMaxSpecLength + 1];
  EXPECT_EQ(1, f.FindPlaceholder(0, "name", spec));
  EXPECT_STREQ("04", spec);
  EXPECT_STREQ("xy<name>z", f.GetText());
  EXPECT_EQ(2, f.FindPlaceholder(1, "name", spec));
  EXPECT_STREQ("", spec);
  EXPECT_STREQ("xyz", f.GetText());
  EXPECT_EQ(-1, f.FindPlaceholder(0, "name", spec));
  EXPECT_EQ(-1, f.FindPlaceholder(9, "name", spec)) << "start past the end";
}

TEST(CFormatTest, WidthsAreBounded) {
  const struct {
    const char* spec;
    bool result;
    char pad;
    int32_t width;
  } rows[] = {
      {"12q", false, ' ', 12},
      {"007X", true, '0', 7},
      {"4096", true, ' ', Vantu::kMaxFieldWidth},
      {"04097", false, '0', 0},
      {"999999999", false, ' ', 0},  // about a gigabyte of padding, refused
      {"99999999999999999999", false, ' ', 0},
      {"2147483648", false, ' ', 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.spec);
    char conversion = '?';
    char pad = '?';
    int32_t width = -1;
    EXPECT_EQ(row.result, Vantu::ParseSpec(row.spec, conversion, pad, width));
    EXPECT_EQ(row.pad, pad);
    EXPECT_EQ(row.width, width);
  }
  // PadValue pads up to the bound and gives a wider spec the bare value.
  CString padded;
  EXPECT_TRUE(Vantu::PadValue("4096", "abc", padded));
  EXPECT_EQ(Vantu::kMaxFieldWidth, padded.GetLength());
  EXPECT_EQ("abc", SubstituteOnce("<v:999999999>", "v", "abc"));
  EXPECT_EQ("abc", SubstituteOnce("<v:0999999999>", "v", "abc"));
}

TEST(CFormatTest, InvalidDelimitersFindNothingAndKeepTheText) {
  Vantu::AddGlobalPlaceholder("g", "G");
  for (const char* delimiters : {"", "<", "||", "<<>", "\x01"}) {
    SCOPED_TRACE(delimiters);
    EXPECT_FALSE(Vantu::AreValidDelimiters(delimiters));
    CFormat f("a<v>b<g>|v|<", delimiters);
    EXPECT_STREQ("", f.GetDelimiters());
    EXPECT_STREQ("a<v>b<g>|v|<", f.GetText()) << "the global table is not expanded either";
    char spec[CFormat::kMaxSpecLength + 1] = "sentinel";
    EXPECT_EQ(-1, f.FindPlaceholder(0, "v", spec));
    EXPECT_FALSE(f.Substitute("v", "x", Vantu::PadValue));
    EXPECT_STREQ("a<v>b<g>|v|<", f.GetText());

    CString text("<g>|g|<");
    EXPECT_EQ(0, Vantu::ExpandGlobals(text, delimiters));
    EXPECT_STREQ("<g>|g|<", text.GetText());
  }
  EXPECT_TRUE(Vantu::AreValidDelimiters(nullptr));
  EXPECT_TRUE(Vantu::AreValidDelimiters("{}"));
  Vantu::ClearGlobalPlaceholders();
}

TEST(CFormatTest, NullArgumentsChangeNothing) {
  CFormat f("a<v>b");
  EXPECT_FALSE(f.Substitute(nullptr, "x", Vantu::PadValue));
  EXPECT_FALSE(f.Substitute("v", nullptr, Vantu::PadValue));
  EXPECT_FALSE(f.Substitute("v", "x", nullptr));
  char spec[CFormat::kMaxSpecLength + 1];
  EXPECT_EQ(-1, f.FindPlaceholder(0, nullptr, spec));
  EXPECT_STREQ("a<v>b", f.GetText());

  CString out;
  EXPECT_TRUE(Vantu::PadValue(nullptr, nullptr, out));
  EXPECT_STREQ("", out.GetText());
  char conversion = '?';
  char pad = '?';
  int32_t width = -1;
  EXPECT_FALSE(Vantu::ParseSpec(nullptr, conversion, pad, width));
  EXPECT_EQ(0, width);
}

class GlobalPlaceholders : public ::testing::Test {
 protected:
  ~GlobalPlaceholders() override { Vantu::ClearGlobalPlaceholders(); }
};

TEST_F(GlobalPlaceholders, EmptyTableLeavesTextAlone) {
  CFormat expanded("<a> stays");
  CFormat skipped("<a> stays", nullptr, CFormat::kSkipGlobals);
  EXPECT_STREQ("<a> stays", expanded.GetText());
  EXPECT_STREQ(expanded.GetText(), skipped.GetText());
}

TEST_F(GlobalPlaceholders, ExpandsEntriesAndNestedEntries) {
  Vantu::AddGlobalPlaceholder("a", "<b>-<b>");
  Vantu::AddGlobalPlaceholder("b", "B");
  CFormat f("[<a>|<b>|<c>]");
  EXPECT_STREQ("[B-B|B|<c>]", f.GetText());
  CFormat skipped("[<a>]", nullptr, CFormat::kSkipGlobals);
  EXPECT_STREQ("[<a>]", skipped.GetText());

  // Other delimiters: only {a} is a placeholder; the value's <b> is plain text then.
  CString text("{a}<a>");
  EXPECT_EQ(1, Vantu::ExpandGlobals(text, "{}"));
  EXPECT_STREQ("<b>-<b><a>", text.GetText());
}

TEST_F(GlobalPlaceholders, SelfReferenceEnds) {
  Vantu::AddGlobalPlaceholder("loop", "x<loop>");
  Vantu::AddGlobalPlaceholder("ping", "<pong>");
  Vantu::AddGlobalPlaceholder("pong", "<ping>");
  CString a("<loop>");
  const int32_t n = Vantu::ExpandGlobals(a);
  EXPECT_GT(n, 1);
  EXPECT_LE(n, 1000);
  EXPECT_EQ(std::string(static_cast<size_t>(n), 'x') + "<loop>", a.GetText());
  CString b("<ping>");
  EXPECT_LE(Vantu::ExpandGlobals(b), 1000);
  EXPECT_EQ('<', b.GetText()[0]);
}

// Found by the format fuzzer: a table entry that brings back its own
// placeholder grows the text to a thousand replacements, and a value that
// holds its own placeholder then went round once per byte of that text,
// moving the whole text each time.
TEST_F(GlobalPlaceholders, SelfReferringTableThenSelfReferringValue) {
  Vantu::AddGlobalPlaceholder("v", "x<v>");
  CFormat f("<v>");
  ASSERT_EQ(std::string(1000, 'x') + "<v>", f.GetText());
  EXPECT_TRUE(f.Substitute("v", "x<v>", Vantu::PadValue));
  EXPECT_EQ(std::string(1001, 'x') + "<v>", f.GetText());
}

}  // namespace
