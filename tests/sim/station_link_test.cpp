// The program's bus link, board and measurement against the simulated
// station: register round trips, converter readings, whole measurements of a
// battery, and the link lost and regained under injected faults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/board_operations.h"
#include "board/measurement.h"
#include "buslink/bus_port.h"
#include "buslink/register_frames.h"
#include "buslink/word_transfer.h"
#include "platform/clock/clock.h"
#include "platform/serial/serial.h"
#include "sim/station_simulator.h"

namespace {

constexpr int16_t kPort = 3;
constexpr int16_t kPlainRegister = 20;
constexpr DWORD kMinute = 60 * 1000;

}  // namespace

// The card converts at once, so the delay constants stay uncalibrated and
// every wait is empty; the test clock moves only when a test moves it.
class StationLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(1700000000000LL, 5000);
    ResetPortMap();
    InitBusLink();
    InitSampleFilters();
    // Comes last because it opens the port and brings the link up, which needs the clock, the port
    // map and the link state set beforehand.
    StartStation(SimOptions{});
  }

  void TearDown() override {
    CloseBusPort();
    ResetPortMap();
    UseRealClock();
  }

  void StartStation(const SimOptions& options) {
    // The old port is closed before the simulator is replaced, so no handle outlives the card it
    // belongs to. On the call from SetUp there is no open port yet.
    CloseBusPort();
    ResetStationSimulator(options);
    AttachStationSimulator(kPort);
    ASSERT_TRUE(OpenBusPort(kPort));
    // Brings host and card into step, so each test begins with a link that can carry frames at
    // once.
    ASSERT_TRUE(BusLinkReady());
  }
};

TEST_F(StationLinkTest, RegistersRoundTripThroughTheFrames) {
  const struct {
    int16_t registerNumber;
    uint16_t value;
  } cases[] = {{0, 0x0000}, {1, 0xFFFF}, {kPlainRegister, 0x8C64}, {31, 0x1234}, {63, 0x00FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registerNumber);
    ASSERT_EQ(WriteRegister(c.registerNumber, c.value), 1);
    EXPECT_EQ(SimRegisterValue(c.registerNumber), c.value);
    uint16_t value = 0;
    ASSERT_EQ(ReadRegister(c.registerNumber, value), 1);
    EXPECT_EQ(value, c.value);
  }
  // The values did not arrive by way of a broken and repeated transfer: every cycle counted was a
  // good one.
  EXPECT_EQ(BusCounters.CyclesOk, BusCounters.BusCycles);
}

TEST_F(StationLinkTest, ConverterReadingsAreTheInputsVoltages) {
  const ChannelWiringRow& wiring = ChannelWiring[2];
  // Lets a discharge flow first, so the inputs are compared while the channel carries a current.
  ASSERT_EQ(SetChannelCurrent(wiring.setpointRegister, -500.0, true), 1);
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, -500.0);
  for (const int16_t input : {wiring.inputA, wiring.inputB, wiring.inputC}) {
    SCOPED_TRACE(input);
    double millivolts = 0.0;
    ASSERT_EQ(ReadConverter(wiring.boardBase, input, millivolts), 1);
    EXPECT_NEAR(millivolts, SimInputMillivolts(input), 0.625);
    // At least one of the top three bits must be set in the result register, so a register left at
    // zero fails here.
    EXPECT_NE(SimRegisterValue(kConverterResultRegister) & 0xE000, 0);
  }
}

TEST_F(StationLinkTest, MeasurementGivesTheBatterysCurrentAndVoltage) {
  const struct {
    const char* name;
    double current;
    bool switchedOn;
  } cases[] = {
      {"charge 500 mA", 500.0, true},     {"discharge 500 mA", -500.0, true},
      {"charge 50 mA", 50.0, true},       {"discharge 5 mA", -5.0, true},
      {"charge 1 mA", 1.0, true},         {"discharge 0.5 mA", -0.5, true},
      {"switched off", 250.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new card and empty filters for each case: otherwise charge moved and samples gathered at
    // 500 mA would leak into the cases of a few milliamps.
    StartStation(SimOptions{});
    InitSampleFilters();
    double results[kMeasurementResults] = {};
    ASSERT_EQ(MeasureChannel(7, c.current, c.switchedOn, results), 1);
    const SimBatteryReading cell = SimBatteryState(7);
    const double flowing = c.switchedOn ? c.current : 0.0;
    // When switched off, flowing is 0 and so is the tolerance: the simulated current has to be
    // exactly zero although 250 mA was asked for.
    EXPECT_NEAR(cell.currentMilliamps, flowing, std::abs(flowing) * 1e-3);
    // The range follows the current asked for, not the one flowing, so the switched-off case is
    // judged by the 250 mA range. The tolerance shrinks with the scale: a scale of 10 would leave
    // about 0.064 mA.
    EXPECT_NEAR(results[kResultCurrent], flowing, 0.63 / CurrentRangeScale(c.current) * 1.01);
    // Channel 7's wire and contact: 35 milliohms.
    EXPECT_NEAR(results[kResultUc], cell.terminalMillivolts + 0.035 * flowing, 1.5);
    // Uw must show the cell alone. At 500 mA the 35 milliohms put Uc 17.5 mV above it on charge
    // and 17.5 mV below it on discharge.
    EXPECT_NEAR(results[kResultUw], cell.terminalMillivolts, 0.625);
  }
}

TEST_F(StationLinkTest, ChargeStepShowsARisingCellVoltage) {
  // A cell that does not age shows the charge to the last digit.
  SimOptions options;
  // The cells count from 0 and the channels from 1, so this is channel 1's cell.
  options.cells[0].fadePerFullCycle = 0.0;
  StartStation(options);
  double results[kMeasurementResults] = {};
  std::vector<double> uw;
  for (int sample = 0; sample < 6; ++sample) {
    ASSERT_EQ(MeasureChannel(1, 500.0, true, results), 1);
    EXPECT_NEAR(results[kResultCurrent], 500.0, 0.63);
    uw.push_back(results[kResultUw]);
    // Stepping after the measurement places the samples at 0 to 50 minutes. The sixth step
    // completes the hour, and 500 mAh gives the 0.25 checked at the end.
    StepTestClock(10 * kMinute);
  }
  for (std::size_t i = 1; i < uw.size(); ++i) {
    EXPECT_GT(uw[i], uw[i - 1]);
  }
  EXPECT_NEAR(SimBatteryState(1).stateOfCharge, 0.5 + 0.25, 1e-9);
}

TEST_F(StationLinkTest, UnpluggedCardDropsTheLinkUntilItIsBack) {
  ASSERT_EQ(WriteRegister(kPlainRegister, 0x1234), 1);
  ASSERT_EQ(SetChannelCurrent(ChannelWiring[1].setpointRegister, 500.0, true), 1);

  SimUnplug();
  EXPECT_EQ(WriteRegister(kPlainRegister, 0x4321), 0);
  // The dead card is noticed at the first synchronisation point of the first word, before any data
  // bit is sent.
  EXPECT_EQ(BusState, kBusSyncPoint1);
  EXPECT_FALSE(BusLinkReady());
  // The failed attempt to resync turns the broken word's state into a hardware failure, and asking
  // again does not change the answer.
  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);

  // Taken after the failed attempts, so the single success counted below belongs to the replugged
  // card.
  const int32_t resyncOkBefore = BusCounters.ResyncOk;
  SimReplug();
  EXPECT_TRUE(BusLinkReady());
  EXPECT_EQ(BusCounters.ResyncOk, resyncOkBefore + 1);
  // The card came back freshly powered.
  uint16_t value = 0xFFFF;
  // value starts as 0xFFFF, so the 0 expected next can only have come from the card.
  ASSERT_EQ(ReadRegister(kPlainRegister, value), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ResetAllChannels(10), 1);
  double results[kMeasurementResults] = {};
  EXPECT_EQ(MeasureChannel(1, 500.0, true, results), 1);
}

// The pull comes after 56 + 1344 + 100 = 1500 cycles. The last 100 are one whole frame of 56 and
// 44 cycles of the next; with four words of 14 cycles to a frame, that is three words and two
// cycles, which puts the break among a word's data bits.
TEST_F(StationLinkTest, CardPulledDuringAMeasurementFailsItAndReplugRecovers) {
  // One setpoint frame (56 clock cycles), five readings of input A (224
  // each), then part of the second reading of input B.
  SimUnplugAfterCycles(56 + 6 * 224 + 100);
  // The -1 values mark results nobody has written. Input A was read in full before the card died,
  // yet the failed measurement must not hand out a current.
  double results[kMeasurementResults] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(MeasureChannel(4, -500.0, true, results), 0);
  EXPECT_EQ(results[kResultCurrent], -1);
  // It died in a word's data bits, which expect DSR off anyway: the word
  // broke only at its final bit.
  EXPECT_EQ(BusState, kBusSyncPoint4);
  EXPECT_EQ(SimBatteryState(4).currentMilliamps, 0.0);

  SimReplug();
  ASSERT_TRUE(BusLinkReady());
  // The replugged card has lost its registers, so the board is reset before it is measured again.
  ASSERT_EQ(ResetBoard(0), 1);
  ASSERT_EQ(MeasureChannel(4, -500.0, true, results), 1);
  EXPECT_NEAR(results[kResultCurrent], -500.0, 0.63);
}

TEST_F(StationLinkTest, AbsentCardNeverSynchronises) {
  // StartStation cannot be used here, as it insists on a working link. The port attached in SetUp
  // still leads to the simulator, so opening it succeeds even without a card.
  CloseBusPort();
  ResetStationSimulator(SimOptions{.cardPresent = false});
  ASSERT_TRUE(OpenBusPort(kPort));
  const BusCounterSet before = BusCounters;
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(BusState, kBusHardwareFailure);
  // A single call to BusLinkReady makes five attempts before it gives up.
  EXPECT_EQ(BusCounters.Resyncs, before.Resyncs + 5);
  EXPECT_EQ(BusCounters.ResyncOk, before.ResyncOk);
}

namespace {

// framesOk and framesFailed add up to the frames asked for. wrongValues is a part of framesOk:
// those frames went through but brought a wrong value.
struct FaultRun {
  int framesOk;
  int framesFailed;
  int wrongValues;
  BusCounterSet counters;
};

// A host that keeps reading a register through faulty lines, resynchronising
// whenever the link is down, as the step executor does.
FaultRun ReadThroughFaults(int frames) {
  FaultRun run{};
  for (int i = 0; i < frames; ++i) {
    // A frame that finds the link down and cannot restore it counts as failed without a read; the
    // next round tries again.
    if (!BusLinkReady()) {
      ++run.framesFailed;
      continue;
    }
    uint16_t value = 0;
    if (ReadRegister(kPlainRegister, value) == 1) {
      ++run.framesOk;
      // Relies on the caller having written 0x1234 to the register beforehand.
      run.wrongValues += value != 0x1234 ? 1 : 0;
    } else {
      ++run.framesFailed;
    }
  }
  run.counters = BusCounters;
  return run;
}

}  // namespace

TEST_F(StationLinkTest, DsrBitErrorsBreakFramesAndTheLinkRecoversReproducibly) {
  const SimOptions options{.faults = {.dsrErrorRate = 0.002, .seed = 9}};
  const auto runOnce = [&] {
    CloseBusPort();
    // Both runs must start from the same link state and counters, or the comparisons at the end
    // would mean nothing.
    InitBusLink();
    StartStation(SimOptions{});
    EXPECT_EQ(WriteRegister(kPlainRegister, 0x1234), 1);
    // The faults start only after the write, so the register is known to hold 0x1234 and a wrong
    // value can only come from reading.
    SetSimFaults(options.faults);
    return ReadThroughFaults(400);
  };
  const FaultRun first = runOnce();
  const FaultRun again = runOnce();

  // Four words of 28 readings make 112 a frame, and 1 - 0.998^112 is about 0.2: some 80 of the 400
  // frames should fail.
  EXPECT_GT(first.framesFailed, 10);
  EXPECT_GT(first.framesOk, 200);
  // DSR carries the synchronisation and CTS the answer, so a DSR error can break a frame but never
  // pass off a wrong value as good.
  EXPECT_EQ(first.wrongValues, 0);
  EXPECT_GT(first.counters.ResyncOk, 10);
  EXPECT_EQ(first.framesOk, again.framesOk);
  EXPECT_EQ(first.counters.BusCycles, again.counters.BusCycles);
  EXPECT_EQ(first.counters.Resyncs, again.counters.Resyncs);
  EXPECT_EQ(first.counters.ResyncOk, again.counters.ResyncOk);
}

TEST_F(StationLinkTest, CtsBitErrorsCorruptReadsWithoutBreakingTheLink) {
  ASSERT_EQ(WriteRegister(kPlainRegister, 0x1234), 1);
  SetSimFaults(SimFaults{.ctsErrorRate = 0.01, .seed = 4});
  const FaultRun run = ReadThroughFaults(200);
  EXPECT_EQ(run.framesFailed, 0);
  // With 16 answer bits each wrong at 1%, about 15% of the reads, or 30 of 200, come back altered.
  EXPECT_GT(run.wrongValues, 0);
  EXPECT_LT(run.wrongValues, 100);
}
