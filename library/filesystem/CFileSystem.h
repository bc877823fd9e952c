// CFileSystem: the fixed set of file and directory operations, each returning
// an RStatus. The generic operations (copying into a directory, deleting
// trees, creating missing parents, renaming, replacing, unique names) are
// built here from the virtual primitives that a concrete file system (the
// local one, CLocalFileSystem) implements; only creating missing parents may
// be done better by one (and is virtual), the rest are fixed, so a program
// carries only the ones it calls.
//
// Every operation checks its paths first: a path that is not valid or not
// bound to this file system's definition gives E_BadArgument before anything
// touches the disk. Nothing is rolled back, except by ReplaceFile.
#pragma once

#include <cstdint>

#include "library/core/CTimeStamp.h"
#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"

namespace Vantu {

class CFileSystem {
 public:
  // Called for each entry of an enumeration; false stops the enumeration of
  // the directory it was called for.
  class CVisitor {
   public:
    virtual bool Visit(CFileSystem& fileSystem, const CFSPath& entry, bool isDirectory) = 0;

   protected:
    CVisitor() = default;
    ~CVisitor() = default;
  };

  // GetAttribute and SetAttribute selectors.
  static constexpr int32_t kReadOnly = 1;
  static constexpr int32_t kHidden = 2;
  // GetTime selectors.
  static constexpr int32_t kCreationTime = 0;
  static constexpr int32_t kLastWriteTime = 1;
  // Enumerate flags.
  static constexpr int32_t kFiles = 1;
  static constexpr int32_t kDirectories = 2;
  static constexpr int32_t kRecursive = 4;

  virtual const CFSPathDefinition* GetPathDefinition() const = 0;

  // result := directory + prefix + six upper-case hex digits, a name that does
  // not exist yet. E_BadArgument when prefix is not a single name component.
  // A name counts as free only when looking for it gives E_NotFound; any
  // other failure to look ends the search with that failure, result untouched.
  RStatus MakeUniqueName(const CFSPath& directory, const char* prefix, CFSPath& result);
  // Creates the directory and every missing parent, top down. Ok when it
  // exists already; E_AlreadyExists over a file. Parents made before a
  // failure stay.
  virtual RStatus CreateDirectoryPath(const CFSPath& path);
  // Deletes the directory and everything in it; force clears read-only
  // flags first. Stops at the first failure. A directory link (junction,
  // symbolic link) met inside is removed as a link and never entered; when
  // path itself is a link, only the link is removed. What a link points at
  // is never touched.
  RStatus DeleteDirectoryTree(const CFSPath& path, bool force);
  // Deletes everything inside the directory (E_FSNotDirectory for a file),
  // links inside as links. A path that is itself a link is not emptied:
  // E_BadArgument, nothing deleted.
  RStatus EmptyDirectory(const CFSPath& path, bool force);
  // Renames a directory within its parent (E_FSNotDirectory for a file).
  // A new name that is not one name component: E_BadArgument, nothing moved.
  RStatus RenameDirectory(const CFSPath& path, const char* newName);
  // MakeUniqueName in the directory that contains path.
  RStatus MakeUniqueNameBeside(const CFSPath& path, const char* prefix, CFSPath& result);
  // Deletes one file; force clears a read-only flag first.
  virtual RStatus DeleteFile(const CFSPath& path, bool force) = 0;
  // Puts source in target's place, keeping target as a backup until that
  // succeeded and putting it back when it did not.
  RStatus ReplaceFile(const CFSPath& source, const CFSPath& target);
  // Renames a file within its directory; every failed check of path is
  // E_NotFound. A new name that is not one name component: E_BadArgument.
  RStatus RenameFile(const CFSPath& path, const char* newName);
  // Copies a file onto target, or into target when that is a directory
  // (keeping the file name). Without overwrite an existing file is left and
  // E_AlreadyExists returned. Another file-system object: E_CrossFileSystem.
  RStatus Copy(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
               bool overwrite);
  // Moves a file onto target or into the directory target.
  RStatus Move(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem);
  // Size in bytes (modulo 2^32), creation or last-write time, read-only or
  // hidden flag. Size and time open the entry without sharing.
  virtual RStatus GetSize(const CFSPath& path, uint32_t& size) = 0;
  virtual RStatus GetTime(const CFSPath& path, int32_t which, CTimeStamp& time) = 0;
  virtual RStatus GetAttribute(const CFSPath& path, int32_t which, bool& value) = 0;
  // Sets or clears one flag, keeping every other attribute bit.
  virtual RStatus SetAttribute(const CFSPath& path, int32_t which, bool value) = 0;
  // S_FSIsDirectory, S_FSIsFile (both successes), or why the entry cannot be
  // examined (E_NotFound when it is missing).
  virtual RStatus GetKind(const CFSPath& path) = 0;
  // isLink := the entry is a link (a junction or symbolic link, to a
  // directory or a file) rather than what it points at. Ok, or why the entry
  // cannot be examined, isLink untouched.
  virtual RStatus IsLink(const CFSPath& path, bool& isLink) = 0;
  // Ok for a file; E_FSNotFile for a directory; GetKind's failure otherwise.
  RStatus CheckIsFile(const CFSPath& path);
  // Ok for a directory; E_FSNotDirectory for a file; GetKind's failure otherwise.
  RStatus CheckIsDirectory(const CFSPath& path);
  // Ok for an empty directory, E_DirNotEmpty when any entry (hidden ones
  // too) is in it.
  virtual RStatus CheckDirectoryEmpty(const CFSPath& path) = 0;
  // Calls the visitor for the entries of directory selected by flags, in the
  // order the system gives them; kRecursive descends after visiting
  // (pre-order), but never into a directory link, which is visited as a
  // directory like any other. An entry whose name the path syntax cannot
  // hold ends the enumeration with E_BadName.
  virtual RStatus Enumerate(const CFSPath& directory, int32_t flags, CVisitor& visitor) = 0;
  // One directory; E_AlreadyExists when the entry exists.
  virtual RStatus CreateDirectory(const CFSPath& path) = 0;
  // One empty directory (E_DirNotEmpty otherwise).
  virtual RStatus DeleteDirectory(const CFSPath& path, bool force) = 0;
  virtual RStatus MoveFileEntry(const CFSPath& from, const CFSPath& to) = 0;
  RStatus MoveDirectoryEntry(const CFSPath& from, const CFSPath& to);
  // One file to a full target path.
  virtual RStatus CopyFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
                             bool overwrite) = 0;
  // One file to a full target path; never onto itself (names compared
  // ignoring ASCII case): E_BadArgument.
  virtual RStatus MoveFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem) = 0;

  // The path's definition is this file system's (validity not checked).
  bool UsesDefinitionOf(const CFSPath& path) const;
  // The path is valid and bound to this file system's definition.
  bool IsOwnPath(const CFSPath& path) const;

 protected:
  CFileSystem() = default;
  ~CFileSystem() = default;
};

// Deletes exactly one entry per Visit and stops the enumeration: EmptyDirectory
// runs passes of it until a pass deletes nothing.
class CDeleteDirectoryVisitor final : public CFileSystem::CVisitor {
 public:
  explicit CDeleteDirectoryVisitor(bool forceDelete) : deletedAny(false), force(forceDelete), status(Ok) {}
  bool Visit(CFileSystem& fileSystem, const CFSPath& entry, bool isDirectory) override;

  bool deletedAny;
  bool force;
  RStatus status;
};

}  // namespace Vantu
