// The delay constants, the one busy loop, its calibration and the delays
// built on it.
#include "buslink/delays.h"

#include <algorithm>
#include <limits>

#include "platform/clock/clock.h"

int32_t LoopsPerMillisecond = 0;
int32_t LoopsPerMicrosecond = 0;

namespace {

constexpr DWORD kLongEnoughMilliseconds = 150;  // a measurement past this is trusted
constexpr int kHighestExponent = 31;
constexpr int32_t kMicrosecondsPerMillisecond = 1000;
constexpr long long kNanosecondsPerMicrosecond = 1000;
// Between clock reads the countdown spins this share of what is left by its
// calibration: the CPU may since run up to a few times slower or faster.
constexpr long long kSpinShareOfRemaining = 4;

// The calibration is valid only for this exact body: the countdown lives in
// memory so that the optimiser can neither drop it nor speed it up.
void BusyLoop(int32_t units, uint32_t stepsPerUnit) {
  for (int32_t unit = 0; unit < units; ++unit) {
    volatile uint32_t remaining = stepsPerUnit;
    while (remaining != 0) {
      remaining = remaining - 1;
    }
  }
}

int32_t CappedSteps(uint64_t steps) {
  return static_cast<int32_t>(std::min<uint64_t>(steps, std::numeric_limits<int32_t>::max()));
}

// 2^31 steps do not fit the constant; that last countdown runs one step short.
int32_t CountdownSteps(int exponent) {
  return CappedSteps(uint64_t{1} << exponent);
}

// Countdown steps that take `nanoseconds` at the calibrated speed; at least 1.
uint32_t StepsFor(long long nanoseconds) {
  const long long steps = LoopsPerMicrosecond * nanoseconds / kNanosecondsPerMicrosecond;
  return static_cast<uint32_t>(std::clamp<long long>(steps, 1, std::numeric_limits<int32_t>::max()));
}

// The countdown alone runs at whatever speed the CPU has now, so it spins in
// ever smaller parts of what is left until the monotonic clock has passed the
// deadline.
void SpinUntil(long long deadline, long long now) {
  while (now < deadline) {
    BusyLoop(1, StepsFor((deadline - now) / kSpinShareOfRemaining));
    now = MonotonicNanoseconds();
  }
}

DWORD MeasureOneMillisecond() {
  const DWORD start = GetTickCount();
  BusyWaitMilliseconds(1);
  return GetTickCount() - start;
}

// At exponent 31 the step count no longer fits a signed 32-bit value, and a
// sum of zero means the counter never moved: count it as one millisecond, so
// that the waits err on the long side.
int32_t StepsPerMillisecond(uint64_t steps, uint64_t milliseconds) {
  return CappedSteps(steps / std::max<uint64_t>(milliseconds, 1));
}

}  // namespace

void CalibrateDelays() {
  uint64_t measuredMilliseconds = 0;
  int exponent = 0;
  for (;; ++exponent) {
    LoopsPerMillisecond = CountdownSteps(exponent);
    const DWORD elapsed = MeasureOneMillisecond();
    measuredMilliseconds += elapsed;
    if (elapsed > kLongEnoughMilliseconds || exponent == kHighestExponent) {
      break;
    }
  }
  const uint64_t countedSteps = (uint64_t{2} << exponent) - 1;
  LoopsPerMillisecond = StepsPerMillisecond(countedSteps, measuredMilliseconds);
}

void BusyWaitMilliseconds(int32_t count) {
  BusyLoop(count, static_cast<uint32_t>(LoopsPerMillisecond));
}

DelaySplit SplitDelay(int32_t count) {
  if (count >= kMicrosecondsPerMillisecond) {
    return {static_cast<DWORD>(count / kMicrosecondsPerMillisecond),
            count % kMicrosecondsPerMillisecond};
  }
  return {0, std::max(count, int32_t{0})};
}

long long BusyDeadline(long long start, long long afterSleep, int32_t count) {
  return std::min(start + count * kNanosecondsPerMicrosecond,
                  afterSleep + SplitDelay(count).busyMicroseconds * kNanosecondsPerMicrosecond);
}

// The busy part ends when the whole count has passed since the start. Under
// the test clock Sleep returns at once, and then only the busy part is waited,
// as without the clock.
void DelayMicroseconds(int32_t count) {
  if (count <= 0) {
    return;
  }
  const long long start = MonotonicNanoseconds();
  const DelaySplit split = SplitDelay(count);
  long long afterSleep = start;
  if (split.sleepMilliseconds > 0) {
    Sleep(split.sleepMilliseconds);
    afterSleep = MonotonicNanoseconds();
  }
  SpinUntil(BusyDeadline(start, afterSleep, count), afterSleep);
}

void InitDelays() {
  CalibrateDelays();
  LoopsPerMicrosecond = LoopsPerMillisecond / kMicrosecondsPerMillisecond;
  LoopsPerMillisecond = std::max(LoopsPerMillisecond, int32_t{1});
  LoopsPerMicrosecond = std::max(LoopsPerMicrosecond, int32_t{1});
}
