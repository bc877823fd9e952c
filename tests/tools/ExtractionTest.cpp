// The checks unzip.exe makes before it writes the first file: each refusal
// with the status it gives, and what passes with the data kept for writing.
#include "tools/unzip/Extraction.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ZipWriter.h"

namespace {

constexpr char kDirectory[] = "C:\\target";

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
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ZipWriter zip;
    zip.Add("novra/ok.class", "fine", true);
    zip.Add(row.name, "bad", false);
    const Unzip::Fault fault = Refusal(zip.Finish());
    EXPECT_EQ(row.status, fault.status);
    EXPECT_EQ(row.message, fault.message);
  }

  ZipWriter clash;
  clash.Add("novra", "a file", false);
  clash.Add("novra/A.class", "under it", false);
  EXPECT_EQ(Unzip::kRefused, Refusal(clash.Finish()).status);

  ZipWriter one;
  one.Add("novra/A.class", "data", true);
  const std::string archive = one.Finish();
  Unzip::Selection missing;
  missing.members = {"other/*"};
  const Unzip::Fault noMatch = Refusal(archive, missing);
  EXPECT_EQ(Unzip::kNoMatch, noMatch.status);

  const Unzip::Fault notZip = Refusal("no archive at all, only text");
  EXPECT_EQ(Unzip::kNoArchive, notZip.status);
  EXPECT_EQ(0u, notZip.message.find("x.jar: not a zip archive")) << notZip.message;

  // A CRC that does not match is found by the checking pass, before
  // anything is written, and names the entry.
  std::string damaged = archive;
  damaged[14] ^= 0x01;  // the local header's CRC-32
  damaged[archive.find("PK\x01\x02") + 16] ^= 0x01;  // and the directory's
  const Unzip::Fault crc = Refusal(damaged);
  EXPECT_EQ(Unzip::kDamaged, crc.status);
  EXPECT_EQ("novra/A.class: damaged archive (CRC mismatch)", crc.message);
}

TEST(ExtractionTest, WhatPassesIsKeptForTheWritingInTheArchivesOrder) {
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
  EXPECT_FALSE(extraction.items[0].kept) << "a folder has no data";
  EXPECT_EQ("novra3\\A.class", extraction.items[1].relative);
  EXPECT_TRUE(extraction.items[1].kept);
  EXPECT_EQ(std::string(5000, 'a'), extraction.items[1].data);
  EXPECT_EQ("org\\novra\\B.class", extraction.items[2].relative);
  EXPECT_EQ("b", extraction.items[2].data);
}

}  // namespace
