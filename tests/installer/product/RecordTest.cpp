// The product's record of its packages under org: how it is read and split.
// On the fake machine of MachineFixture.h.
#include <gtest/gtest.h>

#include "installer/product/Record.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using RecordTest = MachineTest;

// A record's text, and what each of its elements names: "+" and the class
// folder and name it names, or "-" and the element, then "|".
struct ElementsRow {
  const char* text;
  const char* elements;
};

TEST_F(RecordTest, ElementsAndWhatEachNames) {
  const ElementsRow rows[] = {
      {"", ""},
      {"lib\\novra|", "+lib:novra|"},
      {"trustlib\\novra|lib\\w3c|", "+trustlib:novra|+lib:w3c|"},
      {"novra|", "+:novra|"},  // an earlier version's: the name alone
      {"lib\\novra||", "+lib:novra|-|"},
      {"|", "-|"},
      {"lib\\novra", "-lib\\novra|"},  // a last element without its bar
      {"novra|x", "+:novra|-x|"},
      {"other\\novra|LIB\\novra|lib\\|lib\\a\\b|\\novra|", "-other\\novra|-LIB\\novra|-lib\\|-lib\\a\\b|-\\novra|"},
      {"..|.|a/b|C:|a.|lib\\..|", "-..|-.|-a/b|-C:|-a.|-lib\\..|"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::string seen;
    ForEachRecordElement(CString(row.text), [&](const char* element, const RecordElement& parsed) {
      if (parsed.usable) {
        seen += "+" + std::string(parsed.classFolder ? parsed.classFolder : "") + ":" + parsed.name + "|";
      } else {
        seen += "-" + std::string(element) + "|";
      }
    });
    EXPECT_EQ(row.elements, seen);
  }
}

TEST_F(RecordTest, AnElementIsShownAsPrintableText) {
  EXPECT_STREQ("novra", ShownElement("novra").GetText());
  EXPECT_STREQ("a\\x0D\\x0Ab\\x09\\xE9", ShownElement("a\r\nb\t\xE9").GetText());
  const std::string longer(200, 'n');
  EXPECT_EQ(std::string(80, 'n') + "...", ShownElement(longer.c_str()).GetText());
}

TEST_F(RecordTest, OnlyUsableElementsAreAddedAndEachOnce) {
  CString list("lib\\novra|");
  AddElements(list, CString("lib\\w3c|..|lib\\novra||x/y|novra|lib\\w3c|"));
  EXPECT_STREQ("lib\\novra|lib\\w3c|novra|", list.GetText());
  AddPackages(list, "trustlib", CString("novra|apache|lib\\x|..|novra|"), CString("apache|"));
  EXPECT_STREQ("lib\\novra|lib\\w3c|novra|trustlib\\novra|", list.GetText()) << "what was there before is not ours";
  // Windows takes "Novra" and "novra" for one folder: someone else's
  // "novra" is not ours because the archive spells it "Novra".
  AddPackages(list, "lib", CString("Apache|W3C|"), CString("apache|"));
  EXPECT_STREQ("lib\\novra|lib\\w3c|novra|trustlib\\novra|", list.GetText());
  AddElements(list, CString("LIB\\NOVRA|trustlib\\Novra|"));
  EXPECT_STREQ("lib\\novra|lib\\w3c|novra|trustlib\\novra|", list.GetText());
}

TEST_F(RecordTest, TheRecordIsWrittenBeforeAndAfterPlacing) {
  machine.SetMachineString(kUninstallKey, "OrgPackages", "novra|..|");
  ASSERT_TRUE(WriteOrgRecord(CString("lib\\w3c|"), false));
  EXPECT_EQ("novra|lib\\w3c|", machine.GetMachineString(kUninstallKey, "OrgPackages"));
  EXPECT_EQ("placing", machine.GetMachineString(kUninstallKey, "InstallState"));
  ASSERT_TRUE(WriteOrgRecord(CString("lib\\novra|lib\\w3c|"), true));
  EXPECT_EQ("novra|lib\\w3c|lib\\novra|", machine.GetMachineString(kUninstallKey, "OrgPackages"));
  EXPECT_EQ("complete", machine.GetMachineString(kUninstallKey, "InstallState"));
  FailCall<&Win32Calls::RegSetValueExA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(WriteOrgRecord(CString("lib\\x|"), false));
}

TEST_F(RecordTest, ARecordThatCannotBeReadIsDamaged) {
  EXPECT_EQ(OrgRecord::State::kMissing, ReadOrgRecord().state) << "no entry";
  machine.SetMachineString(kUninstallKey, "DisplayName", "Novra Browser Controls");
  EXPECT_EQ(OrgRecord::State::kMissing, ReadOrgRecord().state) << "an entry from before the record";
  machine.SetMachineString(kUninstallKey, "OrgPackages", "novra|");
  const OrgRecord read = ReadOrgRecord();
  EXPECT_EQ(OrgRecord::State::kRead, read.state);
  EXPECT_STREQ("novra|", read.text.GetText());
  FailCall<&Win32Calls::RegOpenKeyExA> denied(LONG{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED);
  const OrgRecord unreadable = ReadOrgRecord();
  EXPECT_EQ(OrgRecord::State::kDamaged, unreadable.state);
  EXPECT_STREQ("cannot be read", unreadable.damage);
}

}  // namespace
}  // namespace Vantu::Testing
