// What each system gives the clock sources (platform/linux/clock and
// platform/windows/clock): its real clocks, its sleep and its calendars.
#pragma once

#include <ctime>

#include "platform/win_types.h"

// Milliseconds of the system's monotonic clock since an arbitrary start.
long long SystemMonotonicMilliseconds();
// Milliseconds since 1970-01-01 UTC of the system's wall clock.
long long SystemWallMilliseconds();
// Suspends the thread for at least `milliseconds` of the real clock.
void SystemSleep(DWORD milliseconds);
// The calendar fields of `seconds` since 1970-01-01 in UTC and in the local
// time zone.
void UtcFields(time_t seconds, tm& fields);
void LocalFields(time_t seconds, tm& fields);
