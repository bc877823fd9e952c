#include "library/filesystem/CFileSystem.h"

#include <cstdio>
#include <cstring>

#include "platform/Seam.h"

namespace Vantu {

namespace {

// The unique-name counter: seeded from the tick count on first use, moved on
// at every attempt, never reset.
struct UniqueNameCounter {
  bool seeded = false;
  uint32_t value = 0;
};

UniqueNameCounter& Counter() {
  static UniqueNameCounter counter;
  return counter;
}

// Six hex digits give 2^24 names; after that many tries every name is taken.
constexpr uint32_t kUniqueNameAttempts = 1u << 24;

}  // namespace

bool CFileSystem::UsesDefinitionOf(const CFSPath& path) const { return GetPathDefinition() == path.GetDefinition(); }

bool CFileSystem::IsOwnPath(const CFSPath& path) const { return path.IsValid() && UsesDefinitionOf(path); }

RStatus CFileSystem::CheckIsFile(const CFSPath& path) {
  const RStatus kind = GetKind(path);
  if (kind == S_FSIsFile) return Ok;
  if (kind == S_FSIsDirectory) return E_FSNotFile;
  return kind;
}

RStatus CFileSystem::CheckIsDirectory(const CFSPath& path) {
  const RStatus kind = GetKind(path);
  if (kind == S_FSIsDirectory) return Ok;
  if (kind == S_FSIsFile) return E_FSNotDirectory;
  return kind;
}

RStatus CFileSystem::CreateDirectoryPath(const CFSPath& path) {
  const RStatus kind = GetKind(path);
  if (kind == S_FSIsDirectory) return Ok;
  if (kind == S_FSIsFile) return E_AlreadyExists;
  if (kind == E_BadArgument) return kind;
  // Longer texts cannot name a directory for the system's calls; refusing
  // them here also keeps the walk up the parents short.
  if (static_cast<int32_t>(std::strlen(path.GetNative())) > GetPathDefinition()->GetMaxPathLength()) {
    return E_BadArgument;
  }

  CFSPath parent;
  const RStatus split = path.GetPart(CFSPath::kParent, parent);
  if (split.IsFailure()) return split;
  // A parent equal to the path itself (a share root that is not there) has
  // nothing above it to create.
  if (!parent.IsRoot() && !parent.IsEqual(path) && GetKind(parent) != S_FSIsDirectory) {
    const RStatus made = CreateDirectoryPath(parent);
    if (made.IsFailure()) return made;
  }
  return CreateDirectory(path);
}

bool CDeleteDirectoryVisitor::Visit(CFileSystem& fileSystem, const CFSPath& entry, bool isDirectory) {
  const RStatus result = isDirectory ? fileSystem.DeleteDirectoryTree(entry, force) : fileSystem.DeleteFile(entry, force);
  if (result.IsSuccess()) {
    deletedAny = true;
  } else {
    status = result;
  }
  return false;
}

RStatus CFileSystem::EmptyDirectory(const CFSPath& path, bool force) {
  const RStatus isDirectory = CheckIsDirectory(path);
  if (isDirectory.IsFailure()) return isDirectory;
  // What a link points at is somebody else's: it is never emptied.
  bool isLink = false;
  const RStatus examined = IsLink(path, isLink);
  if (examined.IsFailure()) return examined;
  if (isLink) return E_BadArgument;
  for (;;) {
    CDeleteDirectoryVisitor visitor(force);
    const RStatus listed = Enumerate(path, kFiles | kDirectories, visitor);
    if (listed.IsFailure()) return listed;
    if (visitor.status.IsFailure()) return visitor.status;
    if (!visitor.deletedAny) return listed;
  }
}

RStatus CFileSystem::DeleteDirectoryTree(const CFSPath& path, bool force) {
  const RStatus isDirectory = CheckIsDirectory(path);
  if (isDirectory.IsFailure()) return isDirectory;
  bool isLink = false;
  const RStatus examined = IsLink(path, isLink);
  if (examined.IsFailure()) return examined;
  // A link is removed as a link: what it points at is not part of this tree.
  if (!isLink) {
    const RStatus emptied = EmptyDirectory(path, force);
    if (emptied.IsFailure()) return emptied;
  }
  return DeleteDirectory(path, force);
}

namespace {

// The entry newName beside path: E_BadArgument, target untouched, when
// newName is not a single name component.
RStatus SiblingPath(const CFSPath& path, const char* newName, CFSPath& target) {
  CFSPath sibling;
  const RStatus split = path.GetPart(CFSPath::kParent, sibling);
  if (split.IsFailure()) return split;
  if (newName == nullptr || *newName == '\0' || sibling.Append(newName).IsFailure()) return E_BadArgument;
  target.Assign(sibling);
  return Ok;
}

}  // namespace

RStatus CFileSystem::RenameDirectory(const CFSPath& path, const char* newName) {
  if (!UsesDefinitionOf(path)) return E_BadArgument;
  const RStatus isDirectory = CheckIsDirectory(path);
  if (isDirectory.IsFailure()) return isDirectory;
  CFSPath target;
  const RStatus named = SiblingPath(path, newName, target);
  if (named.IsFailure()) return named;
  return MoveDirectoryEntry(path, target);
}

RStatus CFileSystem::RenameFile(const CFSPath& path, const char* newName) {
  if (!UsesDefinitionOf(path)) return E_BadArgument;
  if (CheckIsFile(path) != Ok) return E_NotFound;
  CFSPath target;
  const RStatus named = SiblingPath(path, newName, target);
  if (named.IsFailure()) return named;
  return MoveFileEntry(path, target);
}

RStatus CFileSystem::MakeUniqueName(const CFSPath& directory, const char* prefix, CFSPath& result) {
  // A prefix that is not one name component would leave every candidate
  // equal to the directory itself, which exists: the search would never end.
  CFSPath probe(directory);
  if (prefix == nullptr || probe.Append(prefix).IsFailure()) return E_BadArgument;

  UniqueNameCounter& counter = Counter();
  if (!counter.seeded) {
    counter.value = Platform::Win32().GetTickCount();
    counter.seeded = true;
  }
  CFSPath candidate;
  for (uint32_t attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    CString name;
    name.Format("%s%06X", prefix, counter.value & 0xFFFFFFu);
    candidate.Assign(directory);
    ++counter.value;
    if (candidate.Append(name.GetText()).IsFailure()) return E_BadArgument;
    // Only a name that is certainly not there is free: any other failure to
    // look (no access, no such directory) ends the search with that failure.
    const RStatus kind = GetKind(candidate);
    if (kind == E_NotFound) {
      result.Assign(candidate);
      return Ok;
    }
    if (kind.IsFailure()) return kind;
  }
  return Failure;
}

RStatus CFileSystem::MakeUniqueNameBeside(const CFSPath& path, const char* prefix, CFSPath& result) {
  CFSPath parent;
  const RStatus split = path.GetPart(CFSPath::kParent, parent);
  if (split.IsFailure()) return split;
  return MakeUniqueName(parent, prefix, result);
}

RStatus CFileSystem::ReplaceFile(const CFSPath& source, const CFSPath& target) {
  if (!source.HasSameDefinition(target)) return E_BadArgument;
  CFSPath backupDirectory;
  const RStatus split = target.GetPart(CFSPath::kParent, backupDirectory);
  if (split.IsFailure()) return split;
  CFSPath backup;
  if (MakeUniqueName(backupDirectory, "tmp", backup) != Ok) return Failure;
  if (Move(target, backup, *this) != Ok) return Failure;
  const RStatus moved = Move(source, target, *this);
  if (moved == Ok) return DeleteFile(backup, false);
  const RStatus restored = Move(backup, target, *this);
  return restored.IsFailure() ? restored : moved;
}

namespace {

// Where a copy or move of source lands: inside target when that is a
// directory (under the source's file name), otherwise target itself. A
// source without a file name cannot go into a directory: E_BadArgument.
RStatus RealTarget(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
                   CFSPath& realTarget) {
  realTarget.Assign(target);
  if (targetFileSystem.CheckIsDirectory(target) != Ok) return Ok;
  CString name;
  const RStatus named = source.GetPartText(CFSPath::kFileName, name);
  if (named.IsFailure()) return named;
  if (name.IsEmpty() || realTarget.Append(name.GetText()).IsFailure()) return E_BadArgument;
  return Ok;
}

}  // namespace

RStatus CFileSystem::Copy(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
                          bool overwrite) {
  CFSPath realTarget;
  const RStatus placed = RealTarget(source, target, targetFileSystem, realTarget);
  if (placed.IsFailure()) return placed;
  return CopyFileTo(source, realTarget, targetFileSystem, overwrite);
}

RStatus CFileSystem::Move(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem) {
  CFSPath realTarget;
  const RStatus placed = RealTarget(source, target, targetFileSystem, realTarget);
  if (placed.IsFailure()) return placed;
  return MoveFileTo(source, realTarget, targetFileSystem);
}

RStatus CFileSystem::MoveDirectoryEntry(const CFSPath& from, const CFSPath& to) { return MoveFileEntry(from, to); }

}  // namespace Vantu
