// Naming and copying exactly: a path one plain name below a folder, never
// its parent or anything beside it; whether a path is absolute; a copy onto
// a file's own name, never into a folder of that name; the folders in a
// folder. What the registry or an archive names goes through these before
// the file system sees it.
#pragma once

#include "library/core/CString.h"
#include "library/core/RStatus.h"
#include "library/filesystem/CFSPath.h"

// directory\name, for one plain name (IsPlainName). Any other name ("",
// ".", "..", "a/b", "x:") gives an unbound path, so that the step's next
// file-system call fails and is logged: it never names the directory
// itself, its parent or anything outside it.
Vantu::CFSPath Below(const Vantu::CFSPath& directory, const char* name);

// An absolute local path: a drive and its root ("C:\...") or a network share
// ("\\srv\share..."); "." , "dir", "\dir" and "C:dir" depend on where the
// program runs.
bool IsAbsolute(const Vantu::CFSPath& path);

// Copies source onto exactly target, never into a folder that has target's
// name: E_FSNotFile (nothing copied) when target is a folder, else the
// copy's status.
Vantu::RStatus CopyOnto(const Vantu::CFSPath& source, const Vantu::CFSPath& target, bool overwrite);

// The names of the folders directly inside directory, each followed by "|"
// ("" when there are none or directory is missing).
Vantu::CString FolderNames(const Vantu::CFSPath& directory);
