/*
 * Tests gLocalFileSystem.GetWellKnownLocation and ResolveFullPath, first against the real system
 * and then against fakes. A ScopedCall swaps one Win32 call for a fake until the end of its scope,
 * and each fake answers from gReported, so gReported must be set before the fake runs. FailCall
 * objects make a call fail with a given error. A Sentinel path is the result's prior value, so a
 * failure that leaves it untouched can be checked. Host and ScopedHost install a host application
 * whose flags decide whether the current directory may be read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "library/filesystem/CHostApplication.h"
#include "library/filesystem/CLocalFileSystem.h"
#include "tests/support/Paths.h"
#include "tests/support/Scratch.h"
#include "tests/support/Win32Fakes.h"

using namespace Vantu;
using Vantu::Platform::ScopedCall;
using Vantu::Platform::Win32;
using Vantu::Platform::Win32Calls;
using Vantu::Testing::FailCall;
using Vantu::Testing::Name;
using Vantu::Testing::ScratchDir;

namespace {


// Each fake below serves one test at a time through this text, as the
// system gives it (UTF-16).
std::wstring gReported;

// Widens each byte to one code unit by value, so the result matches the system's text only for
// ASCII input, which is all the tests pass here.
std::wstring Wide(const std::string& ansi) { return std::wstring(ansi.begin(), ansi.end()); }

// Follows the GetTempPathW size contract: the buffer needs room for the terminator, so a size not
// above the length returns the needed size including it. A success returns the length without it.
// For "C:\TEMP\" (8 characters), size 8 returns 9 and size 9 copies and returns 8.
DWORD WINAPI ReportTempPath(DWORD size, LPWSTR buffer) {
  if (size <= gReported.size()) return static_cast<DWORD>(gReported.size() + 1);
  std::wmemcpy(buffer, gReported.c_str(), gReported.size() + 1);
  return static_cast<DWORD>(gReported.size());
}

// The same contract as ReportTempPath, with GetWindowsDirectoryW's argument order (buffer first).
UINT WINAPI ReportWindowsDirectory(LPWSTR buffer, UINT size) {
  if (size <= gReported.size()) return static_cast<UINT>(gReported.size() + 1);
  std::wmemcpy(buffer, gReported.c_str(), gReported.size() + 1);
  return static_cast<UINT>(gReported.size());
}

// Like GetModuleFileNameW: cuts the name to the buffer and returns its size.
DWORD WINAPI ReportModuleName(HMODULE, LPWSTR buffer, DWORD size) {
  // When the name does not fit, it fills size-1 characters plus a terminator, sets
  // ERROR_INSUFFICIENT_BUFFER and returns size. A return equal to size is therefore the only sign
  // of a cut name, unlike the other fakes, which return a larger needed size.
  if (size <= gReported.size()) {
    std::wmemcpy(buffer, gReported.c_str(), size - 1);
    buffer[size - 1] = 0;
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(buffer, gReported.c_str(), gReported.size() + 1);
  return static_cast<DWORD>(gReported.size());
}

// The short names of a volume that keeps them, for the fakes' folders.
DWORD WINAPI ShortNames(LPCWSTR path, LPWSTR buffer, DWORD size) {
  // Only a path holding the long folder name has a short form. Any other path returns 0, as a
  // volume with no short name for it would.
  std::wstring shortPath = path;
  const std::wstring longName = L"N\u014Dvra";
  const size_t at = shortPath.find(longName);
  if (at == std::wstring::npos) return 0;
  shortPath.replace(at, longName.size(), L"NVRA~1");
  // The same size contract as ReportTempPath, applied to the shortened text.
  if (size <= shortPath.size()) return static_cast<DWORD>(shortPath.size() + 1);
  std::wmemcpy(buffer, shortPath.c_str(), shortPath.size() + 1);
  return static_cast<DWORD>(shortPath.size());
}

// Refuses the user's shell folders key, lets every other key through.
LONG WINAPI NoShellFolders(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  // Every other key is forwarded to the real call, so registry lookups other than the shell
  // folders still work.
  if (subkey != nullptr && std::strstr(subkey, "Shell Folders") != nullptr) return ERROR_FILE_NOT_FOUND;
  return ::RegOpenKeyExA(key, subkey, options, access, result);
}

// GetModule returns the executable's own handle, so the module directory this host reports is
// expected to equal kAppDir.
class Host final : public CHostApplication {
 public:
  explicit Host(uint32_t flags) : flags_(flags) {}
  uint32_t GetFlags() const override { return flags_; }
  HINSTANCE__* GetModule() const override { return ::GetModuleHandleA(nullptr); }

 private:
  uint32_t flags_;
};

class ScopedHost {
 public:
  // The host is global. The destructor clears it so that later tests see none, and the ScopedHost
  // must not outlive the Host it points to.
  explicit ScopedHost(CHostApplication* host) { SetHostApplication(host); }
  ~ScopedHost() { SetHostApplication(nullptr); }
};

// GetText shows this as "[]C:\sentinel". Tests compare against that to prove a failed call wrote
// nothing to the result.
CFSPath Sentinel() {
  CFSPath path;
  path.SetLocal("C:\\sentinel");
  return path;
}

TEST(WellKnownLocationsTest, AppDirIsTheProgramsDirectory) {
  char module[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, module, sizeof module), 0u);
  std::string expected = module;
  // Cuts at the last separator. "C:\prog.exe" becomes "C:", which the next line turns back into
  // "C:\".
  expected.erase(expected.rfind('\\'));
  if (expected.size() == 2) expected += "\\";  // a drive root keeps its separator

  // Both indices must give the same directory, as a local path.
  for (int32_t index : {CLocalFileSystem::kAppDir, CLocalFileSystem::kApplication}) {
    CFSPath dir;
    EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(index, dir))) << index;
    EXPECT_STREQ(expected.c_str(), dir.GetNative()) << index;
    EXPECT_EQ(&gLocalPathDefinition, dir.GetDefinition());
  }
}

TEST(WellKnownLocationsTest, SystemDirectoriesLoseTheirTrailingSeparator) {
  CFSPath temp;
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kTempDir, temp)));
  // The real temp path from the system normally ends in a separator. The result must drop it and
  // still name a directory.
  EXPECT_NE('\\', temp.GetNative()[std::strlen(temp.GetNative()) - 1]);
  EXPECT_EQ(S_FSIsDirectory, gLocalFileSystem.GetKind(temp));

  gReported = L"C:\\TEMP\\";
  {
    ScopedCall fake(Win32().GetTempPathW, &ReportTempPath);
    EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kTempDir, temp)));
    EXPECT_STREQ("[]C:\\TEMP", temp.GetText());
  }

  CFSPath windows;
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, windows)));
  char raw[MAX_PATH];
  ::GetWindowsDirectoryA(raw, sizeof raw);
  EXPECT_STREQ(raw, windows.GetNative());
}

TEST(WellKnownLocationsTest, LongLocationsComeBackWhole) {
  // 3 + 120 + 1 + 150 + 1 = 275 characters, beyond MAX_PATH (260), so the code must retry with a
  // larger buffer rather than cut the path.
  const std::string longTemp = "C:\\" + std::string(120, 'a') + "\\" + std::string(150, 'b') + "\\";
  gReported = Wide(longTemp);
  CFSPath path;
  {
    ScopedCall fake(Win32().GetTempPathW, &ReportTempPath);
    EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kTempDir, path)));
  }
  EXPECT_EQ(longTemp.substr(0, longTemp.size() - 1), path.GetNative());

  // 303 characters, for the same retry through GetWindowsDirectoryW's contract.
  const std::string longWindows = "C:\\" + std::string(300, 'w');
  gReported = Wide(longWindows);
  {
    ScopedCall fake(Win32().GetWindowsDirectoryW, &ReportWindowsDirectory);
    EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, path)));
  }
  EXPECT_EQ(longWindows, path.GetNative());

  // 412 characters. ReportModuleName cuts this name instead of asking for more room, so only a
  // return equal to the buffer size shows the cut.
  gReported = Wide("C:\\" + std::string(400, 'm') + "\\prog.exe");
  {
    ScopedCall fake(Win32().GetModuleFileNameW, &ReportModuleName);
    EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, path)));
  }
  EXPECT_EQ("C:\\" + std::string(400, 'm'), path.GetNative()) << "a cut module name must not pass as whole";
}

TEST(WellKnownLocationsTest, FailedSystemCallsAreTranslatedAndLeaveTheResult) {
  const struct {
    int32_t index;
    const char* status;
  } rows[] = {{CLocalFileSystem::kTempDir, "E_NoAccess"}, {CLocalFileSystem::kWindowsDir, "E_NoAccess"}};
  // All three fakes stay installed for the whole test, so each location below meets a failing
  // call.
  FailCall<&Win32Calls::GetTempPathW> temp(0u, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::GetWindowsDirectoryW> windows(0u, ERROR_ACCESS_DENIED);
  FailCall<&Win32Calls::GetModuleFileNameW> module(0u, ERROR_ACCESS_DENIED);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.index);
    CFSPath result = Sentinel();
    EXPECT_EQ(row.status, Name(gLocalFileSystem.GetWellKnownLocation(row.index, result)));
    EXPECT_STREQ("[]C:\\sentinel", result.GetText());
  }
  CFSPath result = Sentinel();
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, result)))
      << "an unknown module name is a plain failure";
  EXPECT_STREQ("[]C:\\sentinel", result.GetText());
}

TEST(WellKnownLocationsTest, LocationsAreExactOrShortOrRefused) {
  // Installed for every row, so both the Windows directory and the program's folder may be
  // shortened.
  ScopedCall shortNames(Win32().GetShortPathNameW, &ShortNames);
  const struct {
    const wchar_t* reported;
    const char* status;
    const char* native;
  } rows[] = {
      // é is in the ANSI code page: the name itself.
      {L"C:\\Users\\Jos\u00E9\\T\u00E9l\u00E9chargements", "Ok", "C:\\Users\\Jos\xE9\\T\xE9l\xE9" "chargements"},
      // ō is not: "Novra" would be another folder, the short name is this one.
      {L"C:\\dl\\N\u014Dvra", "Ok", "C:\\dl\\NVRA~1"},
      // Neither form: refused.
      {L"C:\\dl\\\u65E5\u672C", "E_BadName", "C:\\sentinel"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.native);
    gReported = row.reported;
    CFSPath result = Sentinel();
    {
      ScopedCall fake(Win32().GetWindowsDirectoryW, &ReportWindowsDirectory);
      EXPECT_EQ(row.status, Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kWindowsDir, result)));
    }
    EXPECT_STREQ(row.native, result.GetNative());
    // Reset so that the second lookup must write its own result.
    result = Sentinel();
    // The program's folder is the reported folder again, once the file name is taken off.
    gReported += L"\\DAZizarud.exe";
    {
      ScopedCall fake(Win32().GetModuleFileNameW, &ReportModuleName);
      EXPECT_EQ(row.status, Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, result)));
    }
    EXPECT_STREQ(row.native, result.GetNative()) << "the program's own folder";
  }
}

TEST(WellKnownLocationsTest, UnknownNumbersAreBadArguments) {
  // Values with no location, including negative and large ones, are refused without touching the
  // result.
  for (int32_t index : {6, 12, -1, 1000}) {
    CFSPath result = Sentinel();
    EXPECT_EQ("E_BadArgument", Name(gLocalFileSystem.GetWellKnownLocation(index, result))) << index;
    EXPECT_STREQ("[]C:\\sentinel", result.GetText());
  }
}

// With the shell folders key refused, locations fall back to folders below the reported Windows
// directory. A missing folder, or a file of that name, gives Failure.
TEST(WellKnownLocationsTest, ShellFoldersFallBackBelowTheWindowsDirectory) {
  ScratchDir windows;
  gReported = Wide(windows.Path());
  // These fakes last to the end of the test. ScratchDir is declared first, so its folder outlives
  // them.
  ScopedCall fakeWindows(Win32().GetWindowsDirectoryW, &ReportWindowsDirectory);
  ScopedCall noShellFolders(Win32().RegOpenKeyExA, &NoShellFolders);

  CFSPath result = Sentinel();
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kFontsDir, result)));
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDataDir, result)));
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kPersonalDir, result)));
  // None of the three failures wrote to the result.
  EXPECT_STREQ("[]C:\\sentinel", result.GetText());

  windows.MakeDir("Fonts");
  // A file named like the fallback folder must not pass as the location.
  windows.WriteFile("Application Data", "a file, not a directory");
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kFontsDir, result)));
  EXPECT_EQ(windows / "Fonts", result.GetNative());
  result = Sentinel();
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDataDir, result)));
  EXPECT_STREQ("[]C:\\sentinel", result.GetText());
}

// Relies on the real registry holding these values and on the paths existing as directories.
TEST(WellKnownLocationsTest, ShellFoldersAndProgramFilesComeFromTheRegistry) {
  CFSPath fonts;
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kFontsDir, fonts)));
  EXPECT_EQ(S_FSIsDirectory, gLocalFileSystem.GetKind(fonts)) << fonts.GetNative();

  CFSPath programFiles;
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kProgramFilesDir, programFiles)));
  EXPECT_EQ(S_FSIsDirectory, gLocalFileSystem.GetKind(programFiles)) << programFiles.GetNative();

  // Every value lookup now reports a missing value. These locations have no fallback, so each is a
  // Failure and the result is kept.
  FailCall<&Win32Calls::RegQueryValueExW> missing(ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND);
  for (int32_t index : {CLocalFileSystem::kProgramFilesDir, CLocalFileSystem::kCommonFilesDir,
                        CLocalFileSystem::kPersonalDir}) {
    CFSPath result = Sentinel();
    EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(index, result))) << index;
    EXPECT_STREQ("[]C:\\sentinel", result.GetText()) << "there is no default";
  }
}

// With no host installed, the current and module directories fail, and a relative path cannot be
// made full.
TEST(WellKnownLocationsTest, CurrentAndModuleDirectoriesNeedAHost) {
  CFSPath result = Sentinel();
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kCurrentDir, result)));
  EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kModuleDir, result)));
  CFSPath relative;
  relative.SetLocal("rel\\x");
  EXPECT_EQ("Failure", Name(gLocalFileSystem.ResolveFullPath(relative)));
  // The refused ResolveFullPath left the path's text as it was.
  EXPECT_STREQ("[]rel\\x", relative.GetText());
  EXPECT_STREQ("[]C:\\sentinel", result.GetText());

  // A host whose flags lack kAllowCurrentDirectory is refused as well.
  Host forbids(0);
  {
    ScopedHost installed(&forbids);
    EXPECT_EQ("Failure", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kCurrentDir, result)));
  }

  Host allows(CHostApplication::kAllowCurrentDirectory);
  ScopedHost installed(&allows);
  char current[MAX_PATH];
  ::GetCurrentDirectoryA(sizeof current, current);
  CFSPath expected;
  expected.SetLocal(current);
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kCurrentDir, result)));
  // IsEqual, not a text compare, since the system's text and the stored form may differ.
  EXPECT_TRUE(result.IsEqual(expected)) << result.GetText();

  CFSPath appDir;
  ASSERT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kAppDir, appDir)));
  EXPECT_EQ("Ok", Name(gLocalFileSystem.GetWellKnownLocation(CLocalFileSystem::kModuleDir, result)));
  // Host::GetModule returns the executable's handle, so kModuleDir equals kAppDir here.
  EXPECT_TRUE(result.IsEqual(appDir)) << result.GetText();

  EXPECT_EQ("Ok", Name(gLocalFileSystem.ResolveFullPath(relative)));
  // The relative path is resolved against the current directory, joined with one separator.
  EXPECT_EQ(std::string(expected.GetNative()) + "\\rel\\x", relative.GetNative());
}

}  // namespace
