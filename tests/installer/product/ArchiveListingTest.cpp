// What the archive will place under org, read from its central directory.
#include "installer/product/ArchiveListing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A central directory of the given names (no data: only the directory is
// ever read), with an extra field and a comment on every entry.
std::string Directory(const std::vector<std::string>& names) {
  std::string directory;
  for (const std::string& name : names) {
    Put32(directory, 0x02014b50);
    directory += std::string(24, '\0');  // versions, flags, method, times, CRC, sizes
    Put16(directory, static_cast<uint32_t>(name.size()));
    Put16(directory, 4);  // extra
    Put16(directory, 2);  // comment
    directory += std::string(12, '\0');  // disk, attributes, offset
    directory += name + "XXXX" + "cc";
  }
  return directory;
}

// An archive: some local data, the directory, the end record and a comment.
std::string Archive(const std::string& directory, const std::string& comment = "") {
  std::string archive(100, 'L');
  const auto offset = static_cast<uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);
  Put32(archive, 0);
  Put16(archive, 1);
  Put16(archive, 1);
  Put32(archive, static_cast<uint32_t>(directory.size()));
  Put32(archive, offset);
  Put16(archive, static_cast<uint32_t>(comment.size()));
  return archive + comment;
}

std::string Listed(const std::string& archive) {
  uint32_t offset = 0;
  uint32_t size = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(archive.data());
  if (!FindCentralDirectory(bytes, static_cast<int32_t>(archive.size()), static_cast<int64_t>(archive.size()), offset,
                            size)) {
    return "(no directory)";
  }
  return OrgFoldersOfDirectory(bytes + offset, size).GetText();
}

TEST(ArchiveListingTest, FoldersDirectlyUnderOrg) {
  const struct {
    std::vector<std::string> names;
    const char* folders;
  } rows[] = {
      {{"META-INF/MANIFEST.MF", "novra3/NovraApplet.class", "org/novra/util/Strings.class", "org/novra/Other.class"},
       "novra|"},
      {{"org/novra/", "org/w3c/dom/Node.class", "org/novra/x.class"}, "novra|w3c|"},
      {{"org/readme.txt", "org/", "orgx/a/b", "x/org/y/z"}, ""},  // files, other roots
      // As the tool reads names, and as Windows compares them.
      {{"./", "./org/novra/A.class", "org/./w3c/x", "./org/./apache/"}, "novra|w3c|apache|"},
      {{"Org/other/x", "ORG/Novra/", "org/novra/y", "org/OTHER/z"}, "other|Novra|"},
      {{"org/../x/y", "org/./y", "org/a:b/c", "org/nul/x", "org/trailing./x", "org//x"}, ""},
      {{"org/caf\xC3\xA9/x", "org/na\xEFve/x"}, ""},  // beyond ASCII: left to the record made afterwards
      {{"org/novra/a", "org/novrax/b", "org/xnovra/c"}, "novra|novrax|xnovra|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folders);
    EXPECT_EQ(row.folders, Listed(Archive(Directory(row.names))));
  }
}

TEST(ArchiveListingTest, TheEndRecordIsFoundBehindAComment) {
  const std::string directory = Directory({"org/novra/x"});
  EXPECT_EQ("novra|", Listed(Archive(directory, "a comment")));
  // A comment that itself holds the end record's signature is not taken for it.
  std::string fake;
  Put32(fake, 0x06054b50);
  EXPECT_EQ("novra|", Listed(Archive(directory, "x" + fake + std::string(18, 'y'))));
}

TEST(ArchiveListingTest, DamagedArchivesGiveNothing) {
  const std::string directory = Directory({"org/novra/x", "org/w3c/y"});
  const std::string whole = Archive(directory);
  // No end record at all; too short to hold one.
  EXPECT_EQ("(no directory)", Listed(std::string(200, 'x')));
  EXPECT_EQ("(no directory)", Listed(whole.substr(whole.size() - 10)));
  // A directory said to lie beyond the end record.
  std::string beyond = whole;
  beyond[whole.size() - 6] = static_cast<char>(0xFF);  // offset, low byte
  beyond[whole.size() - 5] = static_cast<char>(0xFF);
  EXPECT_EQ("(no directory)", Listed(beyond));
  // A directory larger than the bound.
  std::string huge = whole;
  huge[whole.size() - 9] = static_cast<char>(0x7F);  // size, high byte
  EXPECT_EQ("(no directory)", Listed(huge));
  // An entry cut short ends the walk: what came before it is kept.
  const std::string cut = directory.substr(0, directory.size() - 3);
  EXPECT_EQ("novra|", std::string(OrgFoldersOfDirectory(reinterpret_cast<const uint8_t*>(cut.data()),
                                                         static_cast<uint32_t>(cut.size()))
                                      .GetText()));
  EXPECT_STREQ("", OrgFoldersOfDirectory(nullptr, 10).GetText());
}

}  // namespace
