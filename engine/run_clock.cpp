/*
 * Converts between engine seconds and UTC by the clocks' present distance, and finds a setting of
 * the system's clock as a jump of that distance from knownAhead.
 */
#include "engine/run_clock.h"

#include <cstdlib>

#include "engine/channel_table.h"
#include "platform/log/event_log.h"
#include "timebase/calendar.h"

namespace {

// The distance of the two clocks when last looked at.
int64_t knownAhead = 0;

bool AnyChannelRunning() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    if (Channels[channel].running) {
      return true;
    }
  }
  return false;
}

}  // namespace

int64_t UtcOfEngineSeconds(int64_t engineSeconds) {
  return engineSeconds + WallClockAheadSeconds();
}

int64_t EngineSecondsOfUtc(int64_t utcSeconds) { return utcSeconds - WallClockAheadSeconds(); }

void WatchWallClock() {
  const int64_t ahead = WallClockAheadSeconds();
  const int64_t step = ahead - knownAhead;
  // knownAhead stays as it is here, so small differences add up across calls: 2 s passes, 3 s is
  // taken as a setting.
  if (std::llabs(step) <= kWallClockStepSeconds) {
    return;
  }
  // Updated with no channel running too, or a later start would report an old setting.
  knownAhead = ahead;
  if (AnyChannelRunning()) {
    LogEvent(LogLevel::kWarning, "clock",
             "system clock set %s by %lld s while channels run; their steps and rows go on by "
             "the monotonic clock",
             step > 0 ? "forward" : "back", static_cast<long long>(std::llabs(step)));
  }
}

void ResetWallClockWatch() { knownAhead = WallClockAheadSeconds(); }
