// The one header that includes <windows.h>. It settles the defines first so
// that every unit of the Windows build sees the same, lean API surface, and
// nothing outside platform/ includes a Windows header directly.
#pragma once

#ifndef _WIN32
#error "platform/Win32.h belongs to the Windows build only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef STRICT
#define STRICT
#endif

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <wincrypt.h>

// The library names operations after what they do (DeleteFile, CreateDirectory,
// ReplaceFile, GetCurrentDirectory); the generic-text macros of the same names
// would rename them in some units and not in others. The code always calls
// the explicit ...A functions, so the macros can go.
#undef CreateDirectory
#undef DeleteFile
#undef GetCurrentDirectory
#undef ReplaceFile
