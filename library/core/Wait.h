// Waiting while the thread's window messages keep flowing (Windows build).
#pragma once

#include <cstdint>

namespace Vantu {

// Waits at most `milliseconds` for `object` (a waitable handle; null: for
// the time alone), dispatching every message of the thread meanwhile. True
// as soon as the object is signalled: the wait ends with the event, not at
// the next tick. False when the time is up, and early on a quit message
// (which it consumes) or when the wait itself fails (so a caller that counts
// periods stays bounded).
bool WaitPumpingMessages(uint32_t milliseconds, void* object = nullptr);

}  // namespace Vantu
