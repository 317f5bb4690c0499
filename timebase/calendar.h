// The Gregorian calendar as days and seconds since 1970-01-01 00:00 (no leap
// seconds), with a one-entry cache per level because the clock is read on
// every run tick, and today's local date for data-file headers.
#pragma once

#include <cstdint>

// Days of a common year passed at the end of each month; entry m - 1 is the
// number of days before month m.
inline constexpr int16_t MonthEndDays[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// One cache level: the last key asked for (-1 = nothing cached) and its days
// since 1970-01-01.
struct CalendarLevel {
  int16_t key;
  double days;
};

// A lower level is valid only for the key of the level above it.
struct CalendarCacheLevels {
  CalendarLevel year;   // days to January 1 of the year
  CalendarLevel month;  // days to the first of the month of the cached year
  CalendarLevel day;    // days to the day of the cached month
};

extern CalendarCacheLevels CalendarCache;

struct CalendarDate {
  int16_t year;
  int16_t month;
  int16_t day;
};

// Empties the cache; the time base's initialisation at program start.
void ResetCalendarCache();

int16_t IsLeapYear(int16_t year);

// Days from 1970-01-01 to the date, -1 for a year before 1970 or a month
// outside 1..12. The day is not checked against the month: day 0 is the last
// day of the month before.
double DaysSince1970(int16_t year, int16_t month, int16_t day);

// Seconds since 1970-01-01 00:00; -1 on invalid input.
double DateTimeToEpoch(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                       int16_t second);

// The system time (UTC) in whole seconds since 1970.
double EpochNow();
// The engine's seconds: whole seconds since 1970 of the steady clock, which
// reads as UTC at program start and then goes on by the monotonic clock, so
// setting the system's clock never moves a run's steps. 64 bits, so a run
// goes on past 2038-01-19T03:14:07Z.
int64_t EpochSecondsNow();
// How far the system's clock (EpochNow) is ahead of the engine's seconds, in
// whole seconds; 0 until the system's clock is set while the program runs.
int64_t WallClockAheadSeconds();

CalendarDate LocalDate();
