/*
 * Tests reading an archive and judging the names in it. ReadDirectory parses the end record and
 * central directory into entries, and ReadData copies or inflates one entry's bytes. Separate
 * helpers judge names: whether a name stays under the target, whether it matches a pattern,
 * whether it is reserved or holds forbidden characters, how deep it goes, and whether a file
 * stands where a folder is needed. Archives come from ZipWriter and are then changed at offsets
 * that the writer's fixed layout determines, so each case breaks one field. CheckSizesAndOverlaps
 * takes the whole directory and, separately, the entries to be written.
 */
#include "tools/unzip/ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ZipWriter.h"

namespace {

// The four entries cover a folder, a deflated file, a stored file and an empty deflated file.
// ReadData must give back each one's original bytes, the empty one included.
TEST(ZipArchiveTest, ReadsStoredAndDeflatedEntries) {
  ZipWriter zip;
  zip.Add("novra3/", "", false);
  zip.Add("novra3/A.class", std::string(3000, 'a') + "tail", true);
  zip.Add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n", false);
  zip.Add("empty.txt", "", true);
  const std::string archive = zip.Finish();

  std::vector<Unzip::Entry> entries;
  Unzip::Fault error;
  ASSERT_TRUE(Unzip::ReadDirectory(archive, entries, error)) << error.message;
  ASSERT_EQ(4u, entries.size());
  // A name ending in '/' is read as a directory.
  EXPECT_TRUE(entries[0].IsDirectory());
  EXPECT_EQ("novra3/A.class", entries[1].name);
  std::string data;
  ASSERT_TRUE(Unzip::ReadData(archive, entries[1], data, error)) << error.message;
  EXPECT_EQ(std::string(3000, 'a') + "tail", data);
  ASSERT_TRUE(Unzip::ReadData(archive, entries[2], data, error)) << error.message;
  EXPECT_EQ("Manifest-Version: 1.0\r\n", data);
  ASSERT_TRUE(Unzip::ReadData(archive, entries[3], data, error)) << error.message;
  EXPECT_EQ("", data);
}

TEST(ZipArchiveTest, DamagedArchivesAreRefused) {
  ZipWriter zip;
  zip.Add("a.txt", "some text to check", true);
  const std::string good = zip.Finish();
  std::vector<Unzip::Entry> entries;
  Unzip::Fault error;
  ASSERT_TRUE(Unzip::ReadDirectory(good, entries, error));

  std::string flipped = good;
  // The local header is 30 bytes and "a.txt" adds 5, so data starts at 35 and byte 40 is the sixth
  // byte of the deflated data. The corruption must surface as kDamaged.
  flipped[40] ^= 0x55;  // inside the deflated data
  std::string data;
  EXPECT_FALSE(Unzip::ReadData(flipped, entries[0], data, error));
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(Unzip::kDamaged, error.status);

  // The cases are: nothing, the signature prefix alone, the good archive minus its last five
  // bytes, and zeros. None holds a whole end record, so each is "no archive" rather than
  // "damaged".
  const std::vector<std::string> broken = {"", "PK", good.substr(0, good.size() - 5), std::string(100, '\0')};
  for (const std::string& bytes : broken) {
    EXPECT_FALSE(Unzip::ReadDirectory(bytes, entries, error)) << bytes.size();
    EXPECT_EQ(Unzip::kNoArchive, error.status) << bytes.size();
  }
  // A central directory that points past the end of the file.
  std::string shifted = good;
  // Seventeen bytes into the 22-byte end record is the lowest byte of the directory's offset.
  // Setting it to 0x7f pushes the directory's start so that its declared size runs past the file's
  // end.
  shifted[shifted.size() - 6] = '\x7f';
  EXPECT_FALSE(Unzip::ReadDirectory(shifted, entries, error));
  EXPECT_EQ(Unzip::kDamaged, error.status);

  // Offset 0xFFFFFF lies far past this small archive. A method other than stored (0) or deflated
  // (8), the two ZipWriter writes, is reported as unsupported.
  Unzip::Entry wild = entries.empty() ? Unzip::Entry{} : entries[0];
  wild.localHeaderOffset = 0xFFFFFF;
  EXPECT_FALSE(Unzip::ReadData(good, wild, data, error));
  wild = Unzip::Entry{};
  wild.method = 12;
  EXPECT_FALSE(Unzip::ReadData(good, wild, data, error));
  EXPECT_EQ(Unzip::kUnsupported, error.status);
}

// Relative paths use '\\' between components, with "." and empty components dropped. A ".."
// anywhere, a leading slash of either kind, a drive letter, any ':' and the empty name are
// refused. "./" and "." pass with an empty path, which stands for the target itself.
TEST(ZipArchiveTest, EntriesStayInsideTheTarget) {
  const struct {
    const char* name;
    bool safe;
    const char* relative;
  } rows[] = {
      {"novra3/A.class", true, "novra3\\A.class"},
      {"./novra3//B.class", true, "novra3\\B.class"},
      {"novra3/", true, "novra3"},
      {"a\\b.txt", true, "a\\b.txt"},
      {"../evil.txt", false, ""},
      {"novra3/../../evil.txt", false, ""},
      {"novra3\\..\\evil", false, ""},
      {"/etc/passwd", false, ""},
      {"\\windows\\evil.dll", false, ""},
      {"C:/evil.txt", false, ""},
      {"C:evil.txt", false, ""},
      {"file.txt:stream", false, ""},
      {"", false, ""},
      {"./", true, ""},  // the target itself
      {".", true, ""},
      {"./a.txt", true, "a.txt"},
      {"a/./b.txt", true, "a\\b.txt"},
      {"./../evil.txt", false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name);
    // The sentinel means the output is compared only for safe names.
    std::string relative = "sentinel";
    EXPECT_EQ(row.safe, Unzip::SafeRelativePath(row.name, '\\', relative));
    if (row.safe) {
      EXPECT_EQ(row.relative, relative);
    }
  }
}

TEST(ZipArchiveTest, WildcardPatterns) {
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } rows[] = {
      {"META-INF/MANIFEST.MF", "META-INF/*", true},
      {"META-INF/", "META-INF/*", true},
      {"META-INF/sub/x", "META-INF/*", true},
      {"novra3/META-INF/x", "META-INF/*", false},
      {"a.class", "?.class", true},
      {"ab.class", "?.class", false},
      {"ab.class", "*.class", true},
      {"abc", "a*b*c", true},
      {"abxc", "a*b*c", true},
      {"abx", "a*b*c", false},
      {"*", "*", true},
      {"", "*", true},
      {"x", "", false},
      {"\u00E9.txt", "?.txt", true},
      {"\u00E9\u00E9.txt", "?.txt", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " ~ " << row.pattern);
    EXPECT_EQ(row.match, Unzip::MatchesPattern(row.name, row.pattern));
  }
}

// Device names match in any case, alone or before an extension, in any component, even with a
// space before the dot. A component ending in a dot or a space is also reserved. For COM and LPT
// the digits 1 to 9 count, and so do the UTF-8 superscripts one, two and three, but not 0, 10,
// superscript four, or the bare byte 0xB9.
TEST(ZipArchiveTest, NamesWindowsReservesAreFound) {
  const struct {
    const char* relative;
    bool reserved;
  } rows[] = {
      {"CON", true},          {"novra3\\con.txt", true}, {"nul", true},        {"Aux.class", true},
      {"a\\PRN\\b", true},    {"COM1", true},            {"lpt9.log", true},   {"NUL .txt", true},
      {"dir.\\file", true},   {"file.", true},           {"blank \\x", true},  {"trailing ", true},
      {"COM10", false},       {"COM0", false},           {"CONSOLE", false},   {"novra3\\A.class", false},
      {"a.b.c", false},       {"nullable.txt", false},   {".hidden", false},   {"LPT", false},
      {"CONIN$", true},       {"conout$.txt", true},     {"a\\Clock$", true}, {"COM\u00B9", true},
      {"lpt\u00B2.log", true}, {"COM\u00B3", true},       {"COM\u00B4", false}, {"CONIN", false},
      {"COM\xB9", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.relative);
    EXPECT_EQ(row.reserved, Unzip::HasReservedName(row.relative, '\\'));
  }
}

TEST(ZipArchiveTest, ArchivesThatWouldWriteTooMuchOrShareBytesAreRefused) {
  ZipWriter zip;
  zip.Add("a.txt", "first", false);
  zip.Add("b.txt", "second", true);
  const std::string archive = zip.Finish();
  std::vector<Unzip::Entry> entries;
  Unzip::Fault error;
  ASSERT_TRUE(Unzip::ReadDirectory(archive, entries, error));
  ASSERT_EQ(2u, entries.size());
  // Passing the same list twice means every entry is written.
  EXPECT_TRUE(Unzip::CheckSizesAndOverlaps(archive, entries, entries, error)) << error.message;

  // Declared sizes past the bound, alone or together.
  std::vector<Unzip::Entry> big = entries;
  // kMaxTotalSize on one entry plus 1 on the other puts the total one over the bound, so it is
  // refused with "more than" and kRefused. Dropping the 1 brings the total exactly to the bound,
  // which passes.
  big[0].size = static_cast<uint32_t>(Unzip::kMaxTotalSize);
  big[1].size = 1;
  error = {};
  EXPECT_FALSE(Unzip::CheckSizesAndOverlaps(archive, entries, big, error));
  EXPECT_NE(std::string::npos, error.message.find("more than"));
  EXPECT_EQ(Unzip::kRefused, error.status);
  big[1].size = 0;
  EXPECT_TRUE(Unzip::CheckSizesAndOverlaps(archive, entries, big, error)) << "exactly the bound is allowed";

  // Two entries whose data is the same bytes of the archive.
  std::vector<Unzip::Entry> overlapping = entries;
  // With both entries at one offset, the second's header and data would be read from the first's
  // bytes. This is refused as kDamaged with "overlap".
  overlapping[1].localHeaderOffset = overlapping[0].localHeaderOffset;
  error = {};
  EXPECT_FALSE(Unzip::CheckSizesAndOverlaps(archive, overlapping, overlapping, error));
  EXPECT_NE(std::string::npos, error.message.find("overlap"));
  EXPECT_EQ(Unzip::kDamaged, error.status);
}

// Each row is a fault a checker could have in one line: ranges compared only
// at equal offsets, ranges without the local header's name and extra field,
// the size bound counting entries that are not written, overlaps looked for
// among written entries only.
TEST(ZipArchiveTest, OverlapsAndTheBoundAreJudgedOnTheWholeArchive) {
  // The first entry's bytes run from first through first + 30 + 28 + 200 = first + 258. Its name
  // is 28 bytes and its data 200.
  ZipWriter zip;
  zip.Add("a-rather-long-entry-name.txt", std::string(200, 'a'), false);
  zip.Add("b.txt", "second", false);
  const std::string archive = zip.Finish();
  std::vector<Unzip::Entry> entries;
  Unzip::Fault error;
  ASSERT_TRUE(Unzip::ReadDirectory(archive, entries, error));
  ASSERT_EQ(2u, entries.size());
  const uint32_t first = entries[0].localHeaderOffset;
  const uint32_t nameStart = first + 30;
  const uint32_t dataStart = nameStart + static_cast<uint32_t>(entries[0].name.size());
  // A second copy of the second entry's local header, written inside the
  // first entry's name and inside its data.
  const struct {
    const char* what;
    uint32_t headerAt;
  } rows[] = {
      {"inside the first entry's data", dataStart + 100},
      // Past the first entry's header and as many bytes as its data has:
      // only its name's length reaches this far.
      {"in the bytes its name's length adds", dataStart + 190},
  };
  // The first row puts the copy at first + 158, inside the data. The second puts it at first +
  // 248, past first + 230 (header plus data length) but short of first + 258.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string bent = archive;
    // Copies the second entry's 30-byte local header and its 5-byte name "b.txt", so a valid
    // header for it stands at headerAt.
    bent.replace(row.headerAt, 30 + 5, archive.substr(entries[1].localHeaderOffset, 30 + 5));
    std::vector<Unzip::Entry> moved = entries;
    moved[1].localHeaderOffset = row.headerAt;
    error = {};
    EXPECT_FALSE(Unzip::CheckSizesAndOverlaps(bent, moved, moved, error));
    EXPECT_NE(std::string::npos, error.message.find("overlap")) << error.message;
    // The overlapping entry excluded from what is written: still refused.
    const std::vector<Unzip::Entry> onlyFirst = {moved[0]};
    error = {};
    // Excluding the moved entry from what is written still leaves it refused, because overlaps are
    // judged over the whole directory.
    EXPECT_FALSE(Unzip::CheckSizesAndOverlaps(bent, moved, onlyFirst, error));
  }

  // An entry that is not written may declare any size.
  std::vector<Unzip::Entry> huge = entries;
  // One byte over the bound on an entry left out of the written list still passes, because the
  // bound counts written entries only.
  huge[1].size = static_cast<uint32_t>(Unzip::kMaxTotalSize) + 1;
  const std::vector<Unzip::Entry> written = {huge[0]};
  EXPECT_TRUE(Unzip::CheckSizesAndOverlaps(archive, huge, written, error)) << error.message;
}

TEST(ZipArchiveTest, CharactersWindowsForbidsAndDepth) {
  // The forbidden characters shown are ? < > " | * and control characters such as tab and newline.
  for (const char* name : {"what?.txt", "a\\b<c", "x>y", "say\"hi\"", "pipe|d", "star*", "tab\there", "line\nfeed"}) {
    EXPECT_TRUE(Unzip::HasForbiddenCharacter(name)) << name;
  }
  // The '\\' separator, a single byte 0xE9, spaces, brackets and '%' all pass.
  for (const char* name : {"novra3\\NovraApplet.class", "caf\xE9.txt", "a b (1).txt", "100%"}) {
    EXPECT_FALSE(Unzip::HasForbiddenCharacter(name)) << name;
  }
  // Depth counts components split by the separator: "a\\b\\c" gives 3.
  EXPECT_EQ(1u, Unzip::Depth("a", '\\'));
  EXPECT_EQ(3u, Unzip::Depth("a\\b\\c", '\\'));
}

TEST(ZipArchiveTest, AFileWhereAFolderIsNeededClashes) {
  using Paths = std::vector<std::pair<std::string, bool>>;
  const struct {
    const char* what;
    Paths paths;
    const char* clash;  // "" for none
  } rows[] = {
      {"a tree", {{"a", true}, {"a\\b", false}, {"a\\c", true}, {"a\\c\\d", false}}, ""},
      {"the same file twice", {{"a\\b", false}, {"a\\b", false}}, ""},
      {"a file, then a folder below it", {{"a", false}, {"a\\b", false}}, "a"},
      {"a folder below, then the file", {{"a\\b", false}, {"a", false}}, "a"},
      {"names that sort between", {{"a", false}, {"a b", false}, {"a-c", false}, {"a\\d", false}}, "a"},
      {"a folder entry and a file of its name", {{"a", true}, {"A", false}}, "A"},
      {"letters beyond ASCII fold too", {{"\xC3\x89", false}, {"\xC3\xA9\\x", false}}, "\xC3\x89"},
      {"a final sigma is a sigma", {{"\xCF\x82", true}, {"\xCE\xA3", false}}, "\xCE\xA3"},
      {"a dotted capital I is no i", {{"\xC4\xB0", false}, {"i\\x", false}}, ""},
      {"case does not tell them apart", {{"Dir\\x", false}, {"dir", false}}, "dir"},
      {"a longer file name is no folder", {{"ab", false}, {"a\\b", false}}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string clash;
    // An empty expected clash means none is found and the output stays empty.
    EXPECT_EQ(*row.clash != '\0', Unzip::FindClash(row.paths, '\\', clash));
    EXPECT_EQ(row.clash, clash);
  }
}

// Every entry the central directory holds, or nothing: the directory's own
// offset and size say where it ends, and the end record's counts must agree
// with what it holds.
TEST(ZipArchiveTest, TheEndRecordAndTheDirectoryAgree) {
  ZipWriter zip;
  zip.Add("a.txt", "first", false);
  zip.Add("b.txt", "second", true);
  zip.Add("c.txt", "third", false);
  const std::string good = zip.Finish();
  // ZipWriter writes the end record as the last 22 bytes, with no comment.
  const size_t end = good.size() - 22;
  const auto put16 = [](std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  const auto get32 = [](const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  // This disk's entry count sits 8 bytes into the end record and the total count 10 bytes in.
  const auto counts = [&](uint16_t onThisDisk, uint16_t total) {
    std::string bytes = good;
    put16(bytes, end + 8, onThisDisk);
    put16(bytes, end + 10, total);
    return bytes;
  };
  // The directory size sits 12 bytes into the end record, and the writer puts the directory right
  // before the record. The last central entry is 46 header bytes plus "c.txt". A change of -5
  // drops that name, and -40 ends the directory 6 bytes into its header.
  const auto directorySize = [&](int32_t change) {
    std::string bytes = good;
    const uint32_t size = get32(bytes, end + 12) + static_cast<uint32_t>(change);
    for (int i = 0; i < 4; ++i) bytes[end + 12 + i] = static_cast<char>(size >> (8 * i));
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
    // A this-disk count that differs from the total is taken as a multi-disk archive, so it is
    // unsupported rather than damaged.
    Unzip::Status status;  // kDone: read whole
  } rows[] = {
      {"counts that agree", good, Unzip::kDone},
      {"one entry fewer counted", counts(2, 2), Unzip::kDamaged},
      {"one entry more counted", counts(4, 4), Unzip::kDamaged},
      {"a directory that ends inside its last entry", directorySize(-5), Unzip::kDamaged},
      {"a directory that ends inside its last entry's header", directorySize(-40), Unzip::kDamaged},
      {"a count for this disk other than the total", counts(2, 3), Unzip::kUnsupported},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Unzip::Entry> entries;
    Unzip::Fault fault;
    const bool read = Unzip::ReadDirectory(row.bytes, entries, fault);
    EXPECT_EQ(row.status == Unzip::kDone, read) << fault.message;
    if (read) {
      EXPECT_EQ(3u, entries.size());
    } else {
      EXPECT_EQ(row.status, fault.status) << fault.message;
    }
  }
}

TEST(ZipArchiveTest, DataBeforeTheArchiveAndSplitArchives) {
  ZipWriter zip;
  zip.Add("a.txt", "first", false);
  zip.Add("b.txt", "second", true);
  const std::string plain = zip.Finish();
  // A stub in front whose offsets were left as they were.
  const std::string stubbed = std::string(1000, 'S') + plain;
  std::vector<Unzip::Entry> entries;
  Unzip::Fault error;
  // The offsets still count from the start of plain, yet names and data must come out right and
  // show no overlap. The reader has to place them 1000 bytes later.
  ASSERT_TRUE(Unzip::ReadDirectory(stubbed, entries, error)) << error.message;
  ASSERT_EQ(2u, entries.size());
  for (const auto& entry : entries) {
    std::string data;
    EXPECT_TRUE(Unzip::ReadData(stubbed, entry, data, error)) << error.message;
    EXPECT_EQ(entry.name == "a.txt" ? "first" : "second", data);
  }
  EXPECT_TRUE(Unzip::CheckSizesAndOverlaps(stubbed, entries, entries, error)) << error.message;

  // One part of a split archive: its end record names other disks.
  std::string split = plain;
  // Six bytes into the end record is the disk where the directory starts. A value of 1 means the
  // directory is on another part.
  split[split.size() - 22 + 6] = 1;  // the disk where the directory starts
  EXPECT_FALSE(Unzip::ReadDirectory(split, entries, error));
  EXPECT_EQ("split archives are not supported", error.message);
  EXPECT_EQ(Unzip::kUnsupported, error.status);

  // An entry whose sizes or offset live in a zip64 field (0xFFFFFFFF in the
  // central directory), whatever the end record says.
  for (const size_t field : {20, 24, 42}) {
    std::string zip64 = plain;
    const size_t central = zip64.rfind("PK\x01\x02");
    zip64.replace(central + field, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_FALSE(Unzip::ReadDirectory(zip64, entries, error)) << field;
    EXPECT_EQ("zip64 entries are not supported", error.message) << field;
    EXPECT_EQ(Unzip::kUnsupported, error.status) << field;
  }
}

}  // namespace
