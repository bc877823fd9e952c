// A run that no one watches: whether anyone can see its boxes, and a copy
// of its log where the deployment tool asked for it.
#pragma once

#include "library/filesystem/CFSPath.h"

// Whether the process's window station is shown on a screen. A service or a
// program run as SYSTEM (as deployment tools start installers) has a window
// station no one sees: a message box there waits for ever. When the
// question cannot be answered the station counts as visible.
bool WindowStationIsVisible();

// Copies the closed log file to destination: onto that file (replacing it),
// or into it as the log's own name when it is a folder. Returns 0, or the
// Win32 error of the failed copy (nothing is created then).
unsigned long CopyLogTo(const Vantu::CFSPath& log, const wchar_t* destination);
