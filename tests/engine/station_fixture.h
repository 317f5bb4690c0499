// A station for engine tests: the simulated card behind a port under a test
// clock, the engine freshly initialised, and sinks that record what they are
// handed (data files kept in memory with the file sink's create and append
// rules).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "buslink/delays.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "engine/engine_sinks.h"
#include "platform/clock/clock.h"
#include "platform/serial/serial.h"
#include "sim/station_simulator.h"
#include "timebase/calendar.h"

namespace station_fixture {

// 2010-06-15 12:00:00 UTC.
inline constexpr long long kStartMilliseconds = 1276603200000LL;
inline constexpr int32_t kStartSeconds = 1276603200;
inline constexpr int kPort = 7;
inline constexpr const char* kPortName = "COM7";

struct SampleCall {
  int16_t channel;
  std::string t, i, uc, uw;
};

struct StepCall {
  int16_t channel;
  std::string cycle, step;
};

struct LinkCall {
  bool up;
  std::string port;
};

struct Recorded {
  std::vector<SampleCall> samples;
  std::vector<StepCall> steps;
  std::vector<LinkCall> links;
  std::vector<std::string> statuses;
  std::map<std::string, std::string> files;
  // Every FileSink call, in order, whether or not its file took it.
  std::vector<std::string> pieces;
};

inline Recorded recorded;

inline void RecordSample(int16_t channel, const char* t, const char* i, const char* uc,
                         const char* uw) {
  recorded.samples.push_back({channel, t, i, uc, uw});
}
inline void RecordStep(int16_t channel, const char* cycle, const char* step) {
  recorded.steps.push_back({channel, cycle, step});
}
inline void RecordLink(bool up, const char* port) { recorded.links.push_back({up, port}); }
inline void RecordStatus(const char* message) { recorded.statuses.push_back(message); }
// Takes every piece whole, as the engine sees it, whether or not its file
// exists.
inline FileSinkResult RecordFile(const char* name, bool create, const char* data) {
  recorded.pieces.push_back(data);
  if (create) {
    recorded.files[name] = data;
  } else if (recorded.files.count(name) != 0) {
    recorded.files[name] += data;
  }
  return {std::strlen(data), 0};
}

struct StepSetup {
  StepKind kind;
  double current;
  const char* uLow;
  const char* uUp;
  const char* time;  // whole seconds
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(kStartMilliseconds, 0);
    LoopsPerMillisecond = 1;
    LoopsPerMicrosecond = 1;
    InitBusLink();
    ResetCalendarCache();
    ResetEngine();
    ResetStationSimulator();
    AttachStationSimulator(kPort);
    ASSERT_TRUE(OpenBusPort(kPort));
  }

  void TearDown() override {
    CloseBusPort();
    DetachAllPortDevices();
    UseRealClock();
  }

  // The engine as at start-up with empty programs, reporting to the recorders.
  static void ResetEngine() {
    InitEngine();
    for (int channel = 1; channel <= kChannelCount; ++channel) {
      for (int step = 1; step <= kStepCount; ++step) {
        Channels[channel].steps[step] = ProgramStep{};
      }
      Channels[channel].safety = SafetyLimits{};
      Channels[channel].phase = RunPhase::Starting;
      Channels[channel].cycle = 0;
    }
    recorded = Recorded{};
    EngineSinks = {RecordSample, RecordStep, RecordLink, RecordStatus, RecordFile};
  }

  // Holds a channel's cell at `millivolts` with nothing changing it, so every
  // measurement reads the same values.
  static void HoldCell(int channel, double millivolts) {
    FreezeSimBattery(channel, true);
    PinSimCellVoltage(channel, millivolts);
  }

  static void SetStep(int16_t channel, int16_t number, const StepSetup& setup) {
    ProgramStep& step = Channels[channel].steps[number];
    step.kind = setup.kind;
    step.current = setup.current;
    std::strcpy(step.currentText, std::to_string(setup.current).c_str());
    std::strcpy(step.uLowText, setup.uLow);
    std::strcpy(step.uUpText, setup.uUp);
    std::strcpy(step.timeText, setup.time);
    step.uLow = std::atof(setup.uLow);
    step.uUp = std::atof(setup.uUp);
    step.time = std::atof(setup.time);
  }

  static std::string FileOf(const char* name) {
    const auto found = recorded.files.find(name);
    return found == recorded.files.end() ? std::string() : found->second;
  }
};

}  // namespace station_fixture
