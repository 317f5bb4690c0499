#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// 2010-06-15 12:34:56.789 UTC, a Tuesday.
constexpr long long kJune15th2010 = 1276605296789LL;

// A yardstick that does not pass through the clock under test and does not jump when the system
// time is set. Whole milliseconds only: the rest is cut off.
long long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { UseRealClock(); }
  void TearDown() override { UseRealClock(); }
};

TEST_F(ClockTest, TestClockGivesUtcAndLocalFields) {
  // The last argument is the local offset in minutes: 120 turns 12:34 UTC into 14:34. Days of the
  // week count from Sunday as 0, so Tuesday is 2.
  UseTestClock(kJune15th2010, 1000, 120);
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wYear, 2010);
  EXPECT_EQ(utc.wMonth, 6);
  EXPECT_EQ(utc.wDay, 15);
  EXPECT_EQ(utc.wDayOfWeek, 2);
  EXPECT_EQ(utc.wHour, 12);
  EXPECT_EQ(utc.wMinute, 34);
  EXPECT_EQ(utc.wSecond, 56);
  EXPECT_EQ(utc.wMilliseconds, 789);

  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 14);
  EXPECT_EQ(local.wMinute, 34);
  EXPECT_EQ(local.wDay, 15);
}

TEST_F(ClockTest, TestClockMovesOnlyWhenStepped) {
  UseTestClock(kJune15th2010, 1000);
  Sleep(3600000);  // returns at once and moves nothing
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(WallClockMilliseconds(), kJune15th2010);

  StepTestClock(250);
  EXPECT_EQ(GetTickCount(), 1250u);
  EXPECT_EQ(WallClockMilliseconds(), kJune15th2010 + 250);

  // Setting the date must leave the tick count alone, as intervals are measured with it. The
  // epoch, 1 January 1970, was a Thursday, day 4.
  SetTestClockWallTime(0);
  EXPECT_EQ(GetTickCount(), 1250u);
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wYear, 1970);
  EXPECT_EQ(utc.wDayOfWeek, 4);
}

// The steady clock starts at the wall time and moves with the test clock's
// steps, but a setting of the wall clock (an operator, NTP) leaves it alone.
TEST_F(ClockTest, SettingTheWallClockLeavesTheSteadyClockAlone) {
  UseTestClock(kJune15th2010, 1000);
  EXPECT_EQ(SteadyClockMilliseconds(), kJune15th2010);
  SetTestClockWallTime(kJune15th2010 - 3600000);
  StepTestClock(250);
  EXPECT_EQ(WallClockMilliseconds(), kJune15th2010 - 3600000 + 250);
  EXPECT_EQ(SteadyClockMilliseconds(), kJune15th2010 + 250);

  // The real one runs as the monotonic clock does, at the speed factor too.
  UseRealClock();
  SetWallClockSpeed(1000.0);
  const long long before = SteadyClockMilliseconds();
  Sleep(20);
  EXPECT_GE(SteadyClockMilliseconds() - before, 20 * 1000);
}

TEST_F(ClockTest, TickCounterWrapsAt32Bits) {
  UseTestClock(kJune15th2010, 0xFFFFFFF0u);
  StepTestClock(0x20);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. The wall clock is wider and
  // moves on by the full 32 ms.
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(WallClockMilliseconds(), kJune15th2010 + 0x20);
}

TEST_F(ClockTest, ScriptedTickCounterAnswersReadingByReading) {
  // Repeated values and a fall from the largest DWORD to 150 must come through unchanged. Every
  // call uses up one entry, so the test may not read more often than the script is long.
  const std::vector<DWORD> script = {0, 0, 16, 4294967295u, 150};
  std::size_t next = 0;
  UseScriptedTickCounter([&] { return script[next++]; });
  for (const DWORD expected : script) {
    EXPECT_EQ(GetTickCount(), expected);
  }

  // The script's lambda refers to local variables, so it is replaced before they go out of scope.
  UseRealClock();
  const DWORD before = GetTickCount();
  Sleep(2);
  // Unsigned subtraction gives the right difference even if the counter wraps during the sleep.
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 2u);
}

TEST_F(ClockTest, SpeedFactorRunsWallClockFasterWithoutJumps) {
  const long long realStart = MonotonicMilliseconds();
  const long long wallStart = WallClockMilliseconds();
  SetWallClockSpeed(1000.0);
  const long long wallAtChange = WallClockMilliseconds();
  const long long realAtChange = MonotonicMilliseconds();
  // No jump: the new factor only applies to time that passes after the change.
  EXPECT_LE(wallAtChange - wallStart, (realAtChange - realStart + 2) * 1000);

  // The tick readings lie inside the real ones, so a pause of the test
  // between two readings cannot make the ticks look faster.
  const long long realBefore = MonotonicMilliseconds();
  const DWORD ticksBefore = GetTickCount();
  Sleep(20);
  const DWORD ticksSlept = GetTickCount() - ticksBefore;
  const long long realSlept = MonotonicMilliseconds() - realBefore;
  const long long wallAfterSleep = WallClockMilliseconds();
  // The 20 ms slept count a thousandfold on the wall clock. The tick count must ignore the factor,
  // and its bound allows 1 ms for rounding.
  EXPECT_GE(wallAfterSleep - wallAtChange, 20 * 1000);
  EXPECT_LE(static_cast<long long>(ticksSlept), realSlept + 1);

  // Back to real speed, the time gained is kept.
  SetWallClockSpeed(1.0);
  EXPECT_GE(WallClockMilliseconds(), wallAfterSleep);
  timespec system{};
  clock_gettime(CLOCK_REALTIME, &system);
  // About 20 ms x 999 = 19,980 ms were gained over system time. Dropping the fraction of the
  // system's second only makes the difference larger, so 19,000 leaves room.
  EXPECT_GE(WallClockMilliseconds() - system.tv_sec * 1000LL, 19 * 1000);
}

TEST_F(ClockTest, InvalidSpeedFactorIsIgnored) {
  // A factor of 0 would stop the clock and -5 would run it backwards; either would fail the check
  // after the sleep.
  SetWallClockSpeed(0.0);
  SetWallClockSpeed(-5.0);
  const long long before = WallClockMilliseconds();
  Sleep(5);
  EXPECT_GE(WallClockMilliseconds(), before + 5);
}

}  // namespace
