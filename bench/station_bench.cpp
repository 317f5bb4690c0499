// How long the windows' thread is kept from its event wait while channels run
// on the simulated station, with the station on its own thread (A) and run
// inline on the windows' thread by the 60 ms run tick as a single-threaded
// program runs it (B), in alternating rounds A B A B. Each case is the whole
// main window of a profile of 4 or 10 charging channels, its modem-line calls
// made to cost 0, 22 µs (a 16550) or 1000 µs (a USB adapter). The longest
// span between two returns to the wait is measured by the monotonic clock in
// a renderer that waits as the screen's does, on the layer's wake-up pipe.
// Then one measurement of a channel is timed alone at each cost, and the
// sample period a pass over ten channels allows is worked out from it.
//
//     build/default/bench/bench_station [ROUNDS]
//
// Rounds (default 3) are for the costs 0 and 22; a measurement at 1000 µs
// takes some 17 s, so that cost gets one round. The whole run takes about
// three minutes.
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/measurement.h"
#include "buslink/bus_port.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "engine/run_control.h"
#include "platform/clock/clock.h"
#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "platform/window/renderer.h"
#include "platform/window/window.h"
#include "settings/profile_store.h"
#include "settings/run_state.h"
#include "sim/station_simulator.h"
#include "station/station.h"
#include "timebase/calendar.h"
#include "ui/display_sinks.h"
#include "ui/main_window.h"
#include "ui/shared_resources.h"
#include "ui/startup.h"
#include "ui/station_link.h"

namespace {

constexpr int kCosts[] = {0, 22, 1000};
constexpr int kChannelCounts[] = {4, 10};
constexpr int kSlowCost = 1000;
constexpr int kDefaultRounds = 3;
constexpr DWORD kRunMilliseconds = 2500;
// The station's thread at the slow cost lives through one whole measurement;
// inline, the first tick's measurement is the run.
constexpr DWORD kSlowThreadMilliseconds = 19000;
constexpr DWORD kSlowInlineMilliseconds = 1000;
constexpr int kLineCallsPerMeasurement = 17080;
constexpr double kServiceSeconds = 0.060;
constexpr double kNanosecondsPerMillisecond = 1e6;
constexpr char kProfile[] = "Bench";
constexpr int kPort = 1;

// The headless renderer with a wait of the screen's kind: it ends on the
// layer's wake-up pipe (a station's report, a signal) or when the timeout
// passes, and notes the longest time between two waits.
class TimedRenderer final : public WindowRenderer {
 public:
  void Restart() {
    longest_ = 0;
    busySince_ = MonotonicNanoseconds();
  }
  double LongestMilliseconds() const {
    return std::max(longest_, MonotonicNanoseconds() - busySince_) / kNanosecondsPerMillisecond;
  }

  void WindowCreated(HWND window) override { inner_->WindowCreated(window); }
  void WindowDestroyed(HWND window) override { inner_->WindowDestroyed(window); }
  void WindowPlaced(HWND window) override { inner_->WindowPlaced(window); }
  void VisibilityChanged(HWND window) override { inner_->VisibilityChanged(window); }
  void TextChanged(HWND window) override { inner_->TextChanged(window); }
  void FontChanged(HWND window) override { inner_->FontChanged(window); }
  void EnabledChanged(HWND window) override { inner_->EnabledChanged(window); }
  void StateChanged(HWND window) override { inner_->StateChanged(window); }
  void ItemsChanged(HWND window) override { inner_->ItemsChanged(window); }
  void SelectionChanged(HWND window) override { inner_->SelectionChanged(window); }
  void PartsChanged(HWND window) override { inner_->PartsChanged(window); }
  void PartTextChanged(HWND window, int part) override { inner_->PartTextChanged(window, part); }
  void FocusChanged(HWND window) override { inner_->FocusChanged(window); }
  void CursorChanged(WORD cursor) override { inner_->CursorChanged(cursor); }

  // A wait of 0 takes the input already there as the screen's does: the
  // windows answer then too.
  void WaitForInput(DWORD timeoutMilliseconds) override {
    longest_ = std::max(longest_, MonotonicNanoseconds() - busySince_);
    if (timeoutMilliseconds == 0) {
      busySince_ = MonotonicNanoseconds();
      return;
    }
    pollfd wakeup{TerminationWakeupDescriptor(), POLLIN, 0};
    poll(&wakeup, 1, timeoutMilliseconds == kWaitForever ? -1 : static_cast<int>(timeoutMilliseconds));
    DrainTerminationWakeup();
    busySince_ = MonotonicNanoseconds();
  }

  DialogToken OpenMessageBox(const MessageBoxRequest& request) override {
    return inner_->OpenMessageBox(request);
  }
  DialogToken OpenFileDialog(const FileDialogRequest& request) override {
    return inner_->OpenFileDialog(request);
  }
  bool DialogAnswered(DialogToken dialog, DialogAnswer* answer) override {
    return inner_->DialogAnswered(dialog, answer);
  }
  void CloseDialog(DialogToken dialog) override { inner_->CloseDialog(dialog); }

 private:
  WindowRenderer* inner_ = HeadlessRenderer();
  long long longest_ = 0;
  long long busySince_ = 0;
};

TimedRenderer Renderer;
bool QuitDue = false;

void EndRun(HWND, UINT, UINT_PTR, DWORD) { QuitDue = true; }

// Every channel charges at 100 mA with a row a second, for ever.
void StartCharging(int16_t channel, const std::string& folder) {
  ChannelRecord& record = Channels[channel];
  record.steps = {};
  record.steps[1].kind = StepKind::Charge;
  record.steps[1].current = 100.0;
  std::snprintf(record.steps[1].currentText, sizeof record.steps[1].currentText, "100");
  record.sampleRate = 1;
  SendProgramToStation(channel);
  const std::string file = folder + "/ch" + std::to_string(channel) + ".dat";
  AskStation([channel, file] { StartChannel(channel, file.c_str(), EpochSecondsNow()); });
}

void TakeMessages(const bool& until) {
  MSG message{};
  while (!until && GetMessageA(&message, nullptr, 0, 0) != 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The longest span, in ms, of one case.
double RunCase(bool ownThread, int channels, int cost, const std::string& folder) {
  ProfileKeyPath keyPath;
  OpenOrCreateProfileKey(kProfile, keyPath);
  WriteProfileValues(keyPath.text, kProfile, std::to_string(channels).c_str(), "COM1",
                     folder.c_str());
  ResetStationSimulator();
  SetSimLineCost(0);
  StationOnItsOwnThread = ownThread;
  const HWND main = OpenMainWindow(nullptr, kProfile);
  for (int16_t channel = 1; channel <= channels; ++channel) {
    StartCharging(channel, folder);
  }
  // The starts' own services at no cost, then the cost from the next one on.
  bool started = false;
  AskStation([&started] { PostToWindows([&started] { started = true; }); });
  TakeMessages(started);
  SetSimLineCost(cost);

  const DWORD length = cost < kSlowCost ? kRunMilliseconds
                       : ownThread      ? kSlowThreadMilliseconds
                                        : kSlowInlineMilliseconds;
  QuitDue = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, length, EndRun);
  Renderer.Restart();
  TakeMessages(QuitDue);
  const double longest = Renderer.LongestMilliseconds();
  KillTimer(nullptr, timer);

  SetSimLineCost(0);
  DestroyWindow(main);
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
  }
  // The runs kept for resuming would be offered by the next case's window.
  for (int16_t channel = 1; channel <= channels; ++channel) {
    ClearRunState(kProfile, channel);
  }
  return longest;
}

// One channel's measurement, in ms, on the bus of this thread.
double MeasurementMilliseconds(int cost) {
  SetSimLineCost(0);
  ResetStationSimulator();
  OpenBusPort(kPort);
  BusLinkReady();
  SetSimLineCost(cost);
  double results[kMeasurementResults];
  const long long start = MonotonicNanoseconds();
  MeasureChannel(1, 100.0, true, results);
  const double elapsed = (MonotonicNanoseconds() - start) / kNanosecondsPerMillisecond;
  SetSimLineCost(0);
  CloseBusPort();
  return elapsed;
}

struct Figures {
  std::vector<double> thread;
  std::vector<double> inline_;
  std::vector<double> ratios;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintCase(int channels, int cost, const Figures& figures) {
  const auto [lowest, highest] = std::minmax_element(figures.ratios.begin(), figures.ratios.end());
  std::printf("%2d channels %5d us   thread %7.3f ms   inline %9.1f ms   thread/inline %.1e "
              "(%.1e .. %.1e, %zu rounds)\n",
              channels, cost, Median(figures.thread), Median(figures.inline_),
              Median(figures.ratios), *lowest, *highest, figures.ratios.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-station-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  SetEventLogPath((folder + "/events.log").c_str());
  SetRegistryStorePath((folder + "/user.reg").c_str());
  RegisterSimulatorPortKind();
  AttachStationSimulator(kPort);
  SelectRenderer(&Renderer);
  InitSubsystems();
  RegisterProgramIconResources();
  if (!CreateSharedResources()) {
    std::fprintf(stderr, "bench_station: the windows' resources cannot be made\n");
    return 1;
  }
  InstallUserInterfaceSinks();

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("longest span away from the event wait (median over rounds, A B A B)\n");
  for (const int cost : kCosts) {
    for (const int channels : kChannelCounts) {
      Figures figures;
      for (int round = 0; round < (cost < kSlowCost ? rounds : 1); ++round) {
        figures.thread.push_back(RunCase(true, channels, cost, folder));
        figures.inline_.push_back(RunCase(false, channels, cost, folder));
        figures.ratios.push_back(figures.thread.back() / figures.inline_.back());
      }
      PrintCase(channels, cost, figures);
    }
  }

  std::printf("one measurement of a channel, and the sample period ten channels allow\n");
  for (const int cost : kCosts) {
    const double measured = MeasurementMilliseconds(cost);
    const double service = std::max(kServiceSeconds, measured / 1000.0);
    const double calls = cost > 0 ? measured * 1000.0 / (kLineCallsPerMeasurement * cost) : 0.0;
    std::printf("%5d us   measurement %9.1f ms   measured / (17080 x cost) %5.2f   "
                "10 channels: a pass %6.1f s, sample rate from %3.0f s\n",
                cost, measured, calls, 10 * service, std::ceil(10 * service));
  }
  std::filesystem::remove_all(folder);
  return 0;
}
