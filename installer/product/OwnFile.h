// Files an elevated run creates where the person can write: the log in the
// temporary folder (the person's %TEMP%, or C:\Windows\Temp for SYSTEM,
// which every user can write too) and the cleanup batch in the delivery
// folder. Someone without administrator rights may have laid a link there
// (symbolic or hard, or a junction on the way) to a system file, for the
// elevated run to write: such a file is never written.
#pragma once

#include "library/filesystem/CFSPath.h"
#include "platform/ScopedHandles.h"

enum class OwnFileMode {
  kEmptied,   // what was in it goes
  kAppended,  // written after what is in it
};

// The file at path (a full path), opened for writing, sharing reading only:
// a plain file whose one name is path, reached without a link. What a name
// leads to is never written: a second name of another file (a hard link) or
// a link itself (a reparse point, opened as such) is removed, which leaves
// what it led to as it was, and a new file is made (CREATE_NEW), which must
// pass the same checks. Invalid when no such file can be had: the file is
// held by someone else, the folder is reached through a junction or cannot
// be written, or the name leads elsewhere while the system shows it as that
// file (Wine's symbolic links: removing the name would act on the file);
// nothing is written then.
Vantu::Platform::ScopedHandle OpenOwnFile(const Vantu::CFSPath& path, OwnFileMode mode);
