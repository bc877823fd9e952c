// The machine's own environment variables, for what names a folder by them
// (a JavaHome stored as "%ProgramFiles%\Java\jre", a /LOG= path given as
// "%WINDIR%\Temp\novra.log" by a tool that starts the program without a
// shell). The run is elevated with the person's own environment, which the
// person may set (WINDIR, ProgramFiles): it is never asked. A name is the
// machine's when it is SystemRoot or windir (the Windows folder),
// ProgramFiles (the Program Files this 32-bit program's registry view
// names) or a value of the Session Manager's
// Environment key, the variables Windows gives every account (expanded
// once more where they refer to others, as windir to SystemRoot).
#pragma once

#include "library/core/CString.h"

// Replaces each %NAME% of text that is one of the machine's variables
// (without regard to case) by its value. Another %NAME%, and a "%" without
// its pair, stay as they are.
void ExpandMachineVariables(Vantu::CString& text);
