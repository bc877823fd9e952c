// The checks unzip.exe makes before it writes the first file: each refusal
// with the status it gives, and what passes.
#include "tools/unzip/Extraction.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ZipWriter.h"

namespace {

// This is the target most rows use. With '\\' as the separator, every relative path in the items
// comes out with backslashes.
constexpr char kDirectory[] = "C:\\target";

// Runs the checks on an archive that must be refused, records a failure if it passes, and returns
// the fault so the caller can test its status and message. Messages name the archive as "x.jar".
Unzip::Fault Refusal(const std::string& archive, const Unzip::Selection& selection = {}) {
  Unzip::Extraction extraction;
  Unzip::Fault fault;
  EXPECT_FALSE(Unzip::CheckExtraction(archive, "x.jar", selection, kDirectory, '\\', extraction, fault));
  return fault;
}

TEST(ExtractionTest, EachCheckGivesItsOwnStatus) {
  const struct {
    const char* what;
    const char* name;
    Unzip::Status status;
    const char* message;
  } rows[] = {
      {"outside the target", "../evil.class", Unzip::kRefused, "refusing entry outside the target directory: ../evil.class"},
      {"a device name", "novra/CON.class", Unzip::kRefused, "refusing entry with a name Windows reserves: novra/CON.class"},
      {"a forbidden character", "novra/a?b", Unzip::kRefused,
       "refusing entry with a character Windows forbids in a name: novra/a?b"},
  };
  // Each bad entry follows a good deflated one, so the refusal must come from the bad entry. The
  // message must name that entry exactly.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ZipWriter zip;
    zip.Add("novra/ok.class", "fine", true);
    zip.Add(row.name, "bad", false);
    const Unzip::Fault fault = Refusal(zip.Finish());
    EXPECT_EQ(row.status, fault.status);
    EXPECT_EQ(row.message, fault.message);
  }

  // "novra" is a file, yet "novra/A.class" needs it as a folder.
  ZipWriter clash;
  clash.Add("novra", "a file", false);
  clash.Add("novra/A.class", "under it", false);
  EXPECT_EQ(Unzip::kRefused, Refusal(clash.Finish()).status);

  ZipWriter one;
  one.Add("novra/A.class", "data", true);
  const std::string archive = one.Finish();
  // A members pattern that matches nothing gives kNoMatch rather than an empty extraction.
  Unzip::Selection missing;
  missing.members = {"other/*"};
  const Unzip::Fault noMatch = Refusal(archive, missing);
  EXPECT_EQ(Unzip::kNoMatch, noMatch.status);

  // Text with no end record is reported as not an archive, and the message starts with the
  // archive's name.
  const Unzip::Fault notZip = Refusal("no archive at all, only text");
  EXPECT_EQ(Unzip::kNoArchive, notZip.status);
  EXPECT_EQ(0u, notZip.message.find("x.jar: not a zip archive")) << notZip.message;

  // Each of the archive as a whole names the archive.
  std::string counted = archive;
  // ZipWriter ends the archive with a 22-byte end record and no comment. The total count sits 10
  // bytes into it (size - 12) and this disk's count 8 bytes in (size - 14). Two entries claimed
  // for one makes the record disagree with the directory.
  counted[counted.size() - 12] = 2;  // the end record's total count
  counted[counted.size() - 14] = 2;  // and this disk's
  const Unzip::Fault miscounted = Refusal(counted);
  EXPECT_EQ(Unzip::kDamaged, miscounted.status);
  EXPECT_EQ(0u, miscounted.message.find("x.jar: damaged archive")) << miscounted.message;
}

TEST(ExtractionTest, WhatPassesComesInTheArchivesOrder) {
  ZipWriter zip;
  zip.Add("novra3/", "", false);
  zip.Add("novra3/A.class", std::string(5000, 'a'), true);
  zip.Add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n", false);
  zip.Add("org/novra/B.class", "b", false);
  Unzip::Selection selection;
  selection.excluded = {"META-INF/*"};
  Unzip::Extraction extraction;
  Unzip::Fault fault;
  ASSERT_TRUE(Unzip::CheckExtraction(zip.Finish(), "x.jar", selection, kDirectory, '\\', extraction, fault))
      << fault.message;
  ASSERT_EQ(3u, extraction.items.size());
  EXPECT_EQ("novra3", extraction.items[0].relative);
  EXPECT_TRUE(extraction.items[0].entry.IsDirectory());
  EXPECT_EQ("novra3\\A.class", extraction.items[1].relative);
  // The item carries the declared uncompressed size even though the data is stored deflated.
  EXPECT_EQ(5000u, extraction.items[1].entry.size);
  EXPECT_EQ("org\\novra\\B.class", extraction.items[2].relative);
}

// The bounds are what the usage text says: a file under 64 folders and the
// 64th folder pass, one more is refused; a file's full path may be 259
// UTF-16 units, a folder's 247.
TEST(ExtractionTest, TheBoundsAreExact) {
  // nested(n, last) gives n "d/" components followed by last. An empty last leaves a trailing '/',
  // which makes the entry a folder, as the folder rows need.
  const auto nested = [](int folders, const std::string& last) {
    std::string name;
    for (int i = 0; i < folders; ++i) name += "d/";
    return name + last;
  };
  // A target whose full path leaves room for exactly n units below it: the
  // directory, a separator, then the entry.
  const auto target = [](size_t length) { return "C:\\" + std::string(length - 3, 't'); };
  // target(200) is "C:\\" plus 197 letters, 200 units in all. A file of 58 letters makes 200 + 1 +
  // 58 = 259, which passes, and 59 fails. For folders, 46 letters gives 247 and 47 gives 248. A
  // file at 250 units inside the 248-unit folder is refused by the folder's bound.
  const struct {
    const char* what;
    std::string directory;
    std::string entry;
    bool passes;
  } rows[] = {
      {"a file under 64 folders", kDirectory, nested(64, "x.txt"), true},
      {"a file under 65 folders", kDirectory, nested(65, "x.txt"), false},
      {"the 64th folder", kDirectory, nested(64, ""), true},
      {"the 65th folder", kDirectory, nested(65, ""), false},
      {"a file whose full path is 259 units", target(200), std::string(58, 'f'), true},
      {"a file whose full path is 260 units", target(200), std::string(59, 'f'), false},
      {"a folder whose full path is 247 units", target(200), std::string(46, 'g') + "/", true},
      {"a folder whose full path is 248 units", target(200), std::string(47, 'g') + "/", false},
      {"a file in a folder of 248 units", target(200), std::string(47, 'g') + "/f", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ZipWriter zip;
    // Names ending in '/' are folder entries and get no data. Every other name gets one byte.
    zip.Add(row.entry, row.entry.back() == '/' ? "" : "x", false);
    Unzip::Extraction extraction;
    Unzip::Fault fault;
    EXPECT_EQ(row.passes,
              Unzip::CheckExtraction(zip.Finish(), "x.jar", {}, row.directory, '\\', extraction, fault))
        << fault.message;
    // For a refused row only the status is checked, not the message.
    if (!row.passes) {
      EXPECT_EQ(Unzip::kRefused, fault.status);
    }
  }
}

// What bsdtar and others write: a "./" entry for the target itself, and "."
// inside names.
TEST(ExtractionTest, DotComponentsNameWhatThePeersRead) {
  ZipWriter zip;
  zip.Add("./", "", false);
  zip.Add("./a.txt", "a", false);
  zip.Add("./dir/", "", false);
  zip.Add("dir/./b.txt", "b", false);
  Unzip::Extraction extraction;
  Unzip::Fault fault;
  ASSERT_TRUE(Unzip::CheckExtraction(zip.Finish(), "x.jar", {}, kDirectory, '\\', extraction, fault)) << fault.message;
  // The "./" entry names the target itself and yields no item. "./dir/" and "dir/./b.txt" lose
  // their dot components.
  ASSERT_EQ(3u, extraction.items.size()) << "the target itself is no entry to make";
  EXPECT_EQ("a.txt", extraction.items[0].relative);
  EXPECT_EQ("dir", extraction.items[1].relative);
  EXPECT_EQ("dir\\b.txt", extraction.items[2].relative);

  // Dropping "./" must not hide the ".." after it.
  ZipWriter climb;
  climb.Add("./../escaped.txt", "x", false);
  EXPECT_EQ(Unzip::kRefused, Refusal(climb.Finish()).status);
  ZipWriter dotFile;
  // A file named "." would have to be written as the target itself.
  dotFile.Add(".", "a file with no name", false);
  EXPECT_EQ(Unzip::kRefused, Refusal(dotFile.Finish()).status);
}

}  // namespace
