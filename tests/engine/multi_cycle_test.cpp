/*
 * Runs a charge, rest and discharge program round and round on a small simulated cell and checks
 * the data file it leaves. Each test sets the steps, starts the channel, then in turn moves the
 * test clock on 10 s and services the channel until a cycle is reached or the run ends. ReadRun
 * then turns the file into steps with their rows, which the checks compare with their neighbours
 * and with the limits that should have ended them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_sink.h"
#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

constexpr int16_t kChannel = 1;
constexpr DWORD kServiceMilliseconds = 10000;
constexpr double kUpperLimit = 4100;
constexpr double kLowerLimit = 3400;
constexpr int kRestSeconds = 600;

struct Row {
  int elapsed;
  double uw;
};

// One step of the run as the data file tells it: its line and its rows.
struct StepRun {
  int cycle;
  std::string line;
  std::vector<Row> rows;
};

// Binary mode keeps the CR of each line end so it can be checked. After the header, "n= 2" sets
// the cycle of the steps that follow, a 25-character line starting with a space is a row of the
// latest step, and anything else opens a new step.
std::vector<StepRun> ReadRun(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<StepRun> steps;
  int cycle = 0;
  std::string line;
  for (int header = 0; header < 7 && std::getline(in, line); ++header) {
  }
  while (std::getline(in, line)) {
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    if (line.rfind("n= ", 0) == 0) {
      cycle = std::stoi(line.substr(3));
    } else if (line.size() == 25 && line[0] == ' ') {
      EXPECT_FALSE(steps.empty());
      steps.back().rows.push_back({std::stoi(line.substr(0, 9)), std::stod(line.substr(17))});
    } else {
      steps.push_back({cycle, line, {}});
    }
  }
  return steps;
}

class MultiCycleTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    SimOptions options;
    // Half of 200 mAh at 500 mA is 720 s of current at most, so each charge or discharge stays
    // short.
    options.cells[kChannel - 1].capacityMilliampHours = 200;
    options.cells[kChannel - 1].stateOfCharge = 0.5;
    ResetStationSimulator(options);
    EngineSinks.FileSink = FileSink;
    path_ = std::filesystem::temp_directory_path() /
            ("telvorant_multi_cycle_" + std::to_string(getpid()) + ".tlv");
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    StationTest::TearDown();
  }
  std::filesystem::path path_;
};

TEST_F(MultiCycleTest, ChargeRestDischargeCyclesEndEachStepOnItsLimit) {
  // The three texts are the lower voltage, the upper voltage and the time that end a step.
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "4100", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "600"});
  SetStep(kChannel, 3, {StepKind::Discharge, -500, "3400", "", ""});
  SetStep(kChannel, 4, {StepKind::Cycle, 0, "", "", ""});
  Channels[kChannel].sampleRate = 60;
  const auto now = [] { return EpochSecondsNow(); };
  ASSERT_TRUE(StartChannel(kChannel, path_.string().c_str(), now()));
  for (int service = 0; service < 20000 && Channels[kChannel].cycle < 4; ++service) {
    StepTestClock(kServiceMilliseconds);
    ASSERT_TRUE(ServiceChannel(kChannel, now()));
  }
  ASSERT_TRUE(StopChannel(kChannel));

  const std::vector<StepRun> steps = ReadRun(path_);
  const std::vector<std::string> lines = {"charge 500.00", "idle", "discharge-500.00"};
  // Three cycles of three steps, plus the charge of cycle 4 that was under way at the stop.
  ASSERT_EQ(steps.size(), 10u);
  // The last step ended by the stop and not on its limit, so it is left out; this also keeps
  // steps[n + 1] inside the list.
  for (size_t n = 0; n + 1 < steps.size(); ++n) {
    const StepRun& step = steps[n];
    SCOPED_TRACE(std::to_string(step.cycle) + " " + step.line);
    EXPECT_EQ(step.cycle, static_cast<int>(n / 3) + 1);
    EXPECT_EQ(step.line, lines[n % 3]);
    // With fewer than two rows the index size() - 2 below would wrap round.
    ASSERT_GE(step.rows.size(), 2u);
    const double last = step.rows.back().uw;
    const double beforeLast = step.rows[step.rows.size() - 2].uw;
    if (n % 3 == 0) {
      EXPECT_GE(last, kUpperLimit);
      EXPECT_LT(beforeLast, kUpperLimit);
    } else if (n % 3 == 2) {
      EXPECT_LE(last, kLowerLimit);
      EXPECT_GT(beforeLast, kLowerLimit);
    } else {
      // Exact equality can hold because 600 s is a whole number of 10 s services.
      EXPECT_EQ(step.rows.back().elapsed - step.rows.front().elapsed, kRestSeconds);
    }
    // The next step's first row is taken at the moment this one ended.
    EXPECT_EQ(steps[n + 1].rows.front().elapsed, step.rows.back().elapsed);
  }
  EXPECT_EQ(steps.back().cycle, 4);
}

// Once the Cycle step's count has run, the run ends there as at a Stop step:
// the file holds exactly those cycles and the channel's current is off.
TEST_F(MultiCycleTest, CountOfThreeRunsThreeCyclesAndStopsTheChannel) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "4100", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "600"});
  SetStep(kChannel, 3, {StepKind::Discharge, -500, "3400", "", ""});
  SetStep(kChannel, 4, {StepKind::Cycle, 0, "", "", ""});
  std::strcpy(Channels[kChannel].steps[4].cycleCountText, "3");
  Channels[kChannel].steps[4].cycleCount = 3;
  Channels[kChannel].sampleRate = 60;
  const auto now = [] { return EpochSecondsNow(); };
  ASSERT_TRUE(StartChannel(kChannel, path_.string().c_str(), now()));
  int stops = 0;
  for (int service = 0; service < 20000 && Channels[kChannel].running; ++service) {
    StepTestClock(kServiceMilliseconds);
    // ServiceChannel returns false in the service that ends the run, so the count shows that the
    // end was told once.
    stops += ServiceChannel(kChannel, now()) ? 0 : 1;
  }
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(Channels[kChannel].running);
  EXPECT_EQ(Channels[kChannel].cycle, 3);
  EXPECT_EQ(Channels[kChannel].currentStep, 4);
  // A service after the end returns true again and must leave the current off.
  StepTestClock(kServiceMilliseconds);
  EXPECT_TRUE(ServiceChannel(kChannel, now()));
  EXPECT_EQ(SimBatteryState(kChannel).currentMilliamps, 0.0);

  const std::vector<StepRun> steps = ReadRun(path_);
  // Three cycles of three steps; a tenth would mean that a fourth charge had begun.
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps.back().cycle, 3);
  EXPECT_EQ(steps.back().line, "discharge-500.00");
  EXPECT_LE(steps.back().rows.back().uw, kLowerLimit);
}

}  // namespace
