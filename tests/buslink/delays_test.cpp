#include "buslink/delays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/clock/clock.h"

namespace {

// A tick counter that shows the given elapsed milliseconds for successive
// calibration measurements, starting at `start`; it counts its readings. Past
// the script every measurement lasts a second, so a calibration that reads too
// much ends soon and shows in the reading count.
class ScriptedTicks {
 public:
  ScriptedTicks(std::vector<DWORD> measurements, DWORD start)
      : measurements_(std::move(measurements)), now_(start) {}

  DWORD Next() {
    const std::size_t measurement = readings_ / 2;
    if (readings_ % 2 == 1) {
      now_ += measurement < measurements_.size() ? measurements_[measurement] : 1000;
    }
    ++readings_;
    return now_;
  }

  std::size_t Readings() const { return readings_; }

 private:
  std::vector<DWORD> measurements_;
  DWORD now_;
  std::size_t readings_ = 0;
};

struct Calibration {
  int32_t loopsPerMillisecond;
  int32_t loopsPerMicrosecond;
  std::size_t tickReadings;
};

Calibration CalibrateOn(const std::vector<DWORD>& measurements, DWORD start = 5000) {
  ScriptedTicks ticks(measurements, start);
  UseScriptedTickCounter([&ticks] { return ticks.Next(); });
  InitDelays();
  UseRealClock();
  return {LoopsPerMillisecond, LoopsPerMicrosecond, ticks.Readings()};
}

std::vector<DWORD> ZerosThen(std::size_t zeros, std::vector<DWORD> last) {
  std::vector<DWORD> measurements(zeros, 0);
  measurements.insert(measurements.end(), last.begin(), last.end());
  return measurements;
}

class DelaysTest : public ::testing::Test {
 protected:
  void TearDown() override { UseRealClock(); }
};

TEST_F(DelaysTest, CalibrationDoublesUntilAMeasurementExceeds150Milliseconds) {
  struct Case {
    const char* name;
    std::vector<DWORD> measurements;
    DWORD start;
    int32_t loopsPerMillisecond;
    int32_t loopsPerMicrosecond;
  };
  const Case cases[] = {
      // (2^22 - 1) / 301: 150 does not stop the doubling, 151 does.
      {"150 then 151", ZerosThen(20, {150, 151}), 5000, 13934, 13},
      {"25 exponents", ZerosThen(24, {151}), 5000, 222214, 222},
      {"early measurements count", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200}, 5000, 58, 1},
      {"tick counter wraps", ZerosThen(24, {151}), 0xFFFFFFA0, 222214, 222},
      // Fewer than 1000 steps per millisecond: the microsecond floor.
      {"slow machine", ZerosThen(10, {151}), 5000, 13, 1},
      // The division gives 0: both floors.
      {"very slow machine", {151}, 5000, 1, 1},
      {"first measurement already long", {1000}, 5000, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Calibration result = CalibrateOn(c.measurements, c.start);
    EXPECT_EQ(result.loopsPerMillisecond, c.loopsPerMillisecond);
    EXPECT_EQ(result.loopsPerMicrosecond, c.loopsPerMicrosecond);
    EXPECT_EQ(result.tickReadings, 2 * c.measurements.size());
  }
}

// These run the whole doubling to exponent 31: 2^32 countdown steps each.
TEST_F(DelaysTest, CalibrationStopsAtExponent31WithoutOverflow) {
  const Calibration result = CalibrateOn(ZerosThen(31, {3}));
  // (2^32 - 1) / 3, which a signed 32-bit numerator could not hold.
  EXPECT_EQ(result.loopsPerMillisecond, 1431655765);
  EXPECT_EQ(result.loopsPerMicrosecond, 1431655);
  EXPECT_EQ(result.tickReadings, 64U);
}

TEST_F(DelaysTest, CalibrationOfAStillCounterKeepsBothConstantsAtLeastOne) {
  const Calibration result = CalibrateOn(ZerosThen(32, {}));
  // A zero sum counts as one millisecond; the quotient is capped.
  EXPECT_EQ(result.loopsPerMillisecond, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(result.loopsPerMicrosecond, std::numeric_limits<int32_t>::max() / 1000);
  EXPECT_EQ(result.tickReadings, 64U);
}

TEST_F(DelaysTest, CalibrationOnTheRealTickCounter) {
  InitDelays();
  EXPECT_GE(LoopsPerMillisecond, 1);
  EXPECT_EQ(LoopsPerMicrosecond, std::max(LoopsPerMillisecond / 1000, 1));
}

TEST_F(DelaysTest, MicrosecondDelaySleepsWholeMillisecondsAndBusyWaitsTheRest) {
  struct Case {
    int32_t count;
    DWORD sleepMilliseconds;
    int32_t busyMicroseconds;
  };
  const Case cases[] = {
      {0, 0, 0},    {-1, 0, 0},     {-2500, 0, 0}, {20, 0, 20},  {999, 0, 999},
      {1000, 1, 0}, {2500, 2, 500}, {3000, 3, 0},  {5000, 5, 0}, {1001, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const DelaySplit split = SplitDelay(c.count);
    EXPECT_EQ(split.sleepMilliseconds, c.sleepMilliseconds);
    EXPECT_EQ(split.busyMicroseconds, c.busyMicroseconds);
  }
}

// The busy part of a delay ends when its whole count has passed since it
// began: a sleep that overran (a loaded machine wakes late) leaves nothing to
// wait, and is not lengthened by a busy part after it.
TEST_F(DelaysTest, SleepThatOverranIsNotWaitedAgain) {
  constexpr long long kStart = 1'000'000'000;
  const struct {
    int32_t count;
    long long sleptNanoseconds;
    long long deadline;
  } cases[] = {
      {2500, 2'000'000, kStart + 2'500'000},   // slept as asked: the 500 us are waited
      {2500, 2'300'000, kStart + 2'500'000},   // a little late: the rest of the count
      {2500, 9'000'000, kStart + 2'500'000},   // far too late: passed already
      {3000, 3'400'000, kStart + 3'000'000},   // no busy part at all
      {999, 0, kStart + 999'000},              // no sleep
      {2500, 0, kStart + 500'000},             // the test clock's Sleep returns at once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " us, slept " << c.sleptNanoseconds << " ns");
    EXPECT_EQ(BusyDeadline(kStart, kStart + c.sleptNanoseconds, c.count), c.deadline);
  }
}

// A countdown calibrated on a much slower CPU than the one it runs on now
// (one step a microsecond) must still wait the whole time.
TEST_F(DelaysTest, MicrosecondDelayIsNeverShortByTheMonotonicClock) {
  InitDelays();
  const int32_t calibrated = LoopsPerMicrosecond;
  LoopsPerMicrosecond = 1;
  for (const int32_t count : {1, 20, 200, 999, 1500}) {
    SCOPED_TRACE(count);
    const long long start = MonotonicNanoseconds();
    DelayMicroseconds(count);
    EXPECT_GE(MonotonicNanoseconds() - start, count * 1000LL);
  }
  LoopsPerMicrosecond = calibrated;
}

}  // namespace
