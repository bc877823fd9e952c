// What the archive will place under "org", read from its own central
// directory before the unzip tool runs, so that the install can write it
// down before anything is placed. Only the directory is read: names, never
// data. Platform-free.
#pragma once

#include <cstdint>

#include "library/core/CString.h"

// The most bytes of the archive's end read to find its directory (the end
// record and the longest comment), and the largest directory looked at.
inline constexpr int32_t kMaxArchiveTail = 22 + 65535;
inline constexpr uint32_t kMaxCentralDirectory = 8u << 20;

// Finds the central directory from the archive's last tailLength bytes
// (tail) of an archive of fileLength bytes: its offset and size. False for
// bytes that hold no end record, or a directory that does not lie within
// the file before the end record or is larger than kMaxCentralDirectory.
bool FindCentralDirectory(const uint8_t* tail, int32_t tailLength, int64_t fileLength, uint32_t& offset,
                          uint32_t& size);

// The folders directly under "org/" that the directory's entries name
// ("org/novra/util/Strings.class" gives "novra"), read as the unzip tool
// reads names ("./org/./novra/A.class" too; "ORG" is org), each once as
// Windows compares them, in the order first named, each followed by "|".
// Names with bytes beyond ASCII, or that are no plain folder name, are left
// out (the record made after the extraction names what really appeared).
// Stops at the first entry that is not whole.
Vantu::CString OrgFoldersOfDirectory(const uint8_t* directory, uint32_t size);
