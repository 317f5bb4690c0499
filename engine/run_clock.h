// The run's clock: the engine's seconds come from the steady clock
// (timebase/calendar.h), which the system's clock being set never moves; run
// states hold UTC, so a resume after the program ended compares them with the
// system's clock. A setting of the system's clock while channels run is
// logged once with its size.
#pragma once

#include <cstdint>

// Beyond this a change of the system's clock against the steady one is a
// setting of the clock (NTP, an operator), not the drift of the two clocks.
inline constexpr int64_t kWallClockStepSeconds = 2;

// An engine time as UTC seconds, and back, at the clocks' present distance.
int64_t UtcOfEngineSeconds(int64_t engineSeconds);
int64_t EngineSecondsOfUtc(int64_t utcSeconds);

// Called at every service: logs once, with its size, each setting of the
// system's clock since the last call while any channel runs; a setting while
// none runs is taken silently. Allocates nothing.
void WatchWallClock();
// Takes the clocks' present distance as known, logging nothing: the
// engine's initialisation.
void ResetWallClockWatch();
