// The layer's wake-ups: none lost between two threads handing a turn back
// and forth, none made up, and a count kept when several are given at once.
#include "platform/process/wake_up.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Far longer than any hand-over takes: a take that waits this long has lost
// its wake-up.
constexpr DWORD kLostAfter = 60000;

// Both threads wait without a limit, the wait that loses wake-ups where one
// is lost, and a lost one leaves both asleep for good: the test's own thread
// only watches, and then leaves them their wake-ups and fails.
TEST(WakeUpTest, NoWakeUpIsLostBetweenTwoThreadsTakingTurns) {
  constexpr int kRounds = 10000;
  struct Turns {
    WakeUp ping;
    WakeUp pong;
    WakeUp finished;
  };
  auto* turns = new Turns;
  std::thread answering([turns] {
    for (int round = 0; round < kRounds; ++round) {
      turns->ping.Take();
      turns->pong.Give();
    }
  });
  std::thread asking([turns] {
    for (int round = 0; round < kRounds; ++round) {
      turns->ping.Give();
      turns->pong.Take();
    }
    turns->finished.Give();
  });
  if (!turns->finished.TakeWithin(kLostAfter)) {
    answering.detach();
    asking.detach();
    FAIL() << "a wake-up was lost: the two threads sleep for good";
  }
  answering.join();
  asking.join();
  delete turns;
}

TEST(WakeUpTest, EachWakeUpGivenIsTakenOnceAndNoneMore) {
  WakeUp wakeUp;
  EXPECT_FALSE(wakeUp.TakeWithin(0));
  EXPECT_FALSE(wakeUp.TakeWithin(20));
  wakeUp.Give(3);
  wakeUp.Give();
  for (int taken = 0; taken < 4; ++taken) {
    EXPECT_TRUE(wakeUp.TakeWithin(0)) << taken;
  }
  EXPECT_FALSE(wakeUp.TakeWithin(0));
  wakeUp.Give();
  wakeUp.Take();
  EXPECT_FALSE(wakeUp.TakeWithin(0));
}

}  // namespace
