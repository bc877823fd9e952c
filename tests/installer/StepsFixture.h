// What the installer's step tests share: run objects made as the drivers
// make them, the registry keys the steps read, and a fixture that gives each
// test a fresh fake machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "installer/Installer.h"
#include "tests/installer/FakeMachine.h"
#include "tests/support/ExpectedTexts.h"
#include "tests/support/Paths.h"
#include "tests/support/TextChecks.h"
#include "tests/support/Win32Fakes.h"
#include "tests/support/Win32Helpers.h"

namespace Vantu::Testing {

using Platform::ScopedCall;
using Platform::Win32;
using Platform::Win32Calls;

// Below HKEY_LOCAL_MACHINE.
inline constexpr const char* kRuntime14 = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.4";
inline constexpr const char* kRuntime13 = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
inline constexpr const char* kPlugin = "SOFTWARE\\JavaSoft\\Java Plug-in";
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Novra Browser Controls";

// Run objects with their logs, as the drivers make them.
inline std::unique_ptr<CInstaller> NewInstaller() {
  auto installer = std::make_unique<CInstaller>();
  installer->OpenLog("DAZizarud.log");
  return installer;
}

inline std::unique_ptr<CUninstaller> NewUninstaller() {
  auto uninstaller = std::make_unique<CUninstaller>();
  uninstaller->OpenLog("DAZizarud.log");
  uninstaller->BeginRun();
  return uninstaller;
}

// What an uninstall with this record would find left, the entry and the
// uninstaller included, before it removed anything.
inline bool ProductRemains(const OrgRecord& record) {
  CUninstaller uninstaller;
  uninstaller.record = record;
  return uninstaller.SomethingLeft(true, true);
}

class Steps : public ::testing::Test {
 protected:
  std::string Log() const { return machine.LogText(); }

  FakeMachine machine;
};

}  // namespace Vantu::Testing
