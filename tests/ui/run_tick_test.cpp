#include "ui/run_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/measurement.h"
#include "engine/file_sink.h"
#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "settings/profile_store.h"
#include "tests/engine/station_fixture.h"
#include "tests/support/temporary_folder.h"
#include "test_main_window.h"
#include "timebase/calendar.h"

namespace {

using namespace station_fixture;
using namespace test_main_window;

constexpr DWORD kTickMilliseconds = 60;

class RunTickTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    InitProfileSettings();
    MainWindowHandle = nullptr;
  }
  void TearDown() override {
    MainWindowHandle = nullptr;
    ResetWindowSystem();
    StationTest::TearDown();
  }

  static void Tick() {
    StepTestClock(kTickMilliseconds);
    RunTick(nullptr, WM_TIMER, 0, GetTickCount());
  }

  // Channels 1..count run an Idle step that logs at every service, so the
  // order of services shows in the sample sink.
  static void RunEveryChannel(int16_t count) {
    for (int16_t channel = 1; channel <= count; ++channel) {
      SetStep(channel, 1, {StepKind::Idle, 0, "", "", ""});
      ASSERT_TRUE(StartChannel(channel, "run", kStartSeconds));
    }
    recorded = Recorded{};
  }

  static std::vector<int> ServicedChannels() {
    std::vector<int> channels;
    for (const SampleCall& call : recorded.samples) {
      channels.push_back(call.channel);
    }
    return channels;
  }
};

TEST_F(RunTickTest, ServicesOneChannelPerTickRoundRobin) {
  OpenTestMainWindow(3);
  ProfileSettings.channelCount = 3;
  RunEveryChannel(3);
  TickChannel = 1;
  // Part 0 shows the tick's time after each service of channel 3, when the
  // next tick begins a pass, and keeps it until then.
  std::string passTime = StatusPart(0);
  for (int tick = 0; tick < 7; ++tick) {
    Tick();
    SCOPED_TRACE(tick);
    if (tick % 3 == 2) {
      passTime = std::to_string(GetTickCount());
    }
    EXPECT_EQ(StatusPart(0), passTime);
  }
  EXPECT_EQ(ServicedChannels(), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
}

// The tick count as the unsigned number it is, also once past 2^31 ms
// (24.8 days after the PC started).
TEST_F(RunTickTest, SingleChannelShowsThePassTimeAtEveryTick) {
  OpenTestMainWindow(1);
  ProfileSettings.channelCount = 1;
  for (const DWORD start : {DWORD{0}, DWORD{0x7FFFFFC0}}) {
    UseTestClock(kStartMilliseconds, start);
    for (int tick = 0; tick < 3; ++tick) {
      Tick();
      SCOPED_TRACE(GetTickCount());
      EXPECT_EQ(StatusPart(0), std::to_string(GetTickCount()));
      EXPECT_EQ(TickChannel, 1);
    }
  }
}

TEST_F(RunTickTest, StartGoesOnWithThePassFromTheStartedChannel) {
  ProfileSettings.channelCount = 6;
  RunEveryChannel(6);
  ASSERT_TRUE(StopChannel(2));
  TickChannel = 5;
  SetStep(2, 1, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(StartChannel(2, "again", kStartSeconds));
  recorded = Recorded{};
  for (int tick = 0; tick < 7; ++tick) {
    Tick();
  }
  EXPECT_EQ(ServicedChannels(), (std::vector<int>{2, 3, 4, 5, 6, 1, 2}));
}

// At its Stop step, or on a safety limit (a step may last 30 s at most):
// the status bar says which, and why.
TEST_F(RunTickTest, HaltGivesTheStartButtonBackAndSaysSo) {
  const struct {
    const char* stepTime;
    double safetyTime;
    const char* status;
  } cases[] = {
      {"1", 0, "channel3 halted"},
      {"", 30, "channel3 halted: step time 31 s above the safety limit 30 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    OpenTestMainWindow(3);
    ProfileSettings.channelCount = 3;
    SetStep(3, 1, {StepKind::Idle, 0, "", "", c.stepTime});
    Channels[3].safety = SafetyLimits{};
    Channels[3].safety.time = c.safetyTime;
    Channels[3].sampleRate = 1;
    ASSERT_TRUE(StartChannel(3, "run3", EpochSecondsNow()));
    SendMessageA(StartButton(3), BM_SETSTATE, TRUE, 0);
    EnableWindow(StartButton(3), FALSE);
    while (Channels[3].running) {
      Tick();
    }
    EXPECT_FALSE(ControlPushed(StartButton(3)));
    EXPECT_TRUE(ControlEnabled(StartButton(3)));
    EXPECT_EQ(StatusPart(2), c.status);
  }
}

TEST_F(RunTickTest, TicksWhileTheLinkIsDownStillMoveThePassOn) {
  OpenTestMainWindow(2);
  ProfileSettings.channelCount = 2;
  CloseBusPort();
  for (const int16_t expected : {2, 1, 2}) {
    Tick();
    EXPECT_EQ(TickChannel, expected);
  }
  EXPECT_EQ(StatusPart(0), std::to_string(GetTickCount() - kTickMilliseconds));
}

// The engine's absolute times outlive a signed 32-bit second count: a run
// that crosses 2038-01-19T03:14:07Z keeps its rows, its elapsed seconds and
// the end of its step's duration.
TEST_F(RunTickTest, RunGoesOnAcrossTheEndOf32BitSeconds) {
  constexpr long long kLastSigned32Second = 2147483647LL;
  UseTestClock((kLastSigned32Second - 150) * 1000, GetTickCount());
  ProfileSettings.channelCount = 1;
  SetStep(1, 1, {StepKind::Charge, 500, "", "", "300"});
  SetStep(1, 2, {StepKind::Idle, 0, "", "", ""});
  Channels[1].sampleRate = 60;
  const int64_t start = EpochSecondsNow();
  ASSERT_TRUE(StartChannel(1, "run1", start));
  // One tick a channel pass: 420 s of run take 7,000 ticks of 60 ms.
  for (int tick = 0; tick < 7000; ++tick) {
    Tick();
  }
  EXPECT_EQ(Channels[1].stepStartTime, start + 300);
  EXPECT_GT(Channels[1].nextSampleTime, kLastSigned32Second);
  // After the seven header lines: a row shows as its elapsed seconds.
  std::vector<std::string> body;
  std::istringstream lines(FileOf("run1"));
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line); ++lineNumber) {
    const bool row = line.size() == 26 && line[0] == ' ';
    if (lineNumber >= 7) {
      body.push_back(row ? std::to_string(std::stoi(line.substr(0, 9))) : line);
    }
  }
  EXPECT_EQ(body, (std::vector<std::string>{"n= 1\r", "charge 500.00\r", "0", "60", "120",
                                            "180", "240", "300", "idle\r", "300", "360", "420"}));
}

// The run of the data-file format's example, for real: channel 3 on the
// simulated station, started on 15 June 2010, driven by the tick, with the
// cell held so that every measurement reads the same values.
TEST_F(RunTickTest, WorkedExampleFileIsExactToTheByte) {
  const std::filesystem::path folder = MakeTemporaryFolder("telvorant-worked-example");
  const std::filesystem::path path = folder / "example.tlv";
  EngineSinks.FileSink = FileSink;
  ProfileSettings.channelCount = 3;
  HoldCell(3, 3702.5);
  SetStep(3, 1, {StepKind::Charge, 500, "", "", "120"});
  SetStep(3, 2, {StepKind::Idle, 0, "", "", "60"});
  SetStep(3, 3, {StepKind::Cycle, 0, "", "", ""});
  Channels[3].sampleRate = 60;

  // What the channel reads with its current on and off; the cell is held, so
  // every measurement of the run reads the same.
  double charging[kMeasurementResults];
  double resting[kMeasurementResults];
  ServiceChannel(3, kStartSeconds);
  ASSERT_EQ(MeasureChannel(3, 500, true, charging), 1);
  ASSERT_EQ(MeasureChannel(3, 0, false, resting), 1);
  const auto row = [](int elapsed, const double (&results)[kMeasurementResults]) {
    char text[64];
    std::snprintf(text, sizeof text, "%9d%8.2f%8.2f\r\n", elapsed, results[kResultUc],
                  results[kResultUw]);
    return std::string(text);
  };

  const int64_t now = EpochSecondsNow();
  ASSERT_TRUE(StartChannel(3, path.string().c_str(), now));
  while (Channels[3].cycle < 2 || Channels[3].nextSampleTime <= now + 180) {
    Tick();
  }
  const std::string expected = "Canal N 3\r\n"
                               "71.0\r\n"
                               " 1.00000000000000E+0000\r\n"
                               "-1.00000000000000E+0000\r\n"
                               "2010\r\n"
                               "6\r\n"
                               "15\r\n"
                               "n= 1\r\n"
                               "charge 500.00\r\n" +
                               row(0, charging) + row(60, charging) + row(120, charging) +
                               "idle\r\n" + row(120, resting) + row(180, resting) +
                               "n= 2\r\n"
                               "charge 500.00\r\n" +
                               row(180, charging);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), expected);
  // Channel 3's wire and contact (45 milliohms) add 22.5 mV to Uc at 500 mA.
  EXPECT_EQ(row(0, charging), "        0 3725.00 3702.50\r\n");
  EXPECT_EQ(row(0, resting), "        0 3702.50 3702.50\r\n");
  // Windows removes no file still open.
  in.close();
  StopChannel(3);
  std::filesystem::remove_all(folder);
}

}  // namespace
