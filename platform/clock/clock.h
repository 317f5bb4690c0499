// Tick counter, sleep and calendar clocks, with the injection points that tests
// and the simulated demo use to control what the callers see.
#pragma once

#include <functional>

#include "win32/clock.h"

// Nanoseconds of the system's monotonic clock since an arbitrary start. Always
// the real clock, whatever the test clock does: busy waits measure themselves
// by it.
long long MonotonicNanoseconds();
// Milliseconds since 1970-01-01 UTC as the wall clock read when the program
// started, plus the monotonic time passed since (times the speed factor):
// never goes back and never jumps when the system's clock is set. The
// engine's seconds and the simulator's batteries run on it.
long long SteadyClockMilliseconds();

// --- Injection points (never used by the program's own logic) ---

// The wall clock (GetSystemTime, GetLocalTime) runs `factor` times faster than
// real time from this call on, continuing from the time it shows now; the
// tick counter and Sleep stay real. A factor that is not a positive number is
// ignored. The test clock is not affected.
void SetWallClockSpeed(double factor);

// Replaces the wall clock, the steady clock and the tick counter by a clock
// that only moves when the test moves it; the steady clock starts at the wall
// time. `utcStart` is given in milliseconds since 1970-01-01 UTC;
// the local time of the test clock is UTC plus `localOffsetMinutes`. Under the
// test clock, Sleep returns at once and moves nothing.
void UseTestClock(long long utcStartMilliseconds, DWORD tickStart, int localOffsetMinutes = 0);
// Moves the test clock's wall time, steady clock and tick counter forward
// together.
void StepTestClock(DWORD milliseconds);
// Sets the test clock's wall time, as an operator or NTP setting the system's
// clock would (the steady clock and the tick counter are left alone).
void SetTestClockWallTime(long long utcMilliseconds);
// Makes each GetTickCount call return the next value of `next()`: the
// calibration tests script the tick counter reading by reading. An empty
// function gives the tick counter back to the real or test clock.
void UseScriptedTickCounter(std::function<DWORD()> next);
// Back to the real clocks (and speed factor 1).
void UseRealClock();
// Whether the tick counter is the test clock's: the window timers then wait
// for it, not for real time.
bool TestClockInUse();

// Milliseconds since 1970-01-01 UTC of the wall clock as the program sees it
// (test clock and speed factor included).
long long WallClockMilliseconds();
