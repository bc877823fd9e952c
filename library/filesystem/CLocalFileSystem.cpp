/*
 * Implements the file-system primitives for Win32 local and network paths by calling ANSI Win32
 * functions on each path's native text; the two restart-time operations use the wide-character API
 * instead. Each primitive first gets the native text through GetNativeName, which gives null for a
 * path that is not valid or not bound to the local definition, so such paths give E_BadArgument
 * before any system call. System failures become statuses through RStatus::FromLastError.
 * Directory listing goes through one template, WalkEntries, shared by the emptiness check and the
 * visitor enumeration. Relative paths are made absolute only when an installed host allows the
 * current directory.
 */
#include "library/filesystem/CLocalFileSystem.h"

#include <cstring>

#include "library/core/CWideString.h"
#include "library/filesystem/CHostApplication.h"
#include "library/filesystem/SystemText.h"
#include "platform/ScopedHandles.h"

namespace Vantu {

// The process-wide local file system; GetPathDefinition ties it to gLocalPathDefinition, so only
// paths built with SetLocal pass its checks.
CLocalFileSystem gLocalFileSystem;

namespace {

using Platform::ScopedFind;
using Platform::ScopedHandle;
using Platform::Win32;

// FindFirstFileA lists "." and ".." in every folder below a root; leaving them out keeps visitors
// from seeing them and keeps a recursive enumeration from walking back into the same folder or its
// parent.
bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// When forced, a read-only entry loses that flag so that it can be deleted.
RStatus ClearReadOnlyIfForced(CLocalFileSystem& fileSystem, const CFSPath& path, bool force) {
  // Without force a read-only entry stays as it is, and the delete that follows may then be
  // refused by the system.
  if (!force) return Ok;
  bool readOnly = false;
  // The flag is read first so that an entry without it is not rewritten; a failure to read, such
  // as a missing entry, ends the delete with that status.
  const RStatus read = fileSystem.GetAttribute(path, CFileSystem::kReadOnly, readOnly);
  if (read.IsFailure()) return read;
  if (!readOnly) return Ok;
  return fileSystem.SetAttribute(path, CFileSystem::kReadOnly, false);
}

// Opens a file or directory for reading its size or times, without sharing.
RStatus OpenForQuery(CLocalFileSystem& fileSystem, const CFSPath& path, const char* native, ScopedHandle& handle) {
  // CreateFileA opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, so the kind is asked
  // first; a share mode of 0 makes the open fail while another handle to the entry is open.
  const DWORD flags = fileSystem.CheckIsDirectory(path) == Ok ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
  handle.Reset(Win32().CreateFileA(native, GENERIC_READ, 0, nullptr, OPEN_EXISTING, flags, nullptr));
  return handle.IsValid() ? Ok : RStatus::FromLastError();
}

// Maps a GetAttribute or SetAttribute selector to its Win32 bit, 0 for any other value; callers
// read 0 as E_BadArgument, after the attribute lookup, so a missing entry reports its lookup
// failure before an unknown selector is noticed.
DWORD AttributeBit(int32_t which) {
  if (which == CFileSystem::kReadOnly) return FILE_ATTRIBUTE_READONLY;
  if (which == CFileSystem::kHidden) return FILE_ATTRIBUTE_HIDDEN;
  return 0;
}

}  // namespace

const CFSPathDefinition* CLocalFileSystem::GetPathDefinition() const { return &gLocalPathDefinition; }

// Null for any path that IsOwnPath refuses; every primitive below turns that null into
// E_BadArgument.
const char* CLocalFileSystem::GetNativeName(const CFSPath& path) const {
  return IsOwnPath(path) ? path.GetNative() : nullptr;
}

RStatus CLocalFileSystem::GetKind(const CFSPath& path) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  const DWORD attributes = Win32().GetFileAttributesA(native);
  if (attributes == INVALID_FILE_ATTRIBUTES) return RStatus::FromLastError();
  // Every entry without the directory bit counts as a file.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? S_FSIsDirectory : S_FSIsFile;
}

namespace {

// The volume and file index of the entry at native (a folder too).
RStatus GetIdentity(const char* native, BY_HANDLE_FILE_INFORMATION& identity) {
  // FILE_READ_ATTRIBUTES with full sharing lets an entry that others hold open still be
  // identified, and backup semantics lets a folder be opened.
  ScopedHandle entry(Win32().CreateFileA(native, FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.IsValid()) return RStatus::FromLastError();
  if (!Win32().GetFileInformationByHandle(entry.Get(), &identity)) return RStatus::FromLastError();
  return Ok;
}

}  // namespace

RStatus CLocalFileSystem::IsSameEntry(const CFSPath& a, const CFSPath& b, bool& same) {
  const char* nativeA = GetNativeName(a);
  const char* nativeB = GetNativeName(b);
  if (nativeA == nullptr || nativeB == nullptr) return E_BadArgument;
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  RStatus status = GetIdentity(nativeA, first);
  if (status.IsSuccess()) status = GetIdentity(nativeB, second);
  if (status.IsFailure()) return status;
  // Two paths are the same entry when the volume serial and both halves of the file index match,
  // so different spellings of one entry compare equal; same is left untouched on any failure.
  same = first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
  return Ok;
}

RStatus CLocalFileSystem::DeleteAtRestart(const CFSPath& path) {
  const char* native = GetNativeName(path);
  // An empty native text is refused as well, since the call below would otherwise receive an empty
  // name.
  if (native == nullptr || *native == '\0') return E_BadArgument;
  // The path is exact in the ANSI code page (ToExactLocalPath), so its wide
  // form names the same entry.
  const CWideString wide(native);
  // native is non-empty here, so a zero-length wide form means the conversion produced nothing.
  if (wide.GetLength() == 0) return E_BadName;
  // A null destination with MOVEFILE_DELAY_UNTIL_REBOOT asks the system to delete the entry at the
  // next restart; nothing is removed now.
  return Win32().MoveFileExW(wide.GetBuffer(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::ReplaceAtRestart(const CFSPath& source, const CFSPath& target) {
  const char* from = GetNativeName(source);
  const char* to = GetNativeName(target);
  if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0') return E_BadArgument;
  const CWideString wideFrom(from);
  const CWideString wideTo(to);
  if (wideFrom.GetLength() == 0 || wideTo.GetLength() == 0) return E_BadName;
  // MOVEFILE_REPLACE_EXISTING lets the scheduled rename overwrite an existing target when the
  // restart comes.
  return Win32().MoveFileExW(wideFrom.GetBuffer(), wideTo.GetBuffer(),
                             MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)
             ? Ok
             : RStatus::FromLastError();
}

RStatus CLocalFileSystem::IsLink(const CFSPath& path, bool& isLink) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  const DWORD attributes = Win32().GetFileAttributesA(native);
  if (attributes == INVALID_FILE_ATTRIBUTES) return RStatus::FromLastError();
  // Any entry carrying the reparse-point attribute counts as a link.
  isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return Ok;
}

RStatus CLocalFileSystem::CreateDirectory(const CFSPath& path) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  return Win32().CreateDirectoryA(native, nullptr) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::CreateDirectoryPath(const CFSPath& path) {
  // A copy is resolved, so the caller's path keeps its text.
  CFSPath copy(path);
  // A relative path that cannot be made absolute is still tried as given.
  if (!copy.HasRoot() && HostAllowsCurrentDirectory()) static_cast<void>(ResolveFullPath(copy));
  return CFileSystem::CreateDirectoryPath(copy);
}

RStatus CLocalFileSystem::DeleteFile(const CFSPath& path, bool force) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  // The read-only flag is cleared before the delete, so a forced delete that fails later leaves
  // the file writable.
  const RStatus cleared = ClearReadOnlyIfForced(*this, path, force);
  if (cleared.IsFailure()) return cleared;
  return Win32().DeleteFileA(native) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::DeleteDirectory(const CFSPath& path, bool force) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  const RStatus cleared = ClearReadOnlyIfForced(*this, path, force);
  if (cleared.IsFailure()) return cleared;
  return Win32().RemoveDirectoryA(native) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::GetAttribute(const CFSPath& path, int32_t which, bool& value) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  const DWORD attributes = Win32().GetFileAttributesA(native);
  if (attributes == INVALID_FILE_ATTRIBUTES) return RStatus::FromLastError();
  const DWORD bit = AttributeBit(which);
  if (bit == 0) return E_BadArgument;
  value = (attributes & bit) != 0;
  return Ok;
}

RStatus CLocalFileSystem::SetAttribute(const CFSPath& path, int32_t which, bool value) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  DWORD attributes = Win32().GetFileAttributesA(native);
  if (attributes == INVALID_FILE_ATTRIBUTES) return RStatus::FromLastError();
  const DWORD bit = AttributeBit(which);
  if (bit == 0) return E_BadArgument;
  // Read, change one bit, write back: every other attribute bit stays as it was.
  attributes = value ? (attributes | bit) : (attributes & ~bit);
  return Win32().SetFileAttributesA(native, attributes) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::GetSize(const CFSPath& path, uint32_t& size) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  ScopedHandle handle;
  const RStatus opened = OpenForQuery(*this, path, native, handle);
  if (opened.IsFailure()) return opened;
  // The high half is preset to all ones and the call is taken as failed when it is still all ones
  // afterwards. Only the low half is delivered: a 5,368,709,120-byte file has high 1 and low
  // 1,073,741,824, and size becomes 1,073,741,824.
  DWORD high = 0xFFFFFFFF;
  const DWORD low = Win32().GetFileSize(handle.Get(), &high);
  if (high == 0xFFFFFFFF) return RStatus::FromLastError();
  size = low;
  return Ok;
}

RStatus CLocalFileSystem::GetTime(const CFSPath& path, int32_t which, CTimeStamp& time) {
  const char* native = GetNativeName(path);
  if (native == nullptr) return E_BadArgument;
  ScopedHandle handle;
  const RStatus opened = OpenForQuery(*this, path, native, handle);
  if (opened.IsFailure()) return opened;
  FILETIME creation{};
  FILETIME lastWrite{};
  // The last-access time is not asked for.
  if (!Win32().GetFileTime(handle.Get(), &creation, nullptr, &lastWrite)) return RStatus::FromLastError();
  if (which == kCreationTime) {
    time = CTimeStamp::FileTimeToTime(creation);
  } else if (which == kLastWriteTime) {
    time = CTimeStamp::FileTimeToTime(lastWrite);
  } else {
    // The selector is checked only after the entry was opened, so an unknown selector on a missing
    // or locked entry gives the open's failure instead.
    return E_BadArgument;
  }
  return Ok;
}

namespace {

// Lists directory with FindFirstFileA and FindNextFileA, "." and ".." left
// out, and calls visit(entry) while it gives Ok. Returns the first other
// status of visit, the failure of the search's start, or Ok when the listing
// ended; listingEnd then holds the error that ended it (ERROR_NO_MORE_FILES
// when it simply ran out). The search is closed on every way out.
template <typename Visit>
RStatus WalkEntries(const CLocalFileSystem& fileSystem, const CFSPath& directory, Visit visit, DWORD& listingEnd) {
  // The pattern is the directory with the component "*" appended, which matches every entry in it.
  if (!fileSystem.IsOwnPath(directory)) return E_BadArgument;
  CFSPath pattern(directory);
  if (pattern.Append("*").IsFailure()) return E_BadArgument;
  WIN32_FIND_DATAA entry;
  const ScopedFind search(Win32().FindFirstFileA(pattern.GetNative(), &entry));
  if (!search.IsValid()) return RStatus::FromLastError();
  // A do-while, because FindFirstFileA already delivered the first entry into entry, which each
  // FindNextFileA call then overwrites.
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    const RStatus visited = visit(entry);
    if (visited != Ok) return visited;
  } while (Win32().FindNextFileA(search.Get(), &entry));
  // Read right after FindNextFileA fails, before any other call can change the thread's last
  // error.
  listingEnd = Win32().GetLastError();
  return Ok;
}

}  // namespace

RStatus CLocalFileSystem::CheckDirectoryEmpty(const CFSPath& path) {
  // Any entry makes it not empty; however the listing ends, nothing was there.
  DWORD listingEnd = 0;
  // The first entry stops the walk with E_DirNotEmpty; listingEnd is ignored, so a listing that
  // ends early on an error also counts as empty.
  return WalkEntries(*this, path, [](const WIN32_FIND_DATAA&) { return E_DirNotEmpty; }, listingEnd);
}

RStatus CLocalFileSystem::Enumerate(const CFSPath& directory, int32_t flags, CVisitor& visitor) {
  DWORD listingEnd = 0;
  const RStatus walked = WalkEntries(
      *this, directory,
      [&](const WIN32_FIND_DATAA& entry) {
        const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A junction or symbolic link leads out of this tree: it is visited,
        // but a recursive enumeration never goes through it.
        const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        CFSPath entryPath(directory);
        // A name that Append refuses, such as one holding a separator, ends the whole enumeration
        // with E_BadName.
        if (entryPath.Append(entry.cFileName).IsFailure()) return E_BadName;
        const bool wanted = isDirectory ? (flags & kDirectories) != 0 : (flags & kFiles) != 0;
        // A visitor's stop ends this directory's listing only, and well.
        if (wanted && !visitor.Visit(*this, entryPath, isDirectory)) return S_End;
        // The recursive call comes after the visit (pre-order); its failure, including E_BadName
        // from deeper down, ends every outer listing too.
        if (isDirectory && !isLink && (flags & kRecursive) != 0) return Enumerate(entryPath, flags, visitor);
        return Ok;
      },
      listingEnd);
  if (walked == S_End) return Ok;
  if (walked != Ok) return walked;
  // ERROR_NO_MORE_FILES means the listing simply ran out; any other error that ended it is
  // returned as a failure.
  return listingEnd == ERROR_NO_MORE_FILES ? Ok : RStatus::FromOSError(listingEnd);
}

RStatus CLocalFileSystem::MoveFileEntry(const CFSPath& from, const CFSPath& to) {
  const char* fromNative = GetNativeName(from);
  if (fromNative == nullptr) return E_BadArgument;
  const char* toNative = GetNativeName(to);
  if (toNative == nullptr) return E_BadArgument;
  return Win32().MoveFileA(fromNative, toNative) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::CopyFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem,
                                     bool overwrite) {
  const char* sourceNative = GetNativeName(source);
  if (sourceNative == nullptr) return E_BadArgument;
  // The target is checked against the target file system's own definition before this one's; only
  // then is a different file-system object refused with E_CrossFileSystem.
  if (!targetFileSystem.IsOwnPath(target)) return E_BadArgument;
  const char* targetNative = GetNativeName(target);
  if (targetNative == nullptr) return E_BadArgument;
  if (&targetFileSystem != this) return E_CrossFileSystem;
  // CopyFileA's last argument is "fail if exists", hence the inverted overwrite flag: without
  // overwrite an existing target makes the copy fail.
  return Win32().CopyFileA(sourceNative, targetNative, overwrite ? FALSE : TRUE) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::MoveFileTo(const CFSPath& source, const CFSPath& target, CFileSystem& targetFileSystem) {
  const char* sourceNative = GetNativeName(source);
  if (sourceNative == nullptr) return E_BadArgument;
  // Here the object check comes before the target's path check, so a foreign target file system
  // gives E_CrossFileSystem even for a bad target path.
  if (&targetFileSystem != this) return E_CrossFileSystem;
  const char* targetNative = GetNativeName(target);
  if (targetNative == nullptr) return E_BadArgument;
  // Names equal ignoring ASCII case, such as "C:\A.txt" and "c:\a.TXT", count as a move onto
  // itself and are refused.
  if (StrCompareNoCase(sourceNative, targetNative) == 0) return E_BadArgument;
  return Win32().MoveFileA(sourceNative, targetNative) ? Ok : RStatus::FromLastError();
}

RStatus CLocalFileSystem::ResolveFullPath(CFSPath& path) const {
  if (!HostAllowsCurrentDirectory()) return Failure;
  const char* native = GetNativeName(path);
  // A path this file system refuses is resolved from the empty text instead.
  const char* name = native != nullptr ? native : "";
  CString full;
  const DWORD length = ReadSystemText(
      [name](char* buffer, DWORD size) { return Win32().GetFullPathNameA(name, size, buffer, nullptr); }, full);
  // A length of 0 from the system text read ends with Failure and leaves path as it was.
  if (length == 0) return Failure;
  // SetLocal rebinds to the local definition and normalises the full text; any locator the path
  // had is not carried over.
  path.SetLocal(full.GetText());
  return Ok;
}

}  // namespace Vantu
