// Starting the two programs the installer runs, the unzip tool and the
// command interpreter that runs the cleanup batch, exactly: the program is
// named by its full path as the program to start, so nothing in its name or
// its folder's ("%NAME%", ";", "&", "!") is expanded or searched for, and no
// shell stands between (the shell expands "%NAME%" in a file name and checks
// zones).
#pragma once

#include "platform/ScopedHandles.h"

// Starts program (a full path) hidden and suspended, with the command line
// "\"program\" arguments", the current directory directory and extraFlags
// added to the creation flags (CREATE_NO_WINDOW: no console at all). True with
// started holding the new process and its (suspended) thread; false, started
// untouched, when it did not start (the last error is the system's).
bool StartSuspended(const wchar_t* program, const wchar_t* arguments, const wchar_t* directory, DWORD extraFlags,
                    Vantu::Platform::ScopedProcessInformation& started);

// A job that ends every process in it when its last handle closes: when the
// program ends, however it ends, nothing it started in the job goes on
// writing. Invalid when the system refuses one.
Vantu::Platform::ScopedHandle MakeKillOnCloseJob();
