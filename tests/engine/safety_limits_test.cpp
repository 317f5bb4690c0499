// The safety limits and the steady clock on the simulated station: a limit
// crossed halts the channel in that very service, its current off on the
// card, its row written and its reason told; the system's clock set back or
// forward while a step runs changes no row and no step.
#include "engine/safety_limits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "platform/log/event_log.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

// kCurrentOff below names this channel's register, so the two have to be changed together.
constexpr int16_t kChannel = 3;
constexpr const char* kFile = "safety3";
// Channel 3's setpoint register taking "0 mA, switched off".
constexpr SimRegisterWrite kCurrentOff = {10, 0x0800};

// The elapsed seconds of each row of a data file, after its seven header
// lines; other lines as they are.
std::vector<std::string> Body(const std::string& file) {
  std::vector<std::string> body;
  size_t start = 0;
  for (int line = 0; start < file.size(); ++line) {
    const size_t end = file.find("\r\n", start);
    const std::string text = file.substr(start, end - start);
    start = end + 2;
    if (line >= 7) {
      // stoi skips the leading spaces, so a row at 480 s comes out as "row 480" whatever its
      // padding.
      body.push_back(text.size() >= 25 && text[0] == ' '
                         ? "row " + std::to_string(std::stoi(text.substr(0, 9)))
                         : text);
    }
  }
  return body;
}

using SafetyLimitTest = StationTest;

// Bounds in mV, mV, mA, mAh, s; 0 for none.
SafetyLimits Limits(double uUp, double uLow, double current, double charge, double time) {
  // The braces zero every field first, so a limit that isn't set here is off.
  SafetyLimits limits{};
  limits.uUp = uUp;
  limits.uLow = uLow;
  limits.current = current;
  limits.charge = charge;
  limits.time = time;
  return limits;
}

// Each limit alone: the cell held at a voltage (pinned to 3700 mV until
// `crossAt`, then to `crossMv`), serviced once a second.
TEST_F(SafetyLimitTest, EachLimitHaltsAtTheServiceThatCrossesItWithItsCurrentOff) {
  // A limit halts when it is passed, not when it is met: 60 s of step time is still allowed, so
  // that case halts at 61 s. At 500 mA, 72 s give 10.00 mAh, under the bound of 10.05, and 73 s
  // give 10.14, so the charge case halts at 73 s.
  const struct {
    const char* name;
    StepSetup step;
    SafetyLimits limits;
    // The second at which the voltage changes; -1 matches no second, so the cell stays at 3700 mV.
    int32_t crossAt;
    double crossMv;
    SafetyLimit limit;
    // The second of the halt; 0 means that StartChannel itself halts, as with 700 mA against a
    // bound of 600 mA.
    int32_t haltedAt;
    const char* text;
  } cases[] = {
      {"upper", {StepKind::Charge, 500, "", "", ""}, Limits(4250, 0, 0, 0, 0), 20, 4261.25,
       SafetyLimit::UpperVoltage, 20, "channel3 halted: Uw 4261 mV above the safety limit 4250 mV"},
      {"lower", {StepKind::Discharge, -500, "", "", ""}, Limits(0, 2500, 0, 0, 0), 20, 2480,
       SafetyLimit::LowerVoltage, 20, "channel3 halted: Uw 2480 mV below the safety limit 2500 mV"},
      {"current", {StepKind::Charge, 700, "", "", ""}, Limits(0, 0, 600, 0, 0), -1, 0,
       SafetyLimit::Current, 0, "channel3 halted: current 7"},
      {"charge", {StepKind::Charge, 500, "", "", ""}, Limits(0, 0, 0, 10.05, 0), -1, 0, SafetyLimit::Charge,
       73, "channel3 halted: charge 10.14 mAh in this step above the safety limit 10.05 mAh"},
      {"step time", {StepKind::Idle, 0, "", "", ""}, Limits(0, 0, 0, 0, 60), -1, 0,
       SafetyLimit::StepTime, 61, "channel3 halted: step time 61 s above the safety limit 60 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    HoldCell(kChannel, 3700);
    ServiceChannel(1, kStartSeconds);
    // None of the halts after the start falls on a multiple of 30 s, so the row found at the halt
    // can't be one that was due anyway.
    Channels[kChannel].sampleRate = 30;
    Channels[kChannel].safety = c.limits;
    SetStep(kChannel, 1, c.step);
    SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
    int32_t haltedAt = -1;
    for (int32_t at = 0; at < 200 && haltedAt < 0; ++at) {
      // The voltage is pinned before the service of the same second, so that this service is the
      // one to see the crossing.
      if (at == c.crossAt) PinSimCellVoltage(kChannel, c.crossMv);
      // Cleared before each service, so the last write looked at below was made by that service.
      ClearSimRegisterWrites();
      const bool running = at == 0 ? StartChannel(kChannel, kFile, kStartSeconds)
                                   : ServiceChannel(kChannel, kStartSeconds + at);
      if (!running) {
        haltedAt = at;
        EXPECT_EQ(SimRegisterWrites().back(), kCurrentOff) << "switched off in that service";
      }
    }
    EXPECT_EQ(haltedAt, c.haltedAt);
    EXPECT_FALSE(Channels[kChannel].running);
    EXPECT_EQ(Channels[kChannel].halt.limit, c.limit);
    const std::string text = HaltText(kChannel, Channels[kChannel].halt).text;
    // Just the length of the expected text is compared, so "current 7" leaves the remaining digits
    // of the measured current open.
    EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
    EXPECT_EQ(Body(FileOf(kFile)).back(), "row " + std::to_string(c.haltedAt));
    // The channel stays on the step that was halted, although an Idle step follows it in the
    // program.
    EXPECT_EQ(Channels[kChannel].currentStep, 1);
    EXPECT_EQ(SimBatteryState(kChannel).currentMilliamps, 0.0);
    // One more service must add nothing to the data file, while it still writes the switched-off
    // setting to the card once.
    const size_t pieces = recorded.pieces.size();
    ClearSimRegisterWrites();
    ServiceChannel(kChannel, kStartSeconds + c.haltedAt + 1);
    EXPECT_EQ(recorded.pieces.size(), pieces) << "nothing follows the halt";
    EXPECT_EQ(SimRegisterWrites(), std::vector<SimRegisterWrite>{kCurrentOff});
  }
}

// 4250.4 and 4250 would both show as 4250, so both get one decimal; 1150.3 and 1100 differ without
// any. With no limit the reason is empty, and HaltText then gives the channel's name with no colon
// after it.
TEST(SafetyLimitTextTest, NumbersShowAsFewDecimalsAsTellThemFromTheirBound) {
  const struct {
    HaltReason reason;
    const char* text;
  } cases[] = {
      {{SafetyLimit::UpperVoltage, 4250.4, 4250}, "Uw 4250.4 mV above the safety limit 4250.0 mV"},
      {{SafetyLimit::Current, 1150.3, 1100}, "current 1150 mA above the safety limit 1100 mA"},
      {{SafetyLimit::StepTime, 108001, 108000},
       "step time 108001 s above the safety limit 108000 s"},
      {{SafetyLimit::None, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    // Compares the characters; EXPECT_EQ on C strings would compare their addresses.
    EXPECT_STREQ(HaltReasonText(c.reason).text, c.text);
  }
  EXPECT_STREQ(HaltText(10, {SafetyLimit::None, 0, 0}).text, "channel10 halted");
}

// Gives the matching lines in file order, and an empty list if the file can't be opened, which is
// also what the drift case expects.
std::vector<std::string> LogLinesWith(const std::string& log, const std::string& text) {
  std::vector<std::string> found;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A 600 s charge at a 60 s rate, serviced every second by the clock the
// program reads; the system's clock is set while it runs.
TEST_F(SafetyLimitTest, ClockSetBackOrForwardMidStepChangesNoRowAndNoStepEnd) {
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("telvorant-clock-" + std::to_string(getpid()) + ".log"))
                              .string();
  const struct {
    const char* name;
    // Each pair is the second of the run and how far the wall clock is moved then. In the first
    // case the two moves cancel out, yet both must be logged; the 2 s move is too small to be
    // logged.
    std::vector<std::pair<int, long long>> settings;  // at, by milliseconds
    std::vector<std::string> logged;
  } cases[] = {
      {"back 1 h, forward 1 h",
       {{200, -3600000LL}, {400, 3600000LL}},
       {"system clock set back by 3600 s", "system clock set forward by 3600 s"}},
      {"forward 1 h", {{300, 3600000LL}}, {"system clock set forward by 3600 s"}},
      {"drift of 2 s", {{300, 2000LL}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines left by the case before would otherwise be counted again.
    std::filesystem::remove(log);
    SetEventLogPath(log.c_str());
    // The case before left the clock 660 s on, and possibly shifted, so it goes back to the start
    // before the engine is reset.
    UseTestClock(kStartMilliseconds, 0);
    ResetEngine();
    HoldCell(kChannel, 3700);
    ServiceChannel(1, EpochSecondsNow());
    Channels[kChannel].sampleRate = 60;
    SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "600"});
    SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
    ASSERT_TRUE(StartChannel(kChannel, kFile, EpochSecondsNow()));
    // 600 s of charge and 60 s more, enough for the Idle step's first row and the one a period
    // later. This is why "row 600" is expected twice, once on each side of the idle line.
    for (int second = 1; second <= 660; ++second) {
      StepTestClock(1000);
      for (const auto& [at, by] : c.settings) {
        // Moves the wall clock between the step of the test clock and the service, so the service
        // of that very second already meets the new time.
        if (at == second) SetTestClockWallTime(WallClockMilliseconds() + by);
      }
      ServiceChannel(kChannel, EpochSecondsNow());
    }
    // The Idle step begins 600 s after the start in the engine's own time, even where the wall
    // clock is by then an hour ahead.
    EXPECT_EQ(Channels[kChannel].stepStartTime, kStartSeconds + 600);
    const std::vector<std::string> expected = {
        "n= 1",    "charge 500.00", "row 0",   "row 60",  "row 120", "row 180", "row 240",
        "row 300", "row 360",       "row 420", "row 480", "row 540", "row 600", "idle",
        "row 600", "row 660"};
    EXPECT_EQ(Body(FileOf(kFile)), expected);
    std::vector<std::string> logged;
    for (const std::string& line : LogLinesWith(log, "system clock set")) {
      // Keeps the words from "system clock set" up to " while", so what stands before and after
      // them in the line doesn't matter.
      const size_t from = line.find("system clock set");
      logged.push_back(line.substr(from, line.find(" while") - from));
    }
    EXPECT_EQ(logged, c.logged) << "each setting once, with its size";
  }
  // The log's path is taken back before the file goes, so later tests don't write to it.
  SetEventLogPath(nullptr);
  std::filesystem::remove(log);
}

}  // namespace
