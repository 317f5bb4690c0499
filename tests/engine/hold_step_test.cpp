// Hold steps run by the executor on the simulated station, as the round-robin
// tick drives them: 1, 4 and 10 channels serviced one per 70 ms tick, cells
// of 200 to 3000 mAh, the data files read back by the data-file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "engine/resume.h"
#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

constexpr double kHeld = 4200.0;
constexpr DWORD kTickMilliseconds = 70;
// While every channel is still charging at constant current the clock may
// move faster: nothing there depends on the time between services.
constexpr DWORD kChargeTickMilliseconds = 1000;

// A cell of `capacity` whose resistances scale with its size as real cells'
// do (half the simulator's default 2000 mAh cell's), so that every size
// tapers at the same pace: from 0.5C to C/10 in about six minutes, long
// enough that whole-second row times count for little in its charge.
SimCell ScaledCell(double capacity, double stateOfCharge) {
  SimCell cell;
  cell.capacityMilliampHours = capacity;
  cell.seriesOhms = 0.025 * 2000 / capacity;
  cell.polarisationOhms = 0.015 * 2000 / capacity;
  cell.polarisationFarads = 30 / cell.polarisationOhms;
  cell.stateOfCharge = stateOfCharge;
  return cell;
}

// The state of charge at which a cell charged at `current` with its RC pair
// settled shows `uw` (on the curve's top segment, 90 % to full).
double StateOfChargeAt(const SimCell& cell, double current, double uw) {
  const double open = uw - current * (cell.seriesOhms + cell.polarisationOhms);
  return 0.9 + (open - 4060.0) / 1400.0;
}

std::string FileName(int16_t channel) { return "hold" + std::to_string(channel); }

DataFileContents ReadBack(int16_t channel) {
  DataFileContents contents;
  ParseDataBytes(contents, recorded.files[FileName(channel)]);
  return contents;
}

// A hold's rows give the mean current since the row before: each but the
// last, whose service found the current at its end, above the end current
// (rows show currents rounded), and the step ended there.
void ExpectHoldRowsEndFalling(const DataFileContents& contents, double endCurrent) {
  const size_t first = contents.steps.back().firstRow;
  ASSERT_LT(first + 1, contents.rows.size());
  const double sign = endCurrent < 0 ? -1.0 : 1.0;
  for (size_t row = first; row + 1 < contents.rows.size(); ++row) {
    EXPECT_GT(sign * Hundredths(contents.rows[row].current), sign * endCurrent - 0.005)
        << "row " << row;
  }
}

// What one channel's hold did, service by service.
struct HoldTrace {
  int services = 0;
  double start = 0;           // mA, the current of the charge before it
  double previous = 0;        // mA, the source's current after the last service
  double highest = 0;         // mA
  double lowest = 1e9;        // mA
  double largestRise = 0;     // mA, between two services
  double worstDeviation = 0;  // mV, of Uw from the held voltage after the first two services
  double chargeAtStart = 0;   // mAh, the simulator's coulomb counter when the hold began
  double chargeAtEnd = 0;     // mAh, at its last service
};

class HoldStepTest : public StationTest {
 protected:
  // Channel n charges cells[n - 1] at constant current up to 4200 mV, holds
  // 4200 mV until `endShare` of its capacity in mA and stops.
  void StartStation(const std::vector<SimCell>& cells, double endShare) {
    SimOptions options;
    std::copy(cells.begin(), cells.end(), options.cells.begin());
    options.faults.noiseMillivolts = noiseMillivolts_;
    ResetStationSimulator(options);
    channelCount_ = static_cast<int16_t>(cells.size());
    traces_.assign(cells.size() + 1, HoldTrace{});
    for (int16_t channel = 1; channel <= channelCount_; ++channel) {
      const double capacity = cells[channel - 1].capacityMilliampHours;
      SetStep(channel, 1, {StepKind::Charge, ChargeCurrent(capacity), "", "4200", ""});
      SetStep(channel, 2, {StepKind::Hold, capacity * endShare, "", "4200", "10800"});
      Channels[channel].sampleRate = 5;
      traces_[channel].start = ChargeCurrent(capacity);
      traces_[channel].previous = traces_[channel].start;
    }
    for (int16_t channel = 1; channel <= channelCount_; ++channel) {
      ASSERT_TRUE(StartChannel(channel, FileName(channel).c_str(), EpochSecondsNow()));
    }
    TickChannel = 1;
  }

  // Cells that start a little short of the held voltage, so the charge
  // before the hold is short.
  std::vector<SimCell> NearlyChargedCells(const std::vector<double>& capacities) {
    std::vector<SimCell> cells;
    for (const double capacity : capacities) {
      SimCell cell = ScaledCell(capacity, 0.0);
      cell.stateOfCharge = StateOfChargeAt(cell, ChargeCurrent(capacity), kHeld - 15);
      cells.push_back(cell);
    }
    return cells;
  }

  // The RC pairs settled at the charge current, as after a long charge.
  void SettlePolarisation(const std::vector<SimCell>& cells) {
    for (int16_t channel = 1; channel <= channelCount_; ++channel) {
      const SimCell& cell = cells[channel - 1];
      SetSimBattery(channel, cell.stateOfCharge,
                    ChargeCurrent(cell.capacityMilliampHours) * cell.polarisationOhms);
    }
  }

  bool AnyInStep(int16_t step) const {
    for (int16_t channel = 1; channel <= channelCount_; ++channel) {
      if (Channels[channel].running && Channels[channel].currentStep == step) {
        return true;
      }
    }
    return false;
  }

  bool AnyRunning() const {
    for (int16_t channel = 1; channel <= channelCount_; ++channel) {
      if (Channels[channel].running) {
        return true;
      }
    }
    return false;
  }

  // One tick as the main window's timer makes it, and what it did to a hold.
  void Tick() {
    StepTestClock(AnyInStep(1) && !AnyInStep(2) ? chargeTick_ : holdTick_);
    const int16_t channel = TickChannel;
    const bool wasRunning = Channels[channel].running;
    const size_t samplesBefore = recorded.samples.size();
    ServiceChannel(channel, EpochSecondsNow());
    TickChannel = static_cast<int16_t>(channel % channelCount_ + 1);
    // The call's last measurement was the hold's when the hold is in force
    // after it or ended in it (the Stop step after it measures nothing).
    const int16_t step = Channels[channel].currentStep;
    if (wasRunning && recorded.samples.size() > samplesBefore && (step == 2 || step == 3)) {
      TraceHoldService(channel, std::stod(recorded.samples.back().uw));
    }
  }

  void RunToTheEnd() {
    for (int tick = 0; AnyRunning(); ++tick) {
      ASSERT_LT(tick, 400000);
      Tick();
    }
  }

  void TraceHoldService(int16_t channel, double uw) {
    HoldTrace& trace = traces_[channel];
    const SimBatteryReading cell = SimBatteryState(channel);
    const double source = cell.currentMilliamps;
    if (++trace.services == 1) {
      trace.chargeAtStart = cell.chargeMilliampHours;
    } else if (trace.services > 2) {
      trace.worstDeviation = std::max(trace.worstDeviation, std::fabs(uw - kHeld));
    }
    trace.chargeAtEnd = cell.chargeMilliampHours;
    trace.highest = std::max(trace.highest, source);
    trace.lowest = std::min(trace.lowest, source);
    trace.largestRise = std::max(trace.largestRise, source - trace.previous);
    trace.previous = source;
  }

  // The hold's properties on channel `channel`, and its figures on stdout.
  void CheckHold(int16_t channel, double endCurrent) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const HoldTrace& trace = traces_[channel];
    ASSERT_GT(trace.services, 2);
    EXPECT_LE(trace.worstDeviation, 10.0);
    EXPECT_LE(trace.highest, trace.start);
    EXPECT_GE(trace.lowest, 0.0);
    EXPECT_LT(trace.largestRise, 0.02 * trace.start);

    const DataFileContents contents = ReadBack(channel);
    ASSERT_EQ(contents.steps.size(), 2u);
    ASSERT_EQ(contents.steps[1].kind, DataStepKind::Hold);
    EXPECT_EQ(contents.steps[1].heldVoltage, kHeld);
    EXPECT_EQ(contents.skippedLines, 0u);
    ExpectHoldRowsEndFalling(contents, endCurrent);
    const double fromFile = SummariseDataFile(contents).steps[1].capacity.chargeMah;
    const double counted = trace.chargeAtEnd - trace.chargeAtStart;
    EXPECT_NEAR(fromFile, counted, 0.01 * counted);
    std::printf(
        "  channel %d: %d services, Uw within %.2f mV, largest rise %.2f mA of %.0f, hold charge "
        "%.3f mAh from the file, %.3f counted (%+.2f %%)\n",
        channel, trace.services, trace.worstDeviation, trace.largestRise, trace.start, fromFile,
        counted, 100 * (fromFile - counted) / counted);
  }

  // The constant-current charge at `chargeRate_` C, as far as the simulated
  // converter reads it at 4.2 V.
  double ChargeCurrent(double capacity) const { return std::min(capacity * chargeRate_, 700.0); }

  double chargeRate_ = 0.5;
  DWORD chargeTick_ = kChargeTickMilliseconds;
  DWORD holdTick_ = kTickMilliseconds;
  double noiseMillivolts_ = 0.0;
  int16_t channelCount_ = 0;
  std::vector<HoldTrace> traces_;
};

struct Station {
  const char* name;
  std::vector<double> capacities;
  double noiseMillivolts;
};

void PrintTo(const Station& station, std::ostream* out) { *out << station.name; }

const std::vector<double> kTenCells = {200, 300, 500, 800, 1000, 1500, 2000, 2500, 3000, 3000};

class HoldStationTest : public HoldStepTest, public ::testing::WithParamInterface<Station> {};

TEST_P(HoldStationTest, HoldsTheVoltageWhileTheCurrentTapersToItsEnd) {
  const Station& station = GetParam();
  std::printf("%s:\n", station.name);
  noiseMillivolts_ = station.noiseMillivolts;
  const std::vector<SimCell> cells = NearlyChargedCells(station.capacities);
  StartStation(cells, 0.1);
  SettlePolarisation(cells);
  RunToTheEnd();
  for (int16_t channel = 1; channel <= channelCount_; ++channel) {
    CheckHold(channel, station.capacities[channel - 1] / 10);
  }
}

// A channel is serviced every 70 ms with one channel running, every 0.7 s
// with ten.
INSTANTIATE_TEST_SUITE_P(
    Stations, HoldStationTest,
    ::testing::Values(Station{"OneChannel", {3000}, 0},
                      Station{"FourChannels", {200, 1000, 2000, 3000}, 0},
                      Station{"TenChannels", kTenCells, 0},
                      Station{"TenChannelsWithConverterNoise", kTenCells, 2}),
    [](const ::testing::TestParamInfo<Station>& info) { return std::string(info.param.name); });

// A cell whose RC pair settles in seconds: the hold falls from 0.5C to C/10
// in about 140 s, most of it in its first rows at a 10 s sample rate. The
// rows' mean currents give the file the charge the cell took within 1 %
// (rows of the current at their instant gave 6 % too little).
TEST_F(HoldStepTest, FastFallingHoldKeepsTheFilesChargeWithinOnePercent) {
  SimCell cell = ScaledCell(1000, 0.0);
  cell.seriesOhms = 0.01;
  cell.polarisationOhms = 0.02;
  cell.polarisationFarads = 5 / cell.polarisationOhms;
  cell.stateOfCharge = StateOfChargeAt(cell, ChargeCurrent(1000), kHeld - 2);
  StartStation({cell}, 0.1);
  Channels[1].sampleRate = 10;
  SettlePolarisation({cell});
  RunToTheEnd();
  const DataFileContents contents = ReadBack(1);
  ASSERT_EQ(contents.steps.size(), 2u);
  const double holdSeconds =
      contents.rows.back().elapsed - contents.rows[contents.steps[1].firstRow].elapsed;
  EXPECT_GT(holdSeconds, 100);
  EXPECT_LT(holdSeconds, 200);
  CheckHold(1, 100);
}

// The same after a Discharge: the lower limit held, every current negative;
// serviced as with four channels running.
TEST_F(HoldStepTest, DischargingHoldHoldsTheLowerLimit) {
  SimOptions options;
  options.cells[0] = ScaledCell(2000, 0.0617);  // 3315 mV at -500 mA, RC pair settled
  ResetStationSimulator(options);
  SetSimBattery(1, 0.0617, -500 * options.cells[0].polarisationOhms);
  SetStep(1, 1, {StepKind::Discharge, -500, "3300", "", ""});
  SetStep(1, 2, {StepKind::Hold, -100, "3300", "", "10800"});
  Channels[1].sampleRate = 5;
  channelCount_ = 1;
  traces_.assign(2, HoldTrace{});
  ASSERT_TRUE(StartChannel(1, FileName(1).c_str(), EpochSecondsNow()));
  double strongest = 0;
  double weakest = -1e9;
  double worstDeviation = 0;
  int services = 0;
  for (int tick = 0; Channels[1].running; ++tick) {
    ASSERT_LT(tick, 100000);
    StepTestClock(4 * kTickMilliseconds);
    ServiceChannel(1, EpochSecondsNow());
    if (Channels[1].currentStep < 2) {
      continue;
    }
    const double current = SimBatteryState(1).currentMilliamps;
    strongest = std::min(strongest, current);
    weakest = std::max(weakest, current);
    if (++services > 2 && Channels[1].running) {
      const double uw = SimBatteryState(1).terminalMillivolts;
      worstDeviation = std::max(worstDeviation, std::fabs(uw - 3300));
    }
  }
  EXPECT_GE(strongest, -500.0);
  EXPECT_LE(weakest, 0.0);
  EXPECT_LE(worstDeviation, 10.0);
  const DataFileContents contents = ReadBack(1);
  ASSERT_EQ(contents.steps.size(), 2u);
  EXPECT_EQ(contents.steps[1].heldVoltage, 3300.0);
  ExpectHoldRowsEndFalling(contents, -100);
  EXPECT_GT(SummariseDataFile(contents).steps[1].capacity.dischargeMah, 0.0);
}

// A 500 mAh cell with a real cell's resistance (0.32 ohm with its RC pair)
// charged from empty at 1C, once with the constant-current charge alone and
// once with a hold until C/20 after it; one channel serviced as slowly as
// ten would be.
TEST_F(HoldStepTest, ChargeAndHoldFillTheCellWhereChargeAloneStopsShort) {
  SimCell cell;
  cell.capacityMilliampHours = 500;
  cell.seriesOhms = 0.2;
  cell.polarisationOhms = 0.12;
  cell.polarisationFarads = 30 / cell.polarisationOhms;
  cell.stateOfCharge = 0;
  holdTick_ = 700;
  chargeTick_ = 5000;
  chargeRate_ = 1.0;
  double filled[2] = {};
  for (const bool withHold : {false, true}) {
    ResetEngine();
    StartStation({cell}, 0.05);
    if (!withHold) {
      Channels[1].steps[2].kind = StepKind::Stop;
    }
    RunToTheEnd();
    filled[withHold] = SimBatteryState(1).chargeMilliampHours / cell.capacityMilliampHours;

  }
  std::printf("charged from empty: %.1f %% of capacity by Charge alone, %.1f %% by Charge + Hold\n",
              100 * filled[0], 100 * filled[1]);
  EXPECT_LT(filled[0], 0.92);
  EXPECT_GE(filled[1], 0.97);
  EXPECT_LE(filled[1], 1.0);
}

TEST_F(HoldStepTest, LinkFailureLeavesTheCurrentAtItsLastSettingOrOffAndTheHoldGoesOn) {
  for (const bool unplug : {true, false}) {
    SCOPED_TRACE(unplug ? "card unplugged" : "DSR errors");
    ResetEngine();
    const std::vector<SimCell> cells = NearlyChargedCells({2000});
    StartStation(cells, 0.2);
    SettlePolarisation(cells);
    while (traces_[1].services < 50) {
      Tick();
    }
    const double setting = SimBatteryState(1).currentMilliamps;
    ASSERT_GT(setting, 100.0);
    if (unplug) {
      SimUnplug();
    } else {
      SetSimFaults(SimFaults{.dsrErrorRate = 0.3, .seed = 5});
    }
    for (int tick = 0; tick < 400; ++tick) {
      Tick();
      const double current = SimBatteryState(1).currentMilliamps;
      EXPECT_TRUE(current == 0.0 || current <= setting) << current << " mA after " << tick;
    }
    EXPECT_TRUE(std::any_of(recorded.links.begin(), recorded.links.end(),
                            [](const LinkCall& link) { return !link.up; }));
    const int servicesBefore = traces_[1].services;
    if (unplug) {
      SimReplug();
    } else {
      SetSimFaults(SimFaults{});
    }
    RunToTheEnd();
    EXPECT_TRUE(recorded.links.back().up);
    EXPECT_GT(traces_[1].services, servicesBefore + 10);
    EXPECT_EQ(Channels[1].currentStep, 3);
    ExpectHoldRowsEndFalling(ReadBack(1), 400);
  }
}

// A data file's lines after its header, each row shown only by its length
// and runs of rows of one length given once.
std::vector<std::string> Outline(const std::string& file) {
  std::vector<std::string> outline;
  size_t start = 0;
  for (int line = 0; start < file.size(); ++line) {
    const size_t end = file.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    const std::string text = file.substr(start, end - start);
    start = end + 2;
    const bool row = text.size() >= 25 && text[0] == ' ';
    const std::string entry = row ? "row of " + std::to_string(text.size()) : text;
    if (line >= 7 && (outline.empty() || outline.back() != entry)) {
      outline.push_back(entry);
    }
  }
  return outline;
}

TEST_F(HoldStepTest, NextStepAndGoToStepLeaveAndBeginAHoldAsAnyStep) {
  const std::vector<SimCell> cells = NearlyChargedCells({1000});
  StartStation(cells, 0.01);
  SettlePolarisation(cells);
  SetStep(1, 3, {StepKind::Idle, 0, "", "", ""});
  while (traces_[1].services < 20) {
    Tick();
  }
  ASSERT_EQ(Channels[1].currentStep, 2);
  ASSERT_TRUE(NextStep(1));
  Tick();
  EXPECT_EQ(Channels[1].currentStep, 3);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  for (int tick = 0; tick < 100; ++tick) {
    Tick();
  }
  ASSERT_TRUE(GoToStep(1, 2));
  Tick();
  EXPECT_EQ(Channels[1].currentStep, 2);
  // Begun again from the charge before it, never above it.
  EXPECT_GT(SimBatteryState(1).currentMilliamps, 0.0);
  EXPECT_LE(SimBatteryState(1).currentMilliamps, 500.0);
  for (int tick = 0; tick < 100; ++tick) {
    Tick();
    EXPECT_LE(SimBatteryState(1).currentMilliamps, 500.0);
  }
  ASSERT_TRUE(GoToStep(1, 1));
  Tick();
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 500.0);
  ASSERT_TRUE(StopChannel(1));

  const std::vector<std::string> expected = {
      "n= 1",        "charge 500.00", "row of 25", "hold4200.00",   "row of 33", "idle",
      "row of 25",   "hold4200.00",   "row of 33", "charge 500.00", "row of 25"};
  EXPECT_EQ(Outline(recorded.files[FileName(1)]), expected);
}

RunStateRecord lastStored;

void KeepRunState(int16_t channel) { lastStored = RunStateOf(channel); }

// The program ends while it holds (a crash, a power cut: the card comes back
// switched off) and the run is resumed from the run state it last stored.
TEST_F(HoldStepTest, ResumedHoldGoesOnFromItsLastStoredSettingNeverAboveIt) {
  RunStateSink = KeepRunState;
  const std::vector<SimCell> cells = NearlyChargedCells({2000});
  StartStation(cells, 0.15);
  SettlePolarisation(cells);
  // Until the hold has stored its state again, and a while on.
  while (lastStored.holdMicroamps == 0 || lastStored.holdMicroamps > 0.8 * 700 * 1000) {
    Tick();
  }
  for (int tick = 0; tick < 100; ++tick) {
    Tick();
  }
  ASSERT_EQ(Channels[1].currentStep, 2);
  const RunStateRecord stored = lastStored;
  const double storedSetting = stored.holdMicroamps / 1000.0;
  // Kept a few times as the current fell: near the setting, never below it.
  EXPECT_LT(storedSetting, 0.8 * traces_[1].start);
  EXPECT_GE(storedSetting, SimBatteryState(1).currentMilliamps);
  EXPECT_LT(storedSetting, SimBatteryState(1).currentMilliamps / 0.8 + 1);
  EXPECT_GT(stored.holdMicroohms, 0);

  SimUnplug();
  StepTestClock(10 * 60 * 1000);
  SimReplug();
  const ProgramStep step1 = Channels[1].steps[1];
  const ProgramStep step2 = Channels[1].steps[2];
  InitEngine();
  EngineSinks = {RecordSample, RecordStep, RecordLink, RecordStatus, RecordFile};
  RunStateSink = KeepRunState;
  Channels[1].steps[1] = step1;
  Channels[1].steps[2] = step2;
  Channels[1].sampleRate = 5;
  ASSERT_TRUE(ResumeChannel(1, stored, EpochSecondsNow()));
  const int servicesBefore = traces_[1].services;
  traces_[1].previous = storedSetting;
  Tick();
  EXPECT_LE(SimBatteryState(1).currentMilliamps, storedSetting + 0.5);
  // The cell relaxed while it was off, so holding its voltage takes a little
  // more for a while: slowly, and never above the start.
  RunToTheEnd();
  EXPECT_GT(traces_[1].services, servicesBefore + 10);
  EXPECT_LE(traces_[1].highest, traces_[1].start);
  EXPECT_LT(traces_[1].largestRise, 0.02 * traces_[1].start);
  EXPECT_EQ(Channels[1].currentStep, 3);
  ExpectHoldRowsEndFalling(ReadBack(1), 300);
}

}  // namespace
