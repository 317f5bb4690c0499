// The station's queues under test: a gate in the line stops the station
// inside a line call for as long as a test needs, the simulator behind it;
// the test's own thread is the windows' side and records what it is told.
#pragma once

#include "station/station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "buslink/delays.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "engine/run_control.h"
#include "platform/clock/clock.h"
#include "platform/files/files.h"
#include "platform/log/event_log.h"
#include "platform/process/wake_up.h"
#include "platform/serial/port_driver.h"
#include "platform/serial/serial.h"
#include "sim/station_simulator.h"
#include "tests/support/temporary_folder.h"
#include "timebase/calendar.h"

constexpr int kPort = 7;      // the station's port: the gated line
constexpr int kCardPort = 9;  // the simulator behind the gate
constexpr DWORD kLongWait = 60000;

// Stops the next line call of whatever thread makes it until opened.
struct LineGate {
  std::atomic<bool> armed{false};
  WakeUp reached;
  WakeUp opened;

  void Pass() {
    if (armed.exchange(false)) {
      reached.Give();
      opened.Take();
    }
  }
};

inline LineGate Gate;

class GatedLine final : public PortDevice {
 public:
  explicit GatedLine(HANDLE card) : card_(card) {}
  ~GatedLine() override { CloseHandle(card_); }
  GatedLine(const GatedLine&) = delete;
  GatedLine& operator=(const GatedLine&) = delete;

  bool SetDtr(bool asserted) override {
    Gate.Pass();
    return EscapeCommFunction(card_, asserted ? SETDTR : CLRDTR) != FALSE;
  }
  bool SetRts(bool asserted) override {
    Gate.Pass();
    return EscapeCommFunction(card_, asserted ? SETRTS : CLRRTS) != FALSE;
  }
  bool ModemStatus(DWORD& status) override {
    Gate.Pass();
    return GetCommModemStatus(card_, &status) != FALSE;
  }

 private:
  HANDLE card_;
};

inline std::unique_ptr<PortDevice> OpenGatedLine() {
  const HANDLE card = CreateFileA("\\\\.\\COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (card == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  return std::make_unique<GatedLine>(card);
}

// A step with a row every second and no end; `current` 0 makes it Idle.
inline void SetEndlessStep(int16_t channel, double current) {
  ChannelRecord& record = Channels[channel];
  record.steps = {};
  ProgramStep& step = record.steps[1];
  step.kind = current > 0 ? StepKind::Charge : current < 0 ? StepKind::Discharge : StepKind::Idle;
  step.current = current;
  std::snprintf(step.currentText, sizeof step.currentText, "%g", current);
  record.sampleRate = 1;
}

class StationQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gate.armed = false;
    while (Gate.opened.TakeWithin(0)) {
    }
    UseRealClock();
    LoopsPerMillisecond = 1;
    LoopsPerMicrosecond = 1;
    InitBusLink();
    ResetCalendarCache();
    InitEngine();
    folder_ = MakeTemporaryFolder("telvorant-station");
    SetEventLogPath((folder_ + "/events.log").c_str());
    ResetStationSimulator();
    AttachStationSimulator(kCardPort);
    AttachPortDevice(kPort, OpenGatedLine);
    ASSERT_TRUE(OpenBusPort(kPort));
  }

  void TearDown() override {
    SetDeviceTreeRoot(nullptr);
    Gate.armed = false;
    Gate.opened.Give(2);
    if (StationAbandoned()) {
      JoinAbandonedStation();
    } else if (CurrentStationMode() != StationMode::Inline) {
      EndStation(kLongWait);
    }
    CloseBusPort();
    DetachAllPortDevices();
    SetEventLogPath(nullptr);
    std::filesystem::remove_all(folder_);
  }

  void Start(StationMode mode, int16_t channelCount) {
    StartStation({mode, channelCount, [this] { woken_.Give(); }, nullptr});
  }

  // Posts the channel's program and its start into a file of the folder; the
  // answer is seen as "started N yes" or "started N no".
  void PostStart(int16_t channel, double current) {
    PostStationCommand([channel, current] { SetEndlessStep(channel, current); });
    const std::string file = folder_ + "/run" + std::to_string(channel) + ".dat";
    PostStationCommand([this, channel, file] {
      const bool started = StartChannel(channel, file.c_str(), EpochSecondsNow());
      PostToWindows([this, channel, started] {
        seen.push_back("started " + std::to_string(channel) + (started ? " yes" : " no"));
      });
    });
  }

  void PostStop(int16_t channel) {
    PostStationCommand([this, channel] {
      const bool stopped = StopChannel(channel);
      PostToWindows([this, channel, stopped] {
        seen.push_back("stopped " + std::to_string(channel) + (stopped ? " yes" : " no"));
      });
    });
  }

  void Record(const StationReport& report) {
    const std::string channel = std::to_string(report.channel);
    switch (report.kind) {
      case StationReportKind::Sample: seen.push_back("sample " + channel); break;
      case StationReportKind::Step:
        seen.push_back("step " + channel + " " + report.texts[0] + " " + report.texts[1]);
        break;
      case StationReportKind::Link:
        seen.push_back(std::string(report.up ? "link up " : "link down ") + report.texts[0]);
        break;
      case StationReportKind::Status: seen.push_back(std::string("status ") + report.texts[0]); break;
      case StationReportKind::Halt: seen.push_back("halt " + channel); break;
      case StationReportKind::PassTime: break;
      case StationReportKind::Task: report.task(); break;
    }
  }

  // The windows' side: takes reports as they come until `done` holds,
  // waiting for the station's wake-up whenever there is none.
  void TakeReportsUntil(const std::function<bool()>& done) {
    for (;;) {
      StationReport report;
      while (TakeStationReport(report)) {
        Record(report);
      }
      if (done()) {
        return;
      }
      woken_.Take();
    }
  }

  long Count(const std::string& what, size_t from = 0) const {
    return std::count(seen.begin() + static_cast<long>(from), seen.end(), what);
  }
  size_t IndexOf(const std::string& what) const {
    return static_cast<size_t>(std::find(seen.begin(), seen.end(), what) - seen.begin());
  }

  // Holds the station in its next line call and takes every report made
  // before it.
  void HoldInALineCall() {
    Gate.armed = true;
    Gate.reached.Take();
    TakeReportsUntil([] { return true; });
  }

  std::string LogText() const {
    std::ifstream file(folder_ + "/events.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::vector<std::string> seen;
  std::string folder_;

 private:
  WakeUp woken_;
};
