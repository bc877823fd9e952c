/*
 * For builds with exceptions, raises a stream status by throwing the RStatus value itself.
 */
#include "library/core/StreamRaise.h"

namespace Vantu {

void RaiseStreamStatus(RStatus status) { throw status; }

}  // namespace Vantu
