// What the installer's tests on a fake machine share: run objects made as
// the drivers make them, the registry keys the steps read, and a fixture
// that gives each test a fresh fake machine. Each test file names its suite
// after itself: using MicrosoftVMTest = MachineTest;
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/product/Locations.h"
#include "installer/run/CommandLine.h"
#include "installer/steps/CInstaller.h"
#include "installer/steps/CUninstaller.h"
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
inline std::unique_ptr<CInstaller> NewInstaller(bool silent = false) {
  auto installer = std::make_unique<CInstaller>(silent);
  installer->OpenLog("DAZizarud.log");
  return installer;
}

// fromProductFolder: as the placed uninstaller runs, whatever folder the
// machine's program is in.
inline std::unique_ptr<CUninstaller> NewUninstaller(bool fromProductFolder = false) {
  auto uninstaller = std::make_unique<CUninstaller>();
  uninstaller->OpenLog("DAZizarud.log");
  uninstaller->BeginRun(ReadOrgRecord(), fromProductFolder || RunsFromProductFolder());
  return uninstaller;
}

// A local path value for a native path.
inline CFSPath PathOf(const std::string& native) {
  CFSPath path;
  path.SetLocal(native.c_str());
  return path;
}

// A run's request as a command line would give it.
inline RunRequest Request(RunKind kind, bool silent, const std::string& logCopy = "") {
  RunRequest request;
  request.kind = kind;
  request.silent = silent;
  if (!logCopy.empty()) {
    request.logCopy.reset(new wchar_t[logCopy.size() + 1]);
    std::copy(logCopy.begin(), logCopy.end(), request.logCopy.get());
    request.logCopy[logCopy.size()] = L'\0';
  }
  return request;
}


// What the machine's delivery folder holds before any run.
inline const std::vector<std::string> kDelivery = {"DAZizarud.exe", "LICENSE", "NovraApplet.jar", "unzip.exe"};

// What an uninstall with this record would find left, the entry and the
// uninstaller included, before it removed anything.
inline bool ProductRemains(const OrgRecord& record) {
  CUninstaller uninstaller;
  uninstaller.BeginRun(record, false);
  return uninstaller.SomethingLeft(true, true);
}

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : machine(machine_.emplace()) {}

  std::string Log() const { return machine.LogText(); }
  // For a table whose rows each need a machine of their own: everything
  // the last one changed is put back, and a new one takes its place.
  void RenewMachine() {
    machine_.reset();
    machine_.emplace();
  }

 private:
  std::optional<FakeMachine> machine_;

 protected:
  FakeMachine& machine;
};

}  // namespace Vantu::Testing
