// A simulator run of several channels synced: the database holds every row of
// every file, and its cycle summary is the viewer's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "engine/file_sink.h"
#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "tests/engine/station_fixture.h"
#include "tests/sync/sync_fixture.h"

namespace {

using sync_fixture::Table;

constexpr int kChannels = 3;
constexpr DWORD kServiceMilliseconds = 10000;
constexpr int kCyclesRun = 3;

class SimulatorSyncTest : public sync_fixture::SyncTestOn<station_fixture::StationTest> {
 protected:
  // Channels 1 to 3 on cells of different sizes, cycling between 3400 and
  // 4100 mV with a constant-voltage phase until each is in its third cycle.
  void RunStation() {
    SimOptions options;
    for (int channel = 1; channel <= kChannels; ++channel) {
      options.cells[channel - 1].capacityMilliampHours = 150.0 + 50.0 * channel;
      options.cells[channel - 1].stateOfCharge = 0.5;
    }
    ResetStationSimulator(options);
    EngineSinks.FileSink = FileSink;
    const auto now = [] { return static_cast<int32_t>(std::nearbyint(EpochNow())); };
    for (int16_t channel = 1; channel <= kChannels; ++channel) {
      SetStep(channel, 1, {StepKind::Charge, 400.0 + 100 * channel, "", "4100", ""});
      SetStep(channel, 2, {StepKind::Hold, 40, "", "4100", "1800"});
      SetStep(channel, 3, {StepKind::Idle, 0, "", "", "600"});
      SetStep(channel, 4, {StepKind::Discharge, -500, "3400", "", ""});
      SetStep(channel, 5, {StepKind::Cycle, 0, "", "", ""});
      Channels[channel].sampleRate = 60;
      paths_.push_back(DataPath("channel" + std::to_string(channel) + ".tlv"));
      ASSERT_TRUE(StartChannel(channel, paths_.back().c_str(), now()));
    }
    const auto inLastCycle = [] {
      for (int channel = 1; channel <= kChannels; ++channel) {
        if (Channels[channel].cycle < kCyclesRun) return false;
      }
      return true;
    };
    for (int service = 0; service < 20000 && !inLastCycle(); ++service) {
      StepTestClock(kServiceMilliseconds);
      for (int16_t channel = 1; channel <= kChannels; ++channel) {
        ASSERT_TRUE(ServiceChannel(channel, now()));
      }
    }
    ASSERT_TRUE(inLastCycle());
  }

  static DataFileContents Read(const std::string& path) {
    DataFileContents contents;
    std::string problem;
    EXPECT_NE(ReadDataFile(path.c_str(), contents, DataReadLimits{}, &problem),
              DataReadResult::Unreadable)
        << problem;
    return contents;
  }

  std::string RunOf(const std::string& path) {
    return Value("SELECT run_id FROM runs WHERE file_path = '" + path + "'");
  }

  std::vector<std::string> paths_;
};

long long Hundredths(const std::string& text) { return std::llround(std::stod(text) * 100.0); }

TEST_F(SimulatorSyncTest, EveryRowOfEveryChannelArrivesAsTheFileHasIt) {
  RunStation();
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  for (const std::string& path : paths_) {
    SCOPED_TRACE(path);
    const DataFileContents contents = Read(path);
    const Table rows = Query(
        "SELECT elapsed_s, step_no, uc_mv, uw_mv, i_ma FROM samples"
        " WHERE run_id = " +
        RunOf(path) + " ORDER BY step_no, elapsed_s, repeat_no");
    ASSERT_EQ(rows.size(), contents.rows.size());
    ASSERT_GT(rows.size(), 100u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const DataRow& row = contents.rows[index];
      ASSERT_EQ(std::stoi(rows[index][0]), row.elapsed) << index;
      ASSERT_EQ(std::stoi(rows[index][1]), StepOfRow(contents, index) + 1) << index;
      ASSERT_EQ(Hundredths(rows[index][2]), row.uc) << index;
      ASSERT_EQ(Hundredths(rows[index][3]), row.uw) << index;
      ASSERT_EQ(Hundredths(rows[index][4]), row.current) << index;
    }
    const Table steps = Query(
        "SELECT step_no, cycle, kind, current_ma, first_elapsed_s"
        " FROM steps WHERE run_id = " +
        RunOf(path) + " ORDER BY step_no");
    ASSERT_EQ(steps.size(), contents.steps.size());
    int holdSteps = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
      const DataStep& step = contents.steps[index];
      EXPECT_EQ(steps[index][1], std::to_string(contents.cycles[step.cycle].number));
      EXPECT_EQ(steps[index][2], DataStepWord(step.kind));
      if (step.kind == DataStepKind::Hold) {
        EXPECT_EQ(steps[index][3], "");
        ++holdSteps;
      } else {
        EXPECT_DOUBLE_EQ(std::stod(steps[index][3]), step.current);
      }
      EXPECT_EQ(steps[index][4], std::to_string(contents.rows[step.firstRow].elapsed));
    }
    EXPECT_GE(holdSteps, kCyclesRun - 1);
  }
  // A second sync finds nothing new.
  const long long stored = Count("SELECT count(*) FROM samples");
  ASSERT_EQ(SyncOnce(), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM samples"), stored);
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), kChannels);
}

TEST_F(SimulatorSyncTest, CycleSummaryIsTheViewersSummary) {
  RunStation();
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  for (const std::string& path : paths_) {
    SCOPED_TRACE(path);
    const DataFileSummary expected = SummariseDataFile(Read(path));
    const Table cycles = Query(
        "SELECT cycle, complete, charge_mah, discharge_mah, coulombic_efficiency, charge_mwh,"
        " discharge_mwh, energy_efficiency, uw_max_mv, uw_min_mv, duration_s"
        " FROM cycle_summary WHERE run_id = " +
        RunOf(path) + " ORDER BY cycle");
    ASSERT_EQ(cycles.size(), expected.cycles.size());
    ASSERT_EQ(cycles.size(), static_cast<std::size_t>(kCyclesRun));
    for (std::size_t index = 0; index < cycles.size(); ++index) {
      const CycleSummary& cycle = expected.cycles[index];
      const std::vector<std::string>& got = cycles[index];
      SCOPED_TRACE("cycle " + got[0]);
      EXPECT_EQ(std::stoi(got[0]), cycle.number);
      EXPECT_EQ(got[1] == "t", cycle.complete);
      const double tolerance = 1e-9;
      EXPECT_NEAR(std::stod(got[2]), cycle.capacity.chargeMah, tolerance);
      EXPECT_NEAR(std::stod(got[3]), cycle.capacity.dischargeMah, tolerance);
      EXPECT_EQ(got[4].empty(), !HasFinalEfficiency(cycle));
      if (HasFinalEfficiency(cycle)) {
        EXPECT_NEAR(std::stod(got[4]), cycle.coulombicEfficiency, tolerance);
        EXPECT_NEAR(std::stod(got[7]), cycle.energyEfficiency, tolerance);
      }
      EXPECT_NEAR(std::stod(got[5]), cycle.capacity.chargeMwh, tolerance);
      EXPECT_NEAR(std::stod(got[6]), cycle.capacity.dischargeMwh, tolerance);
      EXPECT_DOUBLE_EQ(std::stod(got[8]), cycle.uwMaxMv);
      EXPECT_DOUBLE_EQ(std::stod(got[9]), cycle.uwMinMv);
      EXPECT_DOUBLE_EQ(std::stod(got[10]), cycle.endSeconds - cycle.startSeconds);
    }
    // A charging cycle shows a plausible capacity.
    EXPECT_GT(expected.cycles[1].capacity.dischargeMah, 10.0);
  }
}

}  // namespace
