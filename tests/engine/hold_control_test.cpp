#include "engine/hold_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/measurement.h"
#include "buslink/word_transfer.h"
#include "buslink/word_transfer.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

TEST(HoldControlTest, BeyondTheHeldVoltageByMoreThan20mVHalvesAtOnce) {
  struct Case {
    bool charging;
    double start;
    double uw;
    bool atOnce;
  };
  const Case cases[] = {
      {true, 500, 4221, true},     {true, 500, 4219, false},  {true, 500, 4300, true},
      {false, -400, 2979, true},   {false, -400, 2981, false}, {true, 50, 4250, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " mA at " + std::to_string(c.uw) + " mV");
    HoldControl control = BeginHold(c.charging ? 4200 : 3000, c.charging, c.start);
    const HoldDecision decision = TakeHoldMeasurement(control, c.uw, c.start, 0);
    EXPECT_EQ(decision.atOnce, c.atOnce);
    EXPECT_EQ(decision.current, HoldCurrent(control));
    if (c.atOnce) {
      EXPECT_LE(std::fabs(decision.current), std::fabs(c.start) / 2);
    }
    EXPECT_GE(decision.current * c.start, 0.0) << "the sign changed";
  }
}

TEST(HoldControlTest, NeverAboveTheStartNorOfTheOtherSignAndRisesSlowly) {
  for (const bool charging : {true, false}) {
    SCOPED_TRACE(charging ? "charging" : "discharging");
    const double sign = charging ? 1.0 : -1.0;
    HoldControl control = BeginHold(3700, charging, sign * 300);
    double previous = 300;
    // Far below the held voltage for a charging hold, far above for a
    // discharging one: every measurement asks for more current.
    for (int service = 0; service < 200; ++service) {
      const double magnitude =
          sign * TakeHoldMeasurement(control, 3700 - sign * 500, sign * previous, service).current;
      EXPECT_LE(magnitude, 300.0);
      EXPECT_GE(magnitude, 0.0);
      EXPECT_LT(magnitude - previous, 0.02 * 300);
      previous = magnitude;
    }
    // Far beyond it: down to nothing, never past zero.
    for (int service = 200; service < 300; ++service) {
      previous = sign * TakeHoldMeasurement(control, 3700 + sign * 500, sign * previous, service)
                            .current;
      EXPECT_GE(previous, 0.0);
    }
    EXPECT_LT(previous, 1e-6);
  }
  HoldControl wrongSign = BeginHold(4200, true, -500);
  EXPECT_EQ(TakeHoldMeasurement(wrongSign, 3000, 0, 0).current, 0.0);
}

// A cut that moved Uw by 12.5 mV across 250 mA tells the resistance, so the
// next correction is sized by it: only measurements close in time count.
TEST(HoldControlTest, ResistanceComesFromAChangeOfCurrentCloseInTime) {
  for (const int64_t gap : {1, 60}) {
    SCOPED_TRACE("seconds between: " + std::to_string(gap));
    HoldControl control = BeginHold(4200, true, 500);
    TakeHoldMeasurement(control, 4230, 500, 0);  // halved: 250 mA
    const double before = control.resistance;
    TakeHoldMeasurement(control, 4217.5, 250, gap);
    if (gap == 1) {
      EXPECT_NEAR(control.resistance, 0.05, 1e-9);
      // Half the way from 17.5 mV over across 0.05 ohm.
      EXPECT_NEAR(HoldCurrent(control), 250 - 0.5 * 17.5 / 0.05, 1e-9);
    } else {
      EXPECT_EQ(control.resistance, before);
    }
  }
}

// The controller on the simulator's cell through the board, no executor:
// cells of 200 to 3000 mAh whose resistances scale with their size, charged
// at constant current up to 4200 mV and then held there.
class HoldOnSimulatedCellTest : public StationTest {};

TEST_F(HoldOnSimulatedCellTest, HoldsTheVoltageAndTapersTheCurrent) {
  constexpr int16_t kChannel = 2;
  struct Case {
    double capacity;  // mAh
    double current;   // mA, the constant-current charge before the hold
    DWORD serviceMilliseconds;
    DWORD chargeMilliseconds;  // between two measurements of the charge
  };
  // The first charge ends some 30 mV beyond the held voltage.
  const Case cases[] = {{200, 100, 700, 400000}, {2000, 600, 280, 1000}, {3000, 700, 700, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " mAh");
    SimOptions options;
    SimCell& cell = options.cells[kChannel - 1];
    cell.capacityMilliampHours = c.capacity;
    cell.seriesOhms = 0.05 * 2000 / c.capacity;
    cell.polarisationOhms = 0.03 * 2000 / c.capacity;
    cell.polarisationFarads = 30 / cell.polarisationOhms;
    cell.stateOfCharge = 0.8;
    ResetStationSimulator(options);
    InitSampleFilters();
    ASSERT_TRUE(BusLinkReady());
    double results[kMeasurementResults];
    do {
      StepTestClock(c.chargeMilliseconds);
      ASSERT_EQ(MeasureChannel(kChannel, c.current, true, results), 1);
    } while (results[kResultUw] < 4200);

    HoldControl control = BeginHold(4200, true, c.current);
    double previous = c.current;
    double worstDeviation = 0;
    for (int service = 1; std::fabs(HoldCurrent(control)) > c.capacity / 10; ++service) {
      ASSERT_LT(service, 20000);
      ASSERT_EQ(MeasureChannel(kChannel, HoldCurrent(control), true, results), 1);
      const double source = SimBatteryState(kChannel).currentMilliamps;
      EXPECT_LE(source, c.current);
      EXPECT_GE(source, 0.0);
      EXPECT_LT(source - previous, 0.02 * c.current);
      previous = source;
      if (service > 2) {
        worstDeviation = std::max(worstDeviation, std::fabs(results[kResultUw] - 4200));
      }
      const int64_t seconds = service * c.serviceMilliseconds / 1000;
      const HoldDecision decision =
          TakeHoldMeasurement(control, results[kResultUw], results[kResultCurrent], seconds);
      if (decision.atOnce) {
        SetChannelCurrent(ChannelWiring[kChannel].setpointRegister, decision.current, true);
      }
      StepTestClock(c.serviceMilliseconds);
    }
    EXPECT_LE(worstDeviation, 10.0);
    EXPECT_GT(SimBatteryState(kChannel).stateOfCharge, 0.97);
  }
}

}  // namespace
