// CLocalFileSystem: the file system of the local machine and the network
// shares it reaches, on Win32 file calls. One global instance,
// gLocalFileSystem, serves the whole program; its paths are bound to
// gLocalPathDefinition. Win32 failures come back as
// RStatus::FromLastError of the failing call.
//
// It also finds the well-known locations: numbered system and user
// directories, as local paths without a trailing separator (a drive root
// keeps its own).
#pragma once

#include <cstdint>

#include "library/filesystem/CFileSystem.h"

namespace Vantu {

class CLocalFileSystem final : public CFileSystem {
 public:
  // Well-known location numbers.
  static constexpr int32_t kTempDir = 0;          // GetTempPathA
  static constexpr int32_t kApplication = 1;      // the same as kAppDir
  static constexpr int32_t kFontsDir = 2;         // shell folder "Fonts", else <Windows>\Fonts
  static constexpr int32_t kAppDir = 3;           // the directory of the running program
  static constexpr int32_t kModuleDir = 4;        // the directory of the host application's module
  static constexpr int32_t kAppDataDir = 5;       // shell folder "AppData", else <Windows>\Application Data
  static constexpr int32_t kPersonalDir = 7;      // shell folder "Personal"
  static constexpr int32_t kCurrentDir = 8;       // the current directory (host permitting)
  static constexpr int32_t kWindowsDir = 9;       // GetWindowsDirectoryA
  static constexpr int32_t kProgramFilesDir = 10; // machine value "ProgramFilesDir"
  static constexpr int32_t kCommonFilesDir = 11;  // machine value "CommonFilesDir"

  const CFSPathDefinition* GetPathDefinition() const override;
  RStatus CreateDirectoryPath(const CFSPath& path) override;
  RStatus DeleteFile(const CFSPath& path, bool force) override;
  RStatus GetSize(const CFSPath& path, uint32_t& size) override;
  RStatus GetTime(const CFSPath& path, int32_t which, CTimeStamp& time) override;
  RStatus GetAttribute(const CFSPath& path, int32_t which, bool& value) override;
  RStatus SetAttribute(const CFSPath& path, int32_t which, bool value) override;
  RStatus GetKind(const CFSPath& path) override;
  // The entry carries FILE_ATTRIBUTE_REPARSE_POINT.
  RStatus IsLink(const CFSPath& path, bool& isLink) override;
  // Whether a and b name the same file or folder (one volume, one file
  // index) however each is spelt: case, a short name, a link to it. The
  // failure of opening either (E_NotFound for a missing one), same
  // untouched; E_BadArgument for a path of another file system.
  RStatus IsSameEntry(const CFSPath& a, const CFSPath& b, bool& same);
  // Asks Windows to delete the file or (empty by then) folder at path when
  // it next starts (MoveFileExW, MOVEFILE_DELAY_UNTIL_REBOOT), for what is
  // in use now. Entries go in the order they were asked for: a folder after
  // what is in it. Needs administrator rights; the failure otherwise.
  RStatus DeleteAtRestart(const CFSPath& path);
  // Asks Windows to move the file source onto target (replacing it) when it
  // next starts, for a target that is in use now. Needs administrator
  // rights; the failure otherwise.
  RStatus ReplaceAtRestart(const CFSPath& source, const CFSPath& target);
  RStatus CheckDirectoryEmpty(const CFSPath& path) override;
  RStatus Enumerate(const CFSPath& directory, int32_t flags, CVisitor& visitor) override;
  RStatus CreateDirectory(const CFSPath& path) override;
  RStatus DeleteDirectory(const CFSPath& path, bool force) override;
  RStatus MoveFileEntry(const CFSPath& from, const CFSPath& to) override;
  RStatus CopyFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
                     bool overwrite) override;
  RStatus MoveFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem) override;

  // The native text of one of this file system's paths, or null.
  const char* GetNativeName(const CFSPath& path) const;
  // Makes path absolute against the current directory; Failure (path
  // unchanged) unless the host application allows the current directory.
  RStatus ResolveFullPath(CFSPath& path) const;

  // Sets result to location `index` (see the k...Dir numbers). On failure
  // result is untouched: E_BadArgument for an unknown number, the translated
  // Win32 error for the temporary and Windows directories, Failure otherwise.
  // The system gives these names in UTF-16; a location is delivered only as
  // an exact local path (ToExactLocalPath), E_BadName otherwise, so that it
  // never names a folder next to the real one.
  RStatus GetWellKnownLocation(int32_t index, CFSPath& result);
  // The running program's own file, as an exact local path.
  RStatus GetModuleFile(CFSPath& file);
  // A folder named by a value of the user's shell folders key.
  RStatus ReadShellFolder(const char* valueName, CFSPath& result) const;
  RStatus GetCurrentDirectory(CFSPath& result) const;
};

extern CLocalFileSystem gLocalFileSystem;

// Reads a string value and makes it an exact local path (used as stored, not
// expanded); Failure, with result untouched, when the key or value is
// missing, E_BadName when the path has no exact local form.
RStatus ReadPathFromRegistry(const char* keyPath, const char* valueName, CFSPath& result);

// The local path that names exactly the file or folder the system gave in
// UTF-16: its ANSI text when every character converts exactly, else its
// short (8.3) name when the volume keeps one; E_BadName, result untouched,
// when it has neither. (A best-fit ANSI form such as "Novra" for "Nōvra"
// would name another folder.) Null or empty: E_BadArgument.
RStatus ToExactLocalPath(const wchar_t* wide, CFSPath& result);

}  // namespace Vantu
