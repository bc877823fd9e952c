#include "library/core/Wait.h"

#include "platform/Seam.h"

namespace Vantu {

bool WaitPumpingMessages(uint32_t milliseconds, void* object) {
  auto& os = Platform::Win32();
  const DWORD count = object != nullptr ? 1 : 0;
  HANDLE handles[1] = {object};
  const DWORD start = os.GetTickCount();
  for (;;) {
    const DWORD elapsed = os.GetTickCount() - start;
    if (elapsed >= milliseconds) return false;
    // MWMO_INPUTAVAILABLE: messages already in the queue wake the wait too,
    // not only those that arrive after it began.
    const DWORD woken = os.MsgWaitForMultipleObjectsEx(count, handles, milliseconds - elapsed, QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE);
    if (count == 1 && woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + count) return false;  // the time is up, or the wait failed
    MSG message;
    while (os.PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return false;
      os.TranslateMessage(&message);
      os.DispatchMessageA(&message);
    }
  }
}

}  // namespace Vantu
