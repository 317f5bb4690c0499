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

void DelayMicroseconds(int32_t count) {
  const DelaySplit split = SplitDelay(count);
  if (split.sleepMilliseconds > 0) {
    Sleep(split.sleepMilliseconds);
  }
  BusyLoop(split.busyMicroseconds, static_cast<uint32_t>(LoopsPerMicrosecond));
}

void InitDelays() {
  CalibrateDelays();
  LoopsPerMicrosecond = LoopsPerMillisecond / kMicrosecondsPerMillisecond;
  LoopsPerMillisecond = std::max(LoopsPerMillisecond, int32_t{1});
  LoopsPerMicrosecond = std::max(LoopsPerMicrosecond, int32_t{1});
}
