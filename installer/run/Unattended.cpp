// A run that no one watches: whether anyone can see its boxes, and a copy
// of its log where the deployment tool asked for it.
#include "installer/run/Unattended.h"

#include <cwchar>
#include <memory>

#include "installer/product/MachineVariables.h"
#include "installer/product/Product.h"
#include "library/core/CWideString.h"
#include "platform/Seam.h"

using namespace Vantu;
using Platform::Win32;

bool WindowStationIsVisible() {
  // The station's handle is the process's own and is never closed.
  HWINSTA station = Win32().GetProcessWindowStation();
  if (station == nullptr) return true;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!Win32().GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

unsigned long CopyLogTo(const CFSPath& log, const wchar_t* destination) {
  const CWideString source(log.GetNative());
  // "%WINDIR%\Temp\novra.log", as a deployment tool without a shell passes
  // it: the machine's own variables, never the run's environment (a path
  // the ANSI code page cannot hold is taken as it is).
  CString named;
  CWideString expanded;
  if (ToMultiByteExactly(CP_ACP, destination, named)) {
    ExpandMachineVariables(named);
    expanded.AssignMultiByte(named.GetText());
    destination = expanded.GetBuffer();
  }
  const wchar_t* target = destination;
  std::unique_ptr<wchar_t[]> intoFolder;
  const DWORD attributes = Win32().GetFileAttributesW(destination);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    const CWideString name(Product::kLogFileName);
    const size_t length = std::wcslen(destination);
    intoFolder.reset(new wchar_t[length + 1 + static_cast<size_t>(name.GetLength()) + 1]);
    std::wcscpy(intoFolder.get(), destination);
    if (length > 0 && destination[length - 1] != L'\\' && destination[length - 1] != L'/') {
      std::wcscat(intoFolder.get(), L"\\");
    }
    std::wcscat(intoFolder.get(), name.GetBuffer());
    target = intoFolder.get();
  }
  if (Win32().CopyFileW(source.GetBuffer(), target, FALSE)) return 0;
  const DWORD error = Win32().GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}
