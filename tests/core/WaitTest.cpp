/*
 * Checks WaitPumpingMessages, which waits up to a period for an optional object while dispatching
 * the thread's messages. It returns true once the object is signalled. It returns false when the
 * period runs out, a quit message arrives or the wait call fails. Ordinary messages dispatched
 * along the way do not end the wait.
 */
#include "library/core/Wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "tests/support/Win32Fakes.h"

namespace Vantu::Testing {
namespace {

using Platform::Win32Calls;

// Unsigned subtraction keeps the elapsed ticks right even when the tick count wraps.
DWORD Since(DWORD start) { return ::GetTickCount() - start; }

TEST(WaitTest, EndsWhenTheObjectIsSignalledNotAtTheEndOfThePeriod) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, event);
  std::thread setter([event] {
    ::Sleep(30);
    ::SetEvent(event);
  });
  const DWORD start = ::GetTickCount();
  EXPECT_TRUE(WaitPumpingMessages(5000, event));
  // Ending well under the 5000 ms period shows that the signal, set after about 30 ms, ended the
  // wait.
  EXPECT_LT(Since(start), 2000u);
  setter.join();
  // Already signalled: at once.
  EXPECT_TRUE(WaitPumpingMessages(5000, event));
  ::CloseHandle(event);
}

TEST(WaitTest, AnUnsignalledObjectOrNoneWaitsThePeriodWithMessagesFlowing) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (HANDLE object : {event, HANDLE{nullptr}}) {
    // A message waiting before the wait begins is dispatched (taken off the
    // queue) and does not end the wait.
    ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0));
    const DWORD start = ::GetTickCount();
    EXPECT_FALSE(WaitPumpingMessages(100, object));
    // The bound is 80 rather than 100 to allow for the tick count's coarse resolution.
    EXPECT_GE(Since(start), 80u);
    MSG message;
    EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_REMOVE));
  }
  ::CloseHandle(event);
}

TEST(WaitTest, AQuitMessageOrAFailedWaitEndsItEarly) {
  ::PostQuitMessage(0);
  DWORD start = ::GetTickCount();
  EXPECT_FALSE(WaitPumpingMessages(5000));
  EXPECT_LT(Since(start), 2000u);
  MSG message;
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message is consumed";

  // The faked MsgWaitForMultipleObjectsEx fails, and a single call shows the wait gives up rather
  // than retrying.
  FailCall<&Win32Calls::MsgWaitForMultipleObjectsEx> failing(WAIT_FAILED, ERROR_INVALID_HANDLE);
  start = ::GetTickCount();
  EXPECT_FALSE(WaitPumpingMessages(5000));
  EXPECT_LT(Since(start), 2000u);
  EXPECT_EQ(1, failing.Calls());
}

}  // namespace
}  // namespace Vantu::Testing
