// The message queue, the program's loop operations, window timers and thread
// timers with callbacks.
#include "tests/platform/window_test_fixture.h"

namespace {

struct TimerCall {
  HWND window;
  UINT message;
  UINT_PTR id;
  DWORD time;
};

// Kept at namespace scope because a timer procedure receives no pointer to caller data. SetUp
// empties it so that calls from one test are not counted in the next.
std::vector<TimerCall> TimerCalls;

void RecordTimerCall(HWND window, UINT message, UINT_PTR id, DWORD time) {
  TimerCalls.push_back(TimerCall{window, message, id, time});
}

class WindowMessagesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    TimerCalls.clear();
  }
};

TEST_F(WindowMessagesTest, LoopRunsUntilTheQuitMessage) {
  const HWND window = OpenWindow();
  PostMessageA(window, WM_USER + 5, 11, 22);
  PostMessageA(window, WM_USER + 6, 0, 0);
  PostQuitMessage(3);
  PostMessageA(window, WM_USER + 7, 0, 0);
  MessageLog.clear();
  MSG message{};
  std::vector<UINT> dispatched;
  // GetMessageA returns 0 for WM_QUIT, so the loop ends before that message is dispatched or
  // recorded. It stays in the message variable, where its wParam still holds the exit code 3.
  // WM_USER + 7 was posted after PostQuitMessage and must come out before it.
  while (GetMessageA(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
    dispatched.push_back(message.message);
  }
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_USER + 5, WM_USER + 6, WM_USER + 7}))
      << "posted messages go before the quit message";
  EXPECT_EQ(Received(window, WM_USER + 5).front().lParam, 22);
}

TEST_F(WindowMessagesTest, PostingToAMissingWindowFails) {
  const HWND window = OpenWindow();
  DestroyWindow(window);
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER, 0, 0)) << "a thread message";
}

TEST_F(WindowMessagesTest, WindowTimerPostsAtMostOnePendingTick) {
  const HWND window = OpenWindow();
  EXPECT_EQ(SetTimer(window, 45, 200, nullptr), 45u);
  // One millisecond short of the 200 ms period, so nothing may be due yet.
  StepTestClock(199);
  EXPECT_EQ(ProcessPendingMessages(), 0);
  StepTestClock(1000);  // five periods pass while nobody takes messages
  // The clock now stands 1199 ms after SetTimer, past the due times 200, 400, 600, 800 and 1000,
  // yet a single tick is delivered: missed periods do not pile up.
  EXPECT_EQ(ProcessPendingMessages(), 1);
  const std::vector<LoggedMessage> ticks = Received(window, WM_TIMER);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].wParam, 45u);
  StepTestClock(200);
  EXPECT_EQ(ProcessPendingMessages(), 1) << "the next period starts when a tick is taken";
  EXPECT_TRUE(KillTimer(window, 45));
  StepTestClock(1000);
  EXPECT_EQ(ProcessPendingMessages(), 0);
  EXPECT_FALSE(KillTimer(window, 45));
}

TEST_F(WindowMessagesTest, ThreadTimerCallsItsProcedureWithTheTickCount) {
  const UINT_PTR id = SetTimer(nullptr, 0, 60, RecordTimerCall);
  ASSERT_NE(id, 0u);
  EXPECT_NE(SetTimer(nullptr, 0, 60, RecordTimerCall), id) << "each gets its own identifier";
  // Removes the second timer made by the check above, whose identifier is expected to be the next
  // number. Left running, it would add its own calls and the count of 3 below would fail.
  KillTimer(nullptr, id + 1);
  // The queue is emptied after each step because pending ticks merge. One step of 180 ms would
  // give a single call instead of three.
  for (int tick = 0; tick < 3; ++tick) {
    StepTestClock(60);
    ProcessPendingMessages();
  }
  ASSERT_EQ(TimerCalls.size(), 3u);
  for (std::size_t i = 0; i < TimerCalls.size(); ++i) {
    EXPECT_EQ(TimerCalls[i].window, nullptr);
    EXPECT_EQ(TimerCalls[i].message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(TimerCalls[i].id, id);
    // The recorded times are the start plus 60, 120 and 180 ms.
    EXPECT_EQ(TimerCalls[i].time, kTestClockStart + 60 * (i + 1));
  }
  EXPECT_TRUE(KillTimer(nullptr, id));
  StepTestClock(600);
  ProcessPendingMessages();
  EXPECT_EQ(TimerCalls.size(), 3u);
}

TEST_F(WindowMessagesTest, KilledTimerProcedureIsNotCalledForATickAlreadyTaken) {
  const UINT_PTR id = SetTimer(nullptr, 0, 60, RecordTimerCall);
  StepTestClock(60);
  MSG message{};
  // The tick has left the queue before the timer is killed, so clearing queued ticks in KillTimer
  // cannot stop the call. DispatchMessageA itself has to notice that the timer is gone.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
  KillTimer(nullptr, id);
  DispatchMessageA(&message);
  EXPECT_TRUE(TimerCalls.empty());
}

TEST_F(WindowMessagesTest, TimerTicksWaitForPostedMessages) {
  const HWND window = OpenWindow();
  SetTimer(window, 1, 60, nullptr);
  StepTestClock(60);
  // The timer falls due before this message is posted, so plain arrival order would deliver
  // WM_TIMER first. The log below must show the reverse.
  PostMessageA(window, WM_USER, 0, 0);
  MessageLog.clear();
  ProcessPendingMessages();
  ASSERT_EQ(MessageLog.size(), 2u);
  EXPECT_EQ(MessageLog[0].message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(MessageLog[1].message, static_cast<UINT>(WM_TIMER));
}

TEST_F(WindowMessagesTest, GetMessageWaitsForTheNextTimerOnTheRealClock) {
  // The test clock moves through StepTestClock, which this thread cannot call while it is blocked
  // in GetMessageA. With the real clock the 20 ms timer can end the wait.
  UseRealClock();
  const UINT_PTR id = SetTimer(nullptr, 0, 20, RecordTimerCall);
  MSG message{};
  ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
  DispatchMessageA(&message);
  EXPECT_EQ(TimerCalls.size(), 1u);
  KillTimer(nullptr, id);
}

TEST_F(WindowMessagesTest, IdleOperatorActsWhileTheProgramsLoopWaits) {
  const HWND window = OpenWindow();
  AddControl(window, "BUTTON", "Exit", 105);
  Handler = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // A button click has notification code 0 in the high word of wParam, so the whole value equals
    // the identifier 105.
    if (message == WM_COMMAND && wParam == 105) {
      PostQuitMessage(1);
    }
    return std::nullopt;
  };
  int turns = 0;
  SetIdleOperator([&] {
    // The first idle turn does nothing, which shows that the loop goes on waiting and asks again.
    // The second clicks Exit, whose WM_COMMAND posts the quit message, and no third turn may
    // follow.
    if (++turns == 2) {
      ClickDialogItem(window, 105);
    }
  });
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0)) {
    DispatchMessageA(&message);
  }
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(turns, 2);
}

TEST_F(WindowMessagesTest, WaitingForeverFailsLoudly) {
  // The threadsafe style runs the death test in a freshly started copy of the test program instead
  // of continuing from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No message, timer or idle operator exists here, so nothing could end the wait. GetMessageA
  // must end the process with this text instead of hanging the test run.
  EXPECT_DEATH(
      {
        MSG message{};
        GetMessageA(&message, nullptr, 0, 0);
      },
      "waits for input that never comes");
}

}  // namespace
