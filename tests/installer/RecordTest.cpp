// The product's record of its packages under org: how it is read and split.
// On the fake machine of StepsFixture.h.
#include <gtest/gtest.h>

#include "installer/Record.h"
#include "tests/installer/StepsFixture.h"

namespace Vantu::Testing {
namespace {

// Each row pairs a record text with what ForEachRecordElement reports, in order. An empty text
// reports nothing, and an empty element between bars is still reported, as not plain. A last
// element without its closing bar is reported but never as plain. Dots, slashes, backslashes,
// colons and a trailing dot each make an element not plain.
TEST(RecordTest, ElementsAndWhetherEachMayNameAFolder) {
  const struct {
    const char* text;
    const char* elements;  // each element, "+" when plain or "-", then "|"
  } rows[] = {
      {"", ""},
      {"novra|", "+novra|"},
      {"novra|w3c|", "+novra|+w3c|"},
      {"novra||", "+novra|-|"},
      {"|", "-|"},
      {"novra", "-novra|"},  // a last element without its bar
      {"novra|x", "+novra|-x|"},
      {"..|.|a/b|a\\b|C:|a.|", "-..|-.|-a/b|-a\\b|-C:|-a.|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::string seen;
    ForEachRecordElement(CString(row.text), [&](const char* element, bool plain) {
      seen += (plain ? "+" : "-") + std::string(element) + "|";
    });
    EXPECT_EQ(row.elements, seen);
  }
}

TEST(RecordTest, AnElementIsShownAsPrintableText) {
  EXPECT_STREQ("novra", ShownElement("novra").GetText());
  // Carriage return, line feed, tab and the byte above 0x7F each come out as a \x escape with two
  // upper-case hex digits, so the shown text stays printable.
  EXPECT_STREQ("a\\x0D\\x0Ab\\x09\\xE9", ShownElement("a\r\nb\t\xE9").GetText());
  const std::string longer(200, 'n');
  // A 200-character element is cut to its first 80 characters, followed by "...".
  EXPECT_EQ(std::string(80, 'n') + "...", ShownElement(longer.c_str()).GetText());
}

TEST(RecordTest, OnlyPlainNamesAreAddedAndEachOnce) {
  CString list("novra|");
  // "..", the empty element and "x/y" are dropped as not plain. The repeated "w3c" is added once,
  // "novra" is not added again, and "apache", named in the third argument, is kept out.
  AddNames(list, CString("w3c|..|novra||apache|w3c|x/y|"), CString("apache|"));
  EXPECT_STREQ("novra|w3c|", list.GetText());
}

TEST_F(Steps, ARecordThatCannotBeReadIsDamaged) {
  EXPECT_EQ(OrgRecord::State::kMissing, ReadOrgRecord().state) << "no entry";
  machine.SetMachineString(kUninstallKey, "DisplayName", "Novra Browser Controls");
  // A DisplayName alone, without an OrgPackages value, still reads as missing rather than damaged.
  EXPECT_EQ(OrgRecord::State::kMissing, ReadOrgRecord().state) << "an entry from before the record";
  machine.SetMachineString(kUninstallKey, "OrgPackages", "novra|");
  const OrgRecord read = ReadOrgRecord();
  EXPECT_EQ(OrgRecord::State::kRead, read.state);
  EXPECT_STREQ("novra|", read.text.GetText());
  // Once RegOpenKeyExA is denied, the read is reported as damaged rather than missing, so a failed
  // read is never taken for an absent record.
  FailCall<&Win32Calls::RegOpenKeyExA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  const OrgRecord unreadable = ReadOrgRecord();
  EXPECT_EQ(OrgRecord::State::kDamaged, unreadable.state);
  EXPECT_STREQ("cannot be read", unreadable.damage);
}

}  // namespace
}  // namespace Vantu::Testing
