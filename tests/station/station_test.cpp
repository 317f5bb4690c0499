// The station's queues: commands taken only between services and in the order
// posted, reports in the order made, the exit that finishes the measurement
// under way and switches every current off, and an exit that gives up on a
// line call that does not return. The test's own thread is the windows' side;
// a gate in the line stops the station inside a line call for as long as the
// test needs, so nothing here sleeps or times anything.
#include "station/station.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <semaphore>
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
#include "platform/serial/port_driver.h"
#include "platform/serial/serial.h"
#include "sim/station_simulator.h"
#include "timebase/calendar.h"

namespace {

constexpr int kPort = 7;      // the station's port: the gated line
constexpr int kCardPort = 9;  // the simulator behind the gate
constexpr DWORD kLongWait = 60000;

// Stops the next line call of whatever thread makes it until opened.
struct LineGate {
  std::atomic<bool> armed{false};
  std::binary_semaphore reached{0};
  std::counting_semaphore<> opened{0};

  void Pass() {
    if (armed.exchange(false)) {
      reached.release();
      opened.acquire();
    }
  }
};

LineGate Gate;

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

std::unique_ptr<PortDevice> OpenGatedLine() {
  const HANDLE card = CreateFileA("\\\\.\\COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (card == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  return std::make_unique<GatedLine>(card);
}

// A step with a row every second and no end; `current` 0 makes it Idle.
void SetEndlessStep(int16_t channel, double current) {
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
    while (Gate.opened.try_acquire()) {
    }
    UseRealClock();
    LoopsPerMillisecond = 1;
    LoopsPerMicrosecond = 1;
    InitBusLink();
    ResetCalendarCache();
    InitEngine();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvorant-station-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    SetEventLogPath((folder_ + "/events.log").c_str());
    ResetStationSimulator();
    AttachStationSimulator(kCardPort);
    AttachPortDevice(kPort, OpenGatedLine);
    ASSERT_TRUE(OpenBusPort(kPort));
  }

  void TearDown() override {
    SetDeviceTreeRoot(nullptr);
    Gate.armed = false;
    Gate.opened.release(2);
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
    StartStation({mode, channelCount, [this] { woken_.release(); }, nullptr});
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
      woken_.acquire();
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
    Gate.reached.acquire();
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
  std::counting_semaphore<> woken_{0};
};

TEST_F(StationQueueTest, CommandsWaitForTheStepThatTakesThemAndReportsComeInTheOrderMade) {
  Start(StationMode::Stepped, 2);
  PostStart(1, 0.0);
  PostStart(2, 0.0);
  StationReport report;
  EXPECT_FALSE(TakeStationReport(report));
  EXPECT_FALSE(Channels[1].running);

  RunStationCommands();
  TakeReportsUntil([] { return true; });
  const std::vector<std::string> expected = {
      "status Connected..",       "link up COM7", "status Channel 1 started",
      "step 1 1 1",               "sample 1",     "started 1 yes",
      "status Channel 2 started", "step 2 1 1",   "sample 2",
      "started 2 yes"};
  EXPECT_EQ(seen, expected);

  // A service does not take a command posted before it.
  seen.clear();
  PostStop(2);
  ServiceNextChannel(2, GetTickCount());
  TakeReportsUntil([] { return true; });
  EXPECT_EQ(seen, std::vector<std::string>{"sample 2"});
  RunStationCommands();
  TakeReportsUntil([] { return true; });
  EXPECT_EQ(seen.back(), "stopped 2 yes");
}

TEST_F(StationQueueTest, CommandsPostedDuringASlowLineCallTakeEffectAfterTheServiceInOrder) {
  Start(StationMode::Thread, 2);
  PostStart(1, 500.0);
  TakeReportsUntil([this] { return Count("sample 1", IndexOf("started 1 yes")) >= 1; });

  HoldInALineCall();
  const size_t held = seen.size();
  PostStart(2, -300.0);
  PostStop(1);
  Gate.opened.release();
  TakeReportsUntil([this] { return Count("sample 2", IndexOf("stopped 1 yes")) >= 2; });

  // The held service ends first: at most its own sample comes before the
  // start, which runs whole, its reports in order, before the stop.
  const size_t started = IndexOf("status Channel 2 started");
  ASSERT_LT(started, seen.size());
  EXPECT_LE(started - held, 1u);
  const std::vector<std::string> start(seen.begin() + static_cast<long>(started),
                                       seen.begin() + static_cast<long>(started) + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"status Channel 2 started", "step 2 1 1", "sample 2",
                                             "started 2 yes"}));
  EXPECT_EQ(seen[started + 4], "stopped 1 yes");
  EXPECT_EQ(Count("sample 1", started), 0);
}

TEST_F(StationQueueTest, ExitFinishesTheMeasurementUnderWayAndSwitchesEveryCurrentOff) {
  Start(StationMode::Thread, 2);
  PostStart(1, 500.0);
  PostStart(2, -500.0);
  TakeReportsUntil([this] { return Count("sample 1") >= 2 && Count("sample 2") >= 2; });
  ASSERT_NE(SimBatteryState(1).currentMilliamps, 0.0);
  ASSERT_NE(SimBatteryState(2).currentMilliamps, 0.0);

  HoldInALineCall();
  const size_t held = seen.size();
  RequestStationEnd();
  Gate.opened.release();
  ASSERT_TRUE(WaitForStationEnd(kLongWait));

  TakeReportsUntil([] { return true; });
  EXPECT_EQ(Count("sample 1", held) + Count("sample 2", held), 1);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, 0.0);
  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
}

TEST_F(StationQueueTest, ALineCallThatDoesNotReturnEndsTheExitAfterItsLimit) {
  Start(StationMode::Thread, 1);
  PostStart(1, 500.0);
  TakeReportsUntil([this] { return Count("sample 1") >= 1; });

  HoldInALineCall();
  EXPECT_FALSE(EndStation(50));
  EXPECT_TRUE(StationAbandoned());
  EXPECT_NE(LogText().find(" error exit: the station did not end within 0.05 s: a line call "
                           "does not return; ending without it\n"),
            std::string::npos)
      << LogText();

  // Once the call returns, the station still goes on to its exit.
  Gate.opened.release();
  JoinAbandonedStation();
  EXPECT_FALSE(StationAbandoned());
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
}

TEST_F(StationQueueTest, AdaptersThatReportTheirLinesLateAreToldOnceInTheStatusAndTheLog) {
  const struct {
    const char* driver;
    const char* told;  // the adapter the message names; nullptr: none
  } cases[] = {
      {"ch341-uart", "ch341"}, {"pl2303", "pl2303"}, {"ftdi_sio", nullptr}, {"cp210x", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    const std::filesystem::path tree = folder_ + "/sys-" + c.driver;
    const std::filesystem::path device = tree / "devices/usb1/ttyUSB0";
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(tree / "bus/usb-serial/drivers" / c.driver);
    std::filesystem::create_directories(tree / "class/tty/ttyUSB0");
    std::filesystem::create_directory_symlink(device, tree / "class/tty/ttyUSB0/device");
    std::filesystem::create_directory_symlink(tree / "bus/usb-serial/drivers" / c.driver,
                                              device / "driver");
    SetDeviceTreeRoot(tree.c_str());
    CloseBusPort();
    AttachPortDevice(kPort, OpenGatedLine, "/dev/ttyUSB0");
    InitEngine();
    ASSERT_TRUE(OpenBusPort(kPort));
    std::filesystem::remove(folder_ + "/events.log");
    SetEventLogPath((folder_ + "/events.log").c_str());
    seen.clear();

    Start(StationMode::Stepped, 1);
    for (DWORD time : {0u, 60u, 120u}) {
      ServiceNextChannel(1, time);
    }
    TakeReportsUntil([] { return true; });
    std::vector<std::string> expected = {"status Connected..", "link up COM7"};
    const std::string told = c.told == nullptr
                                 ? std::string()
                                 : std::string("COM7 (/dev/ttyUSB0): a ") + c.told +
                                       " adapter reports its lines late; the card will be "
                                       "misread: use an FTDI or CP210x adapter or a PCI/PCIe port";
    if (!told.empty()) {
      expected.push_back("status " + told);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(LogText().find(" warning link: " + told + "\n") != std::string::npos,
              !told.empty())
        << LogText();
  }
}

TEST_F(StationQueueTest, APassLongerThanARunningChannelsSamplePeriodIsToldOnce) {
  Start(StationMode::Stepped, 4);
  PostStart(3, 0.0);
  RunStationCommands();
  // Passes ending at these tick counts: 1 s, then 1.5 s twice.
  for (DWORD end : {0u, 1000u, 2500u, 4000u}) {
    do {
      ServiceNextChannel(4, end);
    } while (TickChannel != 1);
  }
  seen.clear();
  TakeReportsUntil([] { return true; });
  const std::string told =
      "channel3: sample rate 1 s cannot be kept: one pass of 4 channels takes 1.5 s";
  EXPECT_EQ(Count("status " + told), 1);
  EXPECT_EQ(LogText().find(" warning run: " + told + "\n") != std::string::npos, true);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                          [](const std::string& report) {
                            return report.find("sample rate") != std::string::npos;
                          }),
            1);
}

}  // namespace
