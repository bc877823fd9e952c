#include "library/core/Wait.h"

#include "platform/Seam.h"

namespace Vantu {

void WaitPumpingMessages(uint32_t milliseconds) {
  auto& os = Platform::Win32();
  const UINT_PTR timer = os.SetTimer(nullptr, 0, milliseconds, nullptr);
  if (timer == 0) return;
  MSG message;
  // GetMessageA gives -1 on an error; that ends the wait as well, rather than
  // spinning on a message it cannot fetch.
  while (os.GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    os.TranslateMessage(&message);
    os.DispatchMessageA(&message);
  }
  os.KillTimer(nullptr, timer);
}

}  // namespace Vantu
