// Waiting while the thread's window messages keep flowing (Windows build):
// for one period or an event, and for a condition in bounded periods.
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

// Checks done() at once, then after each wait of periodMs (the thread's
// window messages keep flowing), at most maxWaits waits. A wait ends early
// when wakeOn (a handle whose signal makes done() true, such as a process
// that ends) is signalled. Returns whether done() came true; waits
// receives the waits begun.
template <typename Done>
bool WaitUntil(Done done, int& waits, int maxWaits, uint32_t periodMs, void* wakeOn = nullptr) {
  waits = 0;
  bool finished = done();
  while (!finished && waits < maxWaits) {
    ++waits;
    WaitPumpingMessages(periodMs, wakeOn);
    finished = done();
  }
  return finished;
}

}  // namespace Vantu
