// The tick counter, sleep and the wall clock (UTC and local), each with the
// source a test or the simulated demo put behind it: the real clocks, a test
// clock moved by hand, a scripted tick counter, and a faster wall clock. The
// system's own clocks come from platform/<system>/clock.
#include "platform/clock/clock.h"

#include <cmath>
#include <utility>

#include "platform/clock/system_clock.h"

namespace {

enum class TickSource { Real, Test, Scripted };
enum class WallSource { Real, Test };

struct TestClockState {
  long long utcMilliseconds = 0;
  long long steadyMilliseconds = 0;
  DWORD ticks = 0;
  int localOffsetMinutes = 0;
};

// The real wall clock as the program sees it: at factor 1 the system's own
// clock plus an offset (so it keeps following the system's adjustments);
// at any other factor, `anchorWall` plus the monotonic time passed since
// `anchorMonotonic`, times the factor. The steady clock is always the latter
// (anchored when the program starts, at factor 1 too).
struct SpedWallClock {
  double factor = 1.0;
  long long offsetMilliseconds = 0;
  long long anchorWall = 0;
  long long anchorMonotonic = 0;
};

TickSource tickSource = TickSource::Real;
WallSource wallSource = WallSource::Real;
TestClockState testClock;
std::function<DWORD()> scriptedTicks;

SpedWallClock AnchoredNow() {
  SpedWallClock clock;
  clock.anchorWall = SystemWallMilliseconds();
  clock.anchorMonotonic = SystemMonotonicMilliseconds();
  return clock;
}

// Anchored before main() runs: the program's start.
SpedWallClock spedWallClock = AnchoredNow();

long long RealSteadyMilliseconds() {
  const double passed =
      static_cast<double>(SystemMonotonicMilliseconds() - spedWallClock.anchorMonotonic);
  return spedWallClock.anchorWall + std::llround(passed * spedWallClock.factor);
}

long long RealWallClockMilliseconds() {
  if (spedWallClock.factor == 1.0) {
    return SystemWallMilliseconds() + spedWallClock.offsetMilliseconds;
  }
  return RealSteadyMilliseconds();
}

long long FloorDivide(long long value, long long divisor) {
  const long long quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

void FillTime(const tm& fields, long long milliseconds, LPSYSTEMTIME time) {
  time->wYear = static_cast<WORD>(fields.tm_year + 1900);
  time->wMonth = static_cast<WORD>(fields.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  time->wDay = static_cast<WORD>(fields.tm_mday);
  time->wHour = static_cast<WORD>(fields.tm_hour);
  time->wMinute = static_cast<WORD>(fields.tm_min);
  time->wSecond = static_cast<WORD>(fields.tm_sec);
  time->wMilliseconds = static_cast<WORD>(milliseconds - FloorDivide(milliseconds, 1000) * 1000);
}

void FillUtcTime(long long milliseconds, LPSYSTEMTIME time) {
  const time_t seconds = static_cast<time_t>(FloorDivide(milliseconds, 1000));
  tm fields{};
  UtcFields(seconds, fields);
  FillTime(fields, milliseconds, time);
}

void FillLocalTime(long long milliseconds, LPSYSTEMTIME time) {
  const time_t seconds = static_cast<time_t>(FloorDivide(milliseconds, 1000));
  tm fields{};
  LocalFields(seconds, fields);
  FillTime(fields, milliseconds, time);
}

}  // namespace

DWORD GetTickCount() {
  switch (tickSource) {
    case TickSource::Test:
      return testClock.ticks;
    case TickSource::Scripted:
      return scriptedTicks();
    case TickSource::Real:
      break;
  }
  return static_cast<DWORD>(SystemMonotonicMilliseconds());
}

void Sleep(DWORD milliseconds) {
  if (wallSource == WallSource::Test || milliseconds == 0) {
    return;
  }
  SystemSleep(milliseconds);
}

long long WallClockMilliseconds() {
  if (wallSource == WallSource::Test) {
    return testClock.utcMilliseconds;
  }
  return RealWallClockMilliseconds();
}

long long SteadyClockMilliseconds() {
  if (wallSource == WallSource::Test) {
    return testClock.steadyMilliseconds;
  }
  return RealSteadyMilliseconds();
}

void GetSystemTime(LPSYSTEMTIME time) {
  FillUtcTime(WallClockMilliseconds(), time);
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (wallSource == WallSource::Test) {
    FillUtcTime(testClock.utcMilliseconds + testClock.localOffsetMinutes * 60000LL, time);
    return;
  }
  FillLocalTime(RealWallClockMilliseconds(), time);
}

void SetWallClockSpeed(double factor) {
  if (!std::isfinite(factor) || factor <= 0.0) {
    return;
  }
  // Re-anchor at the times shown now, so the change never makes a clock jump;
  // the steady clock then goes on as the wall clock does.
  const long long shownNow = RealWallClockMilliseconds();
  spedWallClock.factor = factor;
  spedWallClock.offsetMilliseconds = shownNow - SystemWallMilliseconds();
  spedWallClock.anchorWall = shownNow;
  spedWallClock.anchorMonotonic = SystemMonotonicMilliseconds();
}

void UseTestClock(long long utcStartMilliseconds, DWORD tickStart, int localOffsetMinutes) {
  tickSource = TickSource::Test;
  wallSource = WallSource::Test;
  testClock =
      TestClockState{utcStartMilliseconds, utcStartMilliseconds, tickStart, localOffsetMinutes};
}

void StepTestClock(DWORD milliseconds) {
  testClock.utcMilliseconds += milliseconds;
  testClock.steadyMilliseconds += milliseconds;
  testClock.ticks += milliseconds;
}

void SetTestClockWallTime(long long utcMilliseconds) {
  testClock.utcMilliseconds = utcMilliseconds;
}

void UseScriptedTickCounter(std::function<DWORD()> next) {
  scriptedTicks = std::move(next);
  if (scriptedTicks) {
    tickSource = TickSource::Scripted;
  } else {
    tickSource = (wallSource == WallSource::Test) ? TickSource::Test : TickSource::Real;
  }
}

void UseRealClock() {
  tickSource = TickSource::Real;
  wallSource = WallSource::Real;
  testClock = TestClockState{};
  spedWallClock = AnchoredNow();
  scriptedTicks = nullptr;
}

bool TestClockInUse() {
  return tickSource == TickSource::Test;
}
