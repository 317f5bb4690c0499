// Days and seconds since 1970, counted year by year from 1970, with each
// level's result cached: the clock is read on every run tick, and the year,
// month and day rarely change between two readings.
#include "timebase/calendar.h"

#include <cmath>

#include "platform/clock/clock.h"

namespace {

constexpr int16_t kNothingCached = -1;

// Day -1 is a date like any other (two days before the first of the month),
// so a level's key of -1 never matches, whatever is asked.
bool CacheHolds(const CalendarLevel& level, int16_t key) {
  return level.key != kNothingCached && level.key == key;
}

// Whole years are added up, so for 1973 the sum is 365 + 365 + 366 = 1096, with 1972 the leap
// year.
double DaysBeforeYear(int16_t year) {
  if (CacheHolds(CalendarCache.year, year)) {
    return CalendarCache.year.days;
  }
  double days = 0.0;
  for (int y = 1970; y < year; ++y) {
    days += 365 + IsLeapYear(static_cast<int16_t>(y));
  }
  CalendarCache.year = {year, days};
  // The lower levels are keyed by the bare month and day number. Left in place, March of the old
  // year would be returned for March of the new one.
  CalendarCache.month.key = kNothingCached;
  CalendarCache.day.key = kNothingCached;
  return days;
}

// The month must already be within 1..12, because it indexes MonthEndDays. On a cache hit yearDays
// goes unused.
double DaysBeforeMonth(int16_t year, int16_t month, double yearDays) {
  if (CacheHolds(CalendarCache.month, month)) {
    return CalendarCache.month.days;
  }
  double days = yearDays;
  if (month >= 2) {
    days += MonthEndDays[month - 2];
  }
  if (month >= 3) {
    // The leap day counts from March on: March starts 59 days into a common year and 60 into a
    // leap year.
    days += IsLeapYear(year);
  }
  CalendarCache.month = {month, days};
  CalendarCache.day.key = kNothingCached;
  return days;
}

double DaysBeforeDay(int16_t day, double monthDays) {
  if (CacheHolds(CalendarCache.day, day)) {
    return CalendarCache.day.days;
  }
  // The first of the month adds nothing, so 2 March 1972 is 730 + 60 + 1 = 791.
  const double days = monthDays + day - 1;
  CalendarCache.day = {day, days};
  return days;
}

bool InRange(int16_t value, int16_t lowest, int16_t highest) {
  return value >= lowest && value <= highest;
}

}  // namespace

CalendarCacheLevels CalendarCache = {
    {kNothingCached, 0.0}, {kNothingCached, 0.0}, {kNothingCached, 0.0}};

// Clearing the keys is enough, since a level's days are read only when its key matches.
void ResetCalendarCache() {
  CalendarCache.year.key = kNothingCached;
  CalendarCache.month.key = kNothingCached;
  CalendarCache.day.key = kNothingCached;
}

int16_t IsLeapYear(int16_t year) {
  return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

double DaysSince1970(int16_t year, int16_t month, int16_t day) {
  if (year < 1970) {
    return -1;
  }
  // The year level must be brought up to date first, as a change of year is what empties the month
  // and day levels.
  const double yearDays = DaysBeforeYear(year);
  if (!InRange(month, 1, 12)) {
    return -1;
  }
  const double monthDays = DaysBeforeMonth(year, month, yearDays);
  return DaysBeforeDay(day, monthDays);
}

double DateTimeToEpoch(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                       int16_t second) {
  const double days = DaysSince1970(year, month, day);
  // A day count below zero gives -1 whether it marks bad input or is day 0 of January 1970.
  if (days < 0) {
    return -1;
  }
  double seconds = days * 86400;
  if (!InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59)) {
    return -1;
  }
  seconds += hour * 3600;
  seconds += minute * 60;
  seconds += second;
  return seconds;
}

double EpochNow() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return DateTimeToEpoch(static_cast<int16_t>(now.wYear), static_cast<int16_t>(now.wMonth),
                         static_cast<int16_t>(now.wDay), static_cast<int16_t>(now.wHour),
                         static_cast<int16_t>(now.wMinute), static_cast<int16_t>(now.wSecond));
}

namespace {

// Division truncates towards zero, so a negative remainder needs one second less: -1500 ms gives
// -2, while -2000 ms stays -2.
int64_t FloorSeconds(long long milliseconds) {
  const long long seconds = milliseconds / 1000;
  return milliseconds % 1000 < 0 ? seconds - 1 : seconds;
}

}  // namespace

int64_t EpochSecondsNow() { return FloorSeconds(SteadyClockMilliseconds()); }

// Negative once the system's clock has been set back behind the engine's seconds.
int64_t WallClockAheadSeconds() {
  return FloorSeconds(WallClockMilliseconds()) - EpochSecondsNow();
}

// Local time, unlike the UTC of EpochNow, so the two can fall on different dates around midnight.
CalendarDate LocalDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {static_cast<int16_t>(now.wYear), static_cast<int16_t>(now.wMonth),
          static_cast<int16_t>(now.wDay)};
}
