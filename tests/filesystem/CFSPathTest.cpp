/*
 * Checks the local path definition and CFSPath by running tables of native texts through one
 * operation each and comparing the status name and the whole text. That text is the locator in
 * brackets followed by the normalised native text, so a local path without a locator reads
 * "[]C:\\x". The tables pin down several rules: how GetRoot finds drive, drive-relative, share and
 * separator roots; how SetLocal trims one trailing separator; how parts are split out and put back
 * together; how display text is shortened; and which names IsPlainName accepts. Name, from the
 * test support, turns an RStatus into the text the rows compare against.
 */
#include "library/filesystem/CFSPath.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Paths.h"

using Vantu::CFSPath;
using Vantu::CString;
using Vantu::gLocalPathDefinition;
using Vantu::RStatus;
using Vantu::Testing::Name;

namespace {

// Binds a new path through SetLocal, which, as the tables show, ties it to gLocalPathDefinition
// with an empty locator, so every text built here starts with "[]".
CFSPath Local(const char* native) {
  CFSPath path;
  path.SetLocal(native);
  return path;
}


// Each row holds the length GetRoot returns and the root text it writes, and -1 always comes with
// an empty root. For "C:dir\\x" the root runs through the first separator after the drive-relative
// name, "C:dir\\", 6 characters. A colon that is not the second character gives no root at all.
TEST(CFSPathTest, LocalRoots) {
  const struct {
    const char* native;
    int32_t length;
    const char* root;
  } rows[] = {
      {"C:\\dir", 3, "C:\\"},
      {"C:dir\\x", 6, "C:dir\\"},
      {"C:", 2, "C:"},
      {"C:dir", 5, "C:dir"},
      {"a:b", 3, "a:b"},
      {"ab:c", -1, ""},
      {":x", -1, ""},
      {"\\\\srv\\share\\dir", 11, "\\\\srv\\share"},
      {"\\\\srv\\share", 11, "\\\\srv\\share"},
      {"\\\\srv", -1, ""},
      {"\\\\", -1, ""},
      {"x\\\\srv\\share\\y", 12, "x\\\\srv\\share"},  // a doubled separator anywhere starts a share
      {"\\dir", 1, "\\"},
      {"\\", 1, "\\"},
      {"dir\\x", -1, ""},
      {"", -1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "[" << row.native << "]");
    // Preset text, so a row that expects an empty root proves the call overwrote its output rather
    // than leaving it alone.
    CString root("sentinel");
    EXPECT_EQ(row.length, gLocalPathDefinition.GetRoot(row.native, root));
    EXPECT_STREQ(row.root, root.GetText());
  }
  EXPECT_EQ('\\', gLocalPathDefinition.GetSeparator());
  EXPECT_EQ('.', gLocalPathDefinition.GetExtensionSeparator());
  // The local definition reports its limits as fixed numbers, whatever the text.
  EXPECT_EQ(259, gLocalPathDefinition.GetMaxPathLength());
  EXPECT_EQ(255, gLocalPathDefinition.GetMaxNameLength());
  CString root("sentinel");
  // A null native text is handled like one with no root: -1, and the output is still cleared.
  EXPECT_EQ(-1, gLocalPathDefinition.GetRoot(nullptr, root));
  EXPECT_STREQ("", root.GetText());
}

// SetLocal trims at most one trailing separator, and never one that belongs to a root given
// without it. A bare drive or drive-relative name gains a separator ("C:" becomes "C:\\", "C:dir"
// becomes "C:dir\\"), and so does a share root given bare. The same share root written with its
// separator loses it, because that separator lies past the 11-character root.
TEST(CFSPathTest, SetLocalNormalises) {
  const struct {
    const char* native;
    const char* text;
  } rows[] = {
      {"C:", "[]C:\\"},
      {"C:\\", "[]C:\\"},
      {"C:\\dir\\", "[]C:\\dir"},
      {"C:\\dir", "[]C:\\dir"},
      {"C:dir", "[]C:dir\\"},
      {"dir\\", "[]dir\\"},
      {"a\\b\\\\", "[]a\\b\\"},  // only one trailing separator goes
      {"", "[]"},
      {"\\\\srv\\share", "[]\\\\srv\\share\\"},
      {"\\\\srv\\share\\", "[]\\\\srv\\share"},  // the trailing separator is not part of the root
      {"\\\\srv\\share\\dir\\", "[]\\\\srv\\share\\dir"},
      // A root that already ends in a separator still loses a trailing one
      // that is not the text's first: the one after an empty share name.
      {"\\\\srv\\", "[]\\\\srv"},
      {"\\", "[]\\"},
      {"f.txt", "[]f.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.native);
    const CFSPath path = Local(row.native);
    EXPECT_STREQ(row.text, path.GetText());
    // Every row, the empty text included, leaves a valid path bound to the local definition.
    EXPECT_TRUE(path.IsValid());
    EXPECT_EQ(&gLocalPathDefinition, path.GetDefinition());
  }
}

// SetText replaces only the native part and keeps the locator. An empty or null text and a locator
// holding ']' are ignored, and the path stays as it was. On a path that was never bound, SetText
// does nothing: the path stays invalid and its locator empty.
TEST(CFSPathTest, SetTextKeepsLocatorAndIgnoresEmptyText) {
  CFSPath path = Local("C:\\a");
  path.SetLocator("host");
  EXPECT_STREQ("[host]C:\\a", path.GetText());
  path.SetText("D:\\b\\");
  EXPECT_STREQ("[host]D:\\b", path.GetText());
  EXPECT_STREQ("D:\\b", path.GetNative());
  path.SetText("");
  path.SetText(nullptr);
  EXPECT_STREQ("[host]D:\\b", path.GetText());
  CString locator("sentinel");
  path.GetLocator(locator);
  EXPECT_STREQ("host", locator.GetText());

  path.SetLocator("bad]locator");
  EXPECT_STREQ("[host]D:\\b", path.GetText()) << "a locator may not hold ']'";

  // The argument points into the path's own native text. The expected result shows the overlap
  // does no harm.
  path.SetText(path.GetNative());  // its own text
  EXPECT_STREQ("[host]D:\\b", path.GetText());

  CFSPath unbound;
  unbound.SetText("C:\\x");
  EXPECT_STREQ("", unbound.GetText());
  EXPECT_FALSE(unbound.IsValid());
  unbound.GetLocator(locator);
  EXPECT_STREQ("", locator.GetText());
}

// Append takes exactly one component. Anything holding a separator, or starting with a drive as
// "D:" and "D:x" do, is refused with E_BadArgument and the path is kept. "ab:c", which GetRoot
// does not read as a root, and ".." go in as written. An empty component leaves a trailing
// separator, and appending to the empty path gives a rooted one.
TEST(CFSPathTest, AppendAddsOneComponent) {
  const struct {
    const char* native;
    const char* component;
    const char* status;
    const char* text;
  } rows[] = {
      {"C:\\", "x", "Ok", "[]C:\\x"},
      {"C:\\d", "x", "Ok", "[]C:\\d\\x"},
      {"dir\\", "x", "Ok", "[]dir\\x"},
      {"", "x", "Ok", "[]\\x"},  // the empty path becomes rooted
      {"C:\\d", "", "Ok", "[]C:\\d\\"},
      {"C:\\d", "a\\b", "E_BadArgument", "[]C:\\d"},
      {"C:\\d", "D:", "E_BadArgument", "[]C:\\d"},
      {"C:\\d", "D:x", "E_BadArgument", "[]C:\\d"},
      {"C:\\d", "\\", "E_BadArgument", "[]C:\\d"},
      {"C:\\d", "ab:c", "Ok", "[]C:\\d\\ab:c"},
      {"C:\\d", "..", "Ok", "[]C:\\d\\.."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.native << " + " << row.component);
    CFSPath path = Local(row.native);
    EXPECT_EQ(row.status, Name(path.Append(row.component)));
    EXPECT_STREQ(row.text, path.GetText());
  }
  CFSPath path = Local("C:\\d");
  // A null component and an unbound path are both refused, and the unbound path stays empty.
  EXPECT_EQ("E_BadArgument", Name(path.Append(nullptr)));
  CFSPath unbound;
  EXPECT_EQ("E_BadArgument", Name(unbound.Append("x")));
  EXPECT_STREQ("", unbound.GetText());
}

// Each row lists the seven parts, selectors 0 to 6 from kVolume to kExtension, as whole part
// texts. The extension starts after the file name's first dot, so "f.tar.gz" splits into "f" and
// "tar.gz". A leading dot, as in ".profile", leaves an empty base name. A path with no root has
// empty volume, directory and path-without-volume parts but still has a parent. "C:dir" is treated
// as a volume whose directory is the root separator.
TEST(CFSPathTest, GetPartOfEverySelector) {
  const char* kEmpty = "[]";
  const struct {
    const char* native;
    const char* parts[7];  // kVolume .. kExtension, whole texts
  } rows[] = {
      {"C:\\a\\b\\f.tar.gz",
       {"[]C:\\", "[]\\a\\b", "[]\\a\\b\\f.tar.gz", "[]C:\\a\\b", "[]f.tar.gz", "[]f", "[]tar.gz"}},
      {"C:\\f.txt", {"[]C:\\", "[]\\", "[]\\f.txt", "[]C:\\", "[]f.txt", "[]f", "[]txt"}},
      {"f.txt", {kEmpty, kEmpty, kEmpty, kEmpty, "[]f.txt", "[]f", "[]txt"}},
      {"C:\\", {"[]C:\\", "[]\\", "[]\\", "[]C:\\", kEmpty, kEmpty, kEmpty}},
      {"\\", {"[]\\", "[]\\", "[]\\", "[]\\", kEmpty, kEmpty, kEmpty}},
      {"C:\\dir\\noext", {"[]C:\\", "[]\\dir", "[]\\dir\\noext", "[]C:\\dir", "[]noext", "[]noext", kEmpty}},
      {"C:\\d\\.profile", {"[]C:\\", "[]\\d", "[]\\d\\.profile", "[]C:\\d", "[].profile", kEmpty, "[]profile"}},
      {"\\\\srv\\share\\dir\\f.x",
       {"[]\\\\srv\\share\\", "[]\\dir", "[]\\dir\\f.x", "[]\\\\srv\\share\\dir", "[]f.x", "[]f", "[]x"}},
      {"\\\\srv\\share\\", {"[]\\\\srv\\share\\", "[]\\", "[]\\", "[]\\\\srv\\share\\", kEmpty, kEmpty, kEmpty}},
      {"\\\\srv\\share\\f.x", {"[]\\\\srv\\share\\", "[]\\", "[]\\f.x", "[]\\\\srv\\share\\", "[]f.x", "[]f", "[]x"}},
      {"a\\b", {kEmpty, kEmpty, kEmpty, "[]a", "[]b", "[]b", kEmpty}},
      {"C:dir", {"[]C:dir\\", "[]\\", "[]\\", "[]C:dir\\", kEmpty, kEmpty, kEmpty}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.native);
    const CFSPath path = Local(row.native);
    for (int32_t which = 0; which <= 6; ++which) {
      SCOPED_TRACE(testing::Message() << "part " << which);
      CFSPath part;
      EXPECT_EQ("Ok", Name(path.GetPart(which, part)));
      EXPECT_STREQ(row.parts[which], part.GetText());
      // Every part, even an empty one, is bound to the local definition.
      EXPECT_EQ(&gLocalPathDefinition, part.GetDefinition());
    }
  }
}

TEST(CFSPathTest, GetPartEdges) {
  const CFSPath path = Local("C:\\a\\f.txt");
  CFSPath part = Local("C:\\keep");
  // Selector 7 lies past kExtension, yet the call still reports Ok and overwrites the preset path.
  EXPECT_EQ("Ok", Name(path.GetPart(7, part)));
  EXPECT_STREQ("[]", part.GetText()) << "an unknown selector gives the empty path";

  // The locator travels with volume, path-without-volume and parent only.
  CFSPath located = Local("C:\\a\\f.txt");
  located.SetLocator("L");
  const struct {
    int32_t which;
    const char* text;
  } rows[] = {{CFSPath::kVolume, "[L]C:\\"},  {CFSPath::kDirectory, "[]\\a"}, {CFSPath::kPathNoVolume, "[L]\\a\\f.txt"},
              {CFSPath::kParent, "[L]C:\\a"}, {CFSPath::kFileName, "[]f.txt"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.which);
    EXPECT_EQ("Ok", Name(located.GetPart(row.which, part)));
    EXPECT_STREQ(row.text, part.GetText());
  }

  // A path may receive its own part.
  CFSPath self = Local("C:\\a\\b\\c");
  // The output is the source object itself, and the result is still the correct parent.
  EXPECT_EQ("Ok", Name(self.GetPart(CFSPath::kParent, self)));
  EXPECT_STREQ("[]C:\\a\\b", self.GetText());

  CFSPath empty = Local("");
  CFSPath result = Local("C:\\x");
  EXPECT_EQ("E_BadArgument", Name(empty.GetPart(CFSPath::kParent, result)));
  EXPECT_FALSE(result.IsValid()) << "an empty native text unbinds the result";

  CFSPath unbound;
  CFSPath untouched = Local("C:\\x");
  // An unbound source is refused before the output is written, so the output keeps its earlier
  // text.
  EXPECT_EQ("E_BadArgument", Name(unbound.GetPart(CFSPath::kParent, untouched)));
  EXPECT_STREQ("[]C:\\x", untouched.GetText());
}

// GetPartText delivers the name parts as plain text. kParent is refused with E_BadArgument, and
// the output keeps its preset text. A file name without a dot gives an empty extension.
TEST(CFSPathTest, GetPartText) {
  const CFSPath path = Local("C:\\a\\f.tar.gz");
  CString out("sentinel");
  EXPECT_EQ("E_BadArgument", Name(path.GetPartText(CFSPath::kParent, out)));
  EXPECT_STREQ("sentinel", out.GetText());
  EXPECT_EQ("Ok", Name(path.GetPartText(CFSPath::kFileName, out)));
  EXPECT_STREQ("f.tar.gz", out.GetText());
  EXPECT_EQ("Ok", Name(path.GetPartText(CFSPath::kBaseName, out)));
  EXPECT_STREQ("f", out.GetText());
  EXPECT_EQ("Ok", Name(path.GetPartText(CFSPath::kExtension, out)));
  EXPECT_STREQ("tar.gz", out.GetText());
  EXPECT_EQ("Ok", Name(Local("C:\\noext").GetPartText(CFSPath::kExtension, out)));
  EXPECT_STREQ("", out.GetText());
}

// A null argument counts as a part not given; a row with no parts keeps the old text. Without a
// given volume the directory gets a leading separator, so both "a" and "\\a" come out as "\\a". An
// empty volume counts as given and leaves "a" relative. An extension on its own comes out with no
// dot.
TEST(CFSPathTest, SetFromParts) {
  const struct {
    const char *volume, *directory, *base, *extension;
    const char* text;
  } rows[] = {
      {"C:\\", "a", "f", "txt", "[]C:\\a\\f.txt"},
      {nullptr, "a", nullptr, nullptr, "[]\\a"},
      {nullptr, "\\a", nullptr, nullptr, "[]\\a"},
      {nullptr, nullptr, "f", nullptr, "[]f"},
      {nullptr, nullptr, nullptr, "txt", "[]txt"},
      {"", "a", "f", nullptr, "[]a\\f"},  // an empty volume counts as given
      {nullptr, nullptr, nullptr, nullptr, "[]C:\\keep"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text);
    CFSPath path = Local("C:\\keep");
    path.SetFromParts(row.volume, row.directory, row.base, row.extension);
    EXPECT_STREQ(row.text, path.GetText());
  }
}

// HasRoot holds for any text with a root, and IsRoot only when the root is the whole normalised
// text. That is true of "C:", "C:dir" and a bare share. IsEqual compares whole texts after
// normalising: case counts, and so does the locator.
TEST(CFSPathTest, RootAndEqualityQueries) {
  const struct {
    const char* native;
    bool hasRoot;
    bool isRoot;
  } rows[] = {
      {"C:\\", true, true},           {"\\", true, true},           {"C:", true, true},
      {"C:\\a", true, false},         {"a", false, false},          {"", false, false},
      {"\\\\srv\\share", true, true}, {"\\\\srv\\share\\d", true, false}, {"C:dir", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.native);
    const CFSPath path = Local(row.native);
    EXPECT_EQ(row.hasRoot, path.HasRoot());
    EXPECT_EQ(row.isRoot, path.IsRoot());
  }
  EXPECT_FALSE(Local("C:\\A").IsEqual(Local("C:\\a")));
  EXPECT_TRUE(Local("C:\\a\\").IsEqual(Local("C:\\a")));
  CFSPath located = Local("C:\\a");
  located.SetLocator("x");
  EXPECT_FALSE(located.IsEqual(Local("C:\\a")));
  CFSPath unbound;
  EXPECT_FALSE(unbound.HasRoot());
  EXPECT_FALSE(unbound.IsRoot());
  // Two unbound paths share their lack of a definition, but an unbound path and a local one do
  // not.
  EXPECT_TRUE(unbound.HasSameDefinition(CFSPath()));
  EXPECT_FALSE(unbound.HasSameDefinition(Local("C:\\")));
}

// ToNative fails on an unbound path and leaves the output as it was. On a bound path it gives the
// normalised native text. FromNative normalises the way SetLocal does, so "D:" becomes "D:\\".
TEST(CFSPathTest, ToNativeAndFromNative) {
  CString native("sentinel");
  EXPECT_EQ("Failure", Name(gLocalPathDefinition.ToNative(CFSPath(), native)));
  EXPECT_STREQ("sentinel", native.GetText());
  EXPECT_EQ("Ok", Name(gLocalPathDefinition.ToNative(Local("C:\\x\\"), native)));
  EXPECT_STREQ("C:\\x", native.GetText());
  CFSPath path;
  EXPECT_EQ("Ok", Name(gLocalPathDefinition.FromNative("D:", path)));
  EXPECT_STREQ("[]D:\\", path.GetText());
}

// A limit of -1 or 0 means no limit. Otherwise whole directories after the root are folded into
// "..." until the text fits. Example: "C:\\aaaa\\b\\c\\f.txt" is 17 characters, and folding "aaaa"
// gives 16, which meets limit 16. When no root-plus-"..." form fits, the bare file name is shown.
// A name still too long is cut and ends in " ...", shrinking to as many dots as fit.
TEST(CFSPathTest, DisplayText) {
  const struct {
    const char* native;
    int32_t maxLength;
    const char* expected;
  } rows[] = {
      {"C:\\a\\b\\c\\f.txt", -1, "C:\\a\\b\\c\\f.txt"},
      {"C:\\a\\b\\c\\f.txt", 0, "C:\\a\\b\\c\\f.txt"},
      {"C:\\a\\b\\c\\f.txt", 14, "C:\\a\\b\\c\\f.txt"},
      {"C:\\aaaa\\b\\c\\f.txt", 16, "C:\\...\\b\\c\\f.txt"},
      {"C:\\aaa\\b\\c\\f.txt", 15, "C:\\...\\c\\f.txt"},  // "..." is no shorter than "aaa"
      {"C:\\aaa\\bbb\\c\\f.txt", 15, "C:\\...\\c\\f.txt"},
      {"C:\\aaa\\bbb\\ccc\\f.txt", 13, "C:\\...\\f.txt"},
      {"C:\\aaa\\bbb\\ccc\\f.txt", 11, "f.txt"},
      {"C:\\aaa\\longfilename.txt", 10, "longfi ..."},
      {"relative\\dir\\f.txt", 8, "f.txt"},  // no root: straight to the file name
      {"C:\\aaa\\longname", 4, " ..."},
      {"C:\\aaa\\longname", 3, "..."},
      {"C:\\aaa\\longname", 1, "."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.native << " max " << row.maxLength);
    CString out;
    EXPECT_EQ("Ok", Name(Local(row.native).GetDisplayText(out, row.maxLength, nullptr)))
        << row.native << " max " << row.maxLength;
    EXPECT_STREQ(row.expected, out.GetText());
  }

  CString out;
  const CFSPath other = Local("C:\\dir\\other.txt");
  // With a reference path in the same directory only the file name is shown; for another directory
  // the whole text is.
  EXPECT_EQ("Ok", Name(Local("C:\\dir\\f.txt").GetDisplayText(out, -1, &other)));
  EXPECT_STREQ("f.txt", out.GetText());
  EXPECT_EQ("Ok", Name(Local("C:\\else\\f.txt").GetDisplayText(out, -1, &other)));
  EXPECT_STREQ("C:\\else\\f.txt", out.GetText());

  // The empty path cannot be displayed, and the output is emptied.
  EXPECT_EQ("Failure", Name(Local("").GetDisplayText(out, -1, nullptr)));
  EXPECT_STREQ("", out.GetText());
}

// The rows show what a plain name must be: one component of 1 to 255 characters. It holds no
// separator, colon, wildcard, quote, angle bracket, bar or control character. It does not end in a
// dot or space and is not made only of dots. It is not a reserved device name, whether that name
// stands alone, has an extension, or has a space before the extension. "COM10" and a bare "LPT"
// pass, while "COM1" and "lpt9.dat" do not.
TEST(CFSPathTest, IsPlainName) {
  // Exactly as long as GetMaxNameLength allows; the name one character longer fails below.
  const std::string longest(255, 'n');
  const struct {
    const char* name;
    bool plain;
  } rows[] = {
      {"novra", true},
      {"DAZizarud (1).exe", true},
      {".hidden", true},
      {"a..b", true},
      {"T\xE9l\xE9" "chargements", true},
      {"console", true},
      {"COM10", true},
      {"LPT", true},
      {longest.c_str(), true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {"a/b", false},
      {"/", false},
      {"a\\b", false},
      {"C:", false},
      {"x:y", false},
      {"what?", false},
      {"a*", false},
      {"\"q\"", false},
      {"<a>", false},
      {"a|b", false},
      {"tab\there", false},
      {"line\r\n", false},
      {"a.", false},
      {"a ", false},
      {"NUL", false},
      {"nul.txt", false},
      {"Con .log", false},
      {"aux", false},
      {"COM1", false},
      {"lpt9.dat", false},
      {"COM\xB9", false},
      {"CONIN$", false},
      {"clock$", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.plain, Vantu::IsPlainName(row.name));
  }
  EXPECT_FALSE(Vantu::IsPlainName((longest + "n").c_str())) << "past the longest name";
  // A null name is never plain.
  EXPECT_FALSE(Vantu::IsPlainName(nullptr));
}

}  // namespace
