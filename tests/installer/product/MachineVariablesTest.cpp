// The machine's own variables, on the fake machine (its HKEY_LOCAL_MACHINE
// a scratch key, its Windows and Program Files folders scratch folders),
// while this process's own environment says otherwise.
#include <gtest/gtest.h>

#include <string>

#include "installer/product/MachineVariables.h"
#include "tests/installer/MachineFixture.h"

namespace Vantu::Testing {
namespace {

using MachineVariablesTest = MachineTest;

constexpr const char* kEnvironment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

void SetValue(FakeMachine& machine, const char* name, DWORD type, const std::string& text) {
  machine.SetMachineValue(kEnvironment, name, type, std::string(text.c_str(), text.size() + 1));
}

TEST_F(MachineVariablesTest, OnlyTheMachinesOwnValuesAreUsed) {
  SetValue(machine, "windir", REG_EXPAND_SZ, "%SystemRoot%");
  SetValue(machine, "TEMP", REG_EXPAND_SZ, "%SystemRoot%\\TEMP");
  SetValue(machine, "OS", REG_SZ, "Windows_NT");
  SetValue(machine, "LITERAL", REG_SZ, "%SystemRoot%");
  SetValue(machine, "LOOP", REG_EXPAND_SZ, "%LOOP%!");
  // What the person may set in the elevated run's own environment.
  const ScopedVariable plantedWindir("WINDIR", "C:\\planted");
  const ScopedVariable plantedProgramFiles("ProgramFiles", "C:\\planted");
  const ScopedVariable plantedOther("NOSUCH", "C:\\planted");
  const std::string windows = machine.windows;
  const struct {
    const char* text;
    std::string expected;
  } rows[] = {
      {"%SystemRoot%\\x", windows + "\\x"},
      {"%WINDIR%\\Temp\\novra.log", windows + "\\Temp\\novra.log"},
      {"%programfiles%\\Java\\jre", machine.programFiles + "\\Java\\jre"},
      {"%TEMP%", windows + "\\TEMP"},
      {"%OS%/%OS%", "Windows_NT/Windows_NT"},
      {"%LITERAL%", "%SystemRoot%"},
      {"%LOOP%", "%LOOP%!!"},  // one more level, not for ever
      {"%NOSUCH%\\a", "%NOSUCH%\\a"},
      {"50% of %SystemRoot%", "50% of " + windows},
      {"%%", "%%"},
      {"a%", "a%"},
      {"no variable", "no variable"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    CString text(row.text);
    ExpandMachineVariables(text);
    EXPECT_EQ(row.expected, std::string(text.GetText()));
  }
}

}  // namespace
}  // namespace Vantu::Testing
