// Calibrated pauses: a busy countdown loop measured once at start-up against
// the millisecond tick counter, and the operating system's sleep for whole
// milliseconds. The countdown's speed drifts with the CPU's, so the delays
// spin it between reads of the monotonic clock and end by the clock.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Countdown steps of the busy loop per millisecond and per microsecond; zero
// until InitDelays has run, at least 1 afterwards.
extern int32_t LoopsPerMillisecond;
extern int32_t LoopsPerMicrosecond;

// Measures the busy loop and sets LoopsPerMillisecond.
void CalibrateDelays();

// Busy-waits `count` milliseconds by the calibrated loop.
void BusyWaitMilliseconds(int32_t count);

// How DelayMicroseconds makes a pause: whole milliseconds slept, the rest
// busy-waited.
struct DelaySplit {
  DWORD sleepMilliseconds;
  int32_t busyMicroseconds;
};
DelaySplit SplitDelay(int32_t count);
// The monotonic nanoseconds the busy part of a delay of `count` microseconds
// waits until, the delay begun at `start` and its sleep ended at
// `afterSleep`: the whole count after the start, and no more than the busy
// part after the sleep, so a sleep that overran is not waited again.
long long BusyDeadline(long long start, long long afterSleep, int32_t count);

// Waits `count` microseconds, never less by the monotonic clock; returns at
// once for 0 or less.
void DelayMicroseconds(int32_t count);

// The start-up initialisation: calibration, then both constants floored at 1.
void InitDelays();
