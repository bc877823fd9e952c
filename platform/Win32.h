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
#include <shellapi.h>
