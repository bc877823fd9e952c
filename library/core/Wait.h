// Waiting while the thread's window messages keep flowing (Windows build).
#pragma once

#include <cstdint>

namespace Vantu {

// Waits for one timer period of `milliseconds`, dispatching every other
// message of the thread meanwhile. Returns at once when no timer can be made,
// and early on a quit message (which it consumes) or a timer message of
// another thread timer.
void WaitPumpingMessages(uint32_t milliseconds);

}  // namespace Vantu
