/*
 * Checks day and second counts against dates worked out by hand, the C library and the functions'
 * own answers from an empty cache. The calendar functions share one global cache with a year, a
 * month and a day level, so an answer may rest on an earlier call. The fixture empties that cache
 * before each test, and some tests empty it again or swap it between calls. The last test feeds a
 * test clock through the calendar to see milliseconds and the UTC offset handled.
 */
#include "timebase/calendar.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock/clock.h"
#include "tests/support/utc_seconds.h"

namespace {

struct Date {
  int16_t year;
  int16_t month;
  int16_t day;
};

class CalendarTest : public ::testing::Test {
 protected:
  // An empty cache makes the key checks independent of the tests that ran before in this process.
  void SetUp() override {
    UseRealClock();
    ResetCalendarCache();
  }
  // A test clock is process-wide state; left in place it would still be set for whatever runs
  // after the test.
  void TearDown() override { UseRealClock(); }
};

TEST_F(CalendarTest, KnownDatesGiveKnownDaysAndSeconds) {
  EXPECT_EQ(DateTimeToEpoch(1970, 1, 1, 0, 0, 0), 0.0);
  // 2010-06-15 is day 14775, and 14775 * 86400 + 12 * 3600 = 1276603200.
  EXPECT_EQ(DateTimeToEpoch(2010, 6, 15, 12, 0, 0), 1276603200.0);

  struct Case {
    Date date;
    double days;
  };
  // The day is not held to the month's range but simply counted on: 2010-03-00 is February 28
  // (14668) and 1970-01-32 is February 1 (31). For 1970-01-00 the count itself is -1, the same
  // number that reports an invalid date.
  const Case cases[] = {
      {{1970, 1, 1}, 0},       {{2000, 3, 1}, 11017},  {{2010, 2, 28}, 14668},
      {{2010, 3, 1}, 14669},   {{2010, 3, 0}, 14668},  {{1970, 1, 32}, 31},
      {{1970, 1, 0}, -1},      {{2010, 3, -1}, 14667},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
    // Each case is computed from nothing, so a wrong cached level cannot carry over into the next
    // one.
    ResetCalendarCache();
    EXPECT_EQ(DaysSince1970(c.date.year, c.date.month, c.date.day), c.days);
  }
}

TEST_F(CalendarTest, LeapYearsFollowTheGregorianRule) {
  // The second number is the expected result, 1 for a leap year. 2100 and 1900 divide by 100 but
  // not by 400, while 2000 and 2400 divide by both.
  const std::pair<int16_t, int16_t> years[] = {{2000, 1}, {2004, 1}, {2100, 0}, {1900, 0},
                                               {2010, 0}, {1972, 1}, {2400, 1}, {1970, 0}};
  for (const auto& [year, leap] : years) {
    EXPECT_EQ(IsLeapYear(year), leap) << year;
  }
  // February 29 lies between the two dates in 2004, giving 2 days; 2100 has none, giving 1.
  EXPECT_EQ(DaysSince1970(2004, 3, 1) - DaysSince1970(2004, 2, 28), 2.0);
  EXPECT_EQ(DaysSince1970(2100, 3, 1) - DaysSince1970(2100, 2, 28), 1.0);
}

TEST_F(CalendarTest, InvalidInputGivesMinusOne) {
  struct Case {
    int16_t year, month, day, hour, minute, second;
  };
  // 1970-01-00 at midnight gives plain -1, not -86400 as day -1 times the seconds of a day would.
  // Year -1 is refused although -1 is also the key of an empty cache level.
  const Case cases[] = {
      {1969, 12, 31, 12, 0, 0}, {2010, 0, 1, 12, 0, 0},  {2010, 13, 1, 12, 0, 0},
      {2010, 6, 1, 24, 0, 0},   {2010, 6, 1, -1, 0, 0},  {2010, 6, 1, 12, 60, 0},
      {2010, 6, 1, 12, -1, 0},  {2010, 6, 1, 12, 0, 60}, {2010, 6, 1, 12, 0, -1},
      {1970, 1, 0, 0, 0, 0},    {-1, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                    << ":" << c.minute << ":" << c.second);
    EXPECT_EQ(DateTimeToEpoch(c.year, c.month, c.day, c.hour, c.minute, c.second), -1.0);
  }
  EXPECT_EQ(DaysSince1970(1969, 12, 31), -1.0);
  EXPECT_EQ(DaysSince1970(2010, 0, 1), -1.0);
  EXPECT_EQ(DaysSince1970(2010, 13, 1), -1.0);
  // The largest valid time of day is accepted: 14761 * 86400 + 86399.
  EXPECT_EQ(DateTimeToEpoch(2010, 6, 1, 23, 59, 59), 1275436799.0);
}

TEST_F(CalendarTest, EveryDayFrom1970To2100MatchesTheCLibrary) {
  const int times[][3] = {{0, 0, 0}, {6, 30, 15}, {12, 34, 56}, {23, 59, 59}};
  int daysChecked = 0;
  for (int year = 1970; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        // UtcSeconds normalises the fields it is given, so 2010-02-30 comes back as March 2 and
        // the changed month shows that the day does not exist.
        const time_t midnight = UtcSeconds(fields);
        if (fields.tm_mon != month - 1) {
          continue;  // past the month's end
        }
        ++daysChecked;
        const auto y = static_cast<int16_t>(year);
        const auto m = static_cast<int16_t>(month);
        const auto d = static_cast<int16_t>(day);
        ASSERT_EQ(DaysSince1970(y, m, d), static_cast<double>(midnight / 86400))
            << year << "-" << month << "-" << day;
        for (const auto& time : times) {
          const time_t expected = midnight + time[0] * 3600 + time[1] * 60 + time[2];
          ASSERT_EQ(DateTimeToEpoch(y, m, d, static_cast<int16_t>(time[0]),
                                    static_cast<int16_t>(time[1]), static_cast<int16_t>(time[2])),
                    static_cast<double>(expected))
              << year << "-" << month << "-" << day << " " << time[0] << ":" << time[1];
        }
      }
    }
  }
  // 131 years of 365 days are 47815, plus 32 leap days from 1972 to 2096. The total shows that the
  // month check above skipped no real day.
  EXPECT_EQ(daysChecked, 47847);
}

// Whatever was asked before, a date gives what it gives with an empty cache.
TEST_F(CalendarTest, CachedResultsEqualFreshOnes) {
  // Neighbours differ in the year, the month or the day alone, and invalid months and years stand
  // between valid dates, so each cache level is reused, replaced and left behind by a failed call.
  const Date sequence[] = {
      {2010, 6, 15}, {2011, 6, 15}, {2010, 6, 15}, {2010, 6, 16}, {2010, 7, 16},
      {2010, 7, 16}, {2012, 7, 16}, {2012, 13, 1}, {2012, 7, 16}, {1969, 7, 16},
      {2012, 7, 16}, {2013, 0, 5},  {2012, 7, 16}, {2012, 3, 0},  {2012, 2, 29},
      {2011, 3, 0},  {2012, 3, 0},  {1970, 1, 1},  {2012, 3, 0},
  };
  for (const Date& date : sequence) {
    SCOPED_TRACE(testing::Message() << date.year << "-" << date.month << "-" << date.day);
    const double chained = DateTimeToEpoch(date.year, date.month, date.day, 8, 0, 0);
    // The cache is set aside for the fresh computation and put back afterwards, so the next date
    // meets what the chain of calls left, not an empty cache.
    const CalendarCacheLevels cache = CalendarCache;
    ResetCalendarCache();
    EXPECT_EQ(chained, DateTimeToEpoch(date.year, date.month, date.day, 8, 0, 0));
    CalendarCache = cache;
  }
}

TEST_F(CalendarTest, RecomputedLevelForgetsTheLevelsBelow) {
  DaysSince1970(2010, 3, 5);
  EXPECT_EQ(CalendarCache.year.key, 2010);
  EXPECT_EQ(CalendarCache.month.key, 3);
  EXPECT_EQ(CalendarCache.day.key, 5);

  // Same year, invalid month: nothing is recomputed, nothing forgotten.
  EXPECT_EQ(DaysSince1970(2010, 13, 5), -1.0);
  EXPECT_EQ(CalendarCache.month.key, 3);
  EXPECT_EQ(CalendarCache.day.key, 5);

  // A year before 1970 leaves the cache alone.
  EXPECT_EQ(DaysSince1970(1969, 3, 5), -1.0);
  EXPECT_EQ(CalendarCache.year.key, 2010);
  EXPECT_EQ(CalendarCache.day.key, 5);

  // Another year, invalid month: the year is stored, the levels below go.
  EXPECT_EQ(DaysSince1970(2011, 0, 5), -1.0);
  EXPECT_EQ(CalendarCache.year.key, 2011);
  // 14610 days up to 2010-01-01 plus the 365 of 2010.
  EXPECT_EQ(CalendarCache.year.days, 14975.0);
  EXPECT_EQ(CalendarCache.month.key, -1);
  EXPECT_EQ(CalendarCache.day.key, -1);

  DaysSince1970(2011, 4, 5);
  DaysSince1970(2011, 5, 7);
  EXPECT_EQ(CalendarCache.month.key, 5);
  EXPECT_EQ(CalendarCache.day.key, 7);

  ResetCalendarCache();
  EXPECT_EQ(CalendarCache.year.key, -1);
  EXPECT_EQ(CalendarCache.month.key, -1);
  EXPECT_EQ(CalendarCache.day.key, -1);
}

TEST_F(CalendarTest, ClockReadingsGoThroughTheCalendar) {
  // The last argument is the offset from UTC in minutes. EpochNow drops the 789 ms and is not
  // shifted by the offset.
  UseTestClock(1276605296789LL, 0, -90);  // 2010-06-15 12:34:56.789 UTC
  EXPECT_EQ(EpochNow(), 1276605296.0);

  // At -90 minutes this is 20:43:20, still the 15th.
  SetTestClockWallTime(1276640000000LL);  // 2010-06-15 22:13:20 UTC
  const CalendarDate utcMinus90 = LocalDate();
  EXPECT_EQ(utcMinus90.year, 2010);
  EXPECT_EQ(utcMinus90.month, 6);
  EXPECT_EQ(utcMinus90.day, 15);

  // The same instant at +120 minutes is 00:13:20 on the next day, so the date must come from local
  // time.
  UseTestClock(1276640000000LL, 0, 120);
  const CalendarDate utcPlus2 = LocalDate();
  EXPECT_EQ(utcPlus2.month, 6);
  EXPECT_EQ(utcPlus2.day, 16);
}

}  // namespace
