// How a stream raises a status under SF_ThrowOnError or SF_ThrowOnEnd. Two
// builds of the library give it: the usual one throws the RStatus; the
// delivered programs, built without exceptions, end as an uncaught exception
// would end them (they never set either flag).
#pragma once

#include "library/core/RStatus.h"

namespace Vantu {

[[noreturn]] void RaiseStreamStatus(RStatus status);

}  // namespace Vantu
