/*
 * Turns the calling thread's last Win32 error into an RStatus through FromOSError.
 */
#include "library/core/RStatus.h"
#include "platform/Seam.h"

namespace Vantu {

RStatus RStatus::FromLastError() { return FromOSError(Platform::Win32().GetLastError()); }

}  // namespace Vantu
