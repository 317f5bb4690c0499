// The bus path's costs, each measured beside its reference in the same run and
// printed as a ratio at the end: one word through BusTransferWord against the
// 70 bare line calls it makes, on a device that only shakes hands, on the
// station simulator and on a real port (/dev/ttyS0, or the tty that
// TELVORANT_BENCH_TTY names, a USB adapter say); a bit cycle against its five bare
// calls on the real port; libserialport's line calls against ours; and one
// channel measurement split into its settling pause, busy waits and bus.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "board/board_operations.h"
#include "board/measurement.h"
#include "buslink/bus_port.h"
#include "buslink/delays.h"
#include "buslink/register_frames.h"
#include "buslink/word_transfer.h"
#include "platform/serial/serial.h"
#include "platform/linux/serial/tty_port_device.h"
#include "sim/station_simulator.h"

#ifdef TELVORANT_BENCH_LIBSERIALPORT
#include <libserialport.h>
#endif

namespace {

constexpr int16_t kHandshakePort = 120;
constexpr int16_t kSimulatorPort = 121;
constexpr int16_t kTtyPort = 122;
constexpr const char* kDefaultTtyPath = "/dev/ttyS0";

const char* TtyPath() {
  const char* chosen = std::getenv("TELVORANT_BENCH_TTY");
  return chosen != nullptr && chosen[0] != '\0' ? chosen : kDefaultTtyPath;
}
constexpr int kCyclesPerWord = 14;
constexpr uint16_t kIgnoredWord = 0x000;  // a kind the card does not know

// Shows the DSR levels of a well-formed word and nothing else, so a transfer
// runs all its cycles and what is left is the bus code's own cost.
class HandshakeOnlyDevice final : public PortDevice {
 public:
  bool SetDtr(bool) override { return true; }
  bool SetRts(bool asserted) override {
    if (asserted && !clockHigh_) {
      cycle_ = (cycle_ + 1) % kCyclesPerWord;
    }
    clockHigh_ = asserted;
    return true;
  }
  bool ModemStatus(DWORD& status) override {
    const bool dsrOn = clockHigh_ ? cycle_ < 2 : (cycle_ == 0 || cycle_ == kCyclesPerWord - 1);
    status = dsrOn ? MS_DSR_ON : 0;
    return true;
  }

 private:
  int cycle_ = -1;
  bool clockHigh_ = false;
};

void AttachBenchPorts() {
  AttachPortDevice(kHandshakePort, [] { return std::make_unique<HandshakeOnlyDevice>(); });
  ResetStationSimulator();
  AttachStationSimulator(kSimulatorPort);
  AttachPortDevice(kTtyPort, [] { return OpenTtyPortDevice(TtyPath()); });
}

bool OpenSynchronised(int16_t port, benchmark::State& state) {
  if (!OpenBusPort(port)) {
    state.SkipWithError("port does not open");
    return false;
  }
  if (!BusResync()) {
    CloseBusPort();
    state.SkipWithError("no card answers on the port");
    return false;
  }
  return true;
}

// The same 70 calls a word makes, with nothing around them.
void BareWordCalls(HANDLE port, uint16_t word) {
  DWORD status = 0;
  for (int cycle = 0; cycle < kCyclesPerWord; ++cycle) {
    const int bit = cycle < 2 ? 0 : (word >> (cycle - 2)) & 1;
    EscapeCommFunction(port, bit == 0 ? SETDTR : CLRDTR);
    EscapeCommFunction(port, SETRTS);
    GetCommModemStatus(port, &status);
    EscapeCommFunction(port, CLRRTS);
    GetCommModemStatus(port, &status);
  }
  benchmark::DoNotOptimize(status);
}

void TransferWord(benchmark::State& state, int16_t port) {
  if (!OpenSynchronised(port, state)) {
    return;
  }
  for (auto _ : state) {
    if (BusTransferWord(kIgnoredWord) < 0) {
      state.SkipWithError("word transfer broke");
      break;
    }
  }
  CloseBusPort();
}

void BareCalls(benchmark::State& state, int16_t port) {
  if (!OpenBusPort(port)) {
    state.SkipWithError("port does not open");
    return;
  }
  for (auto _ : state) {
    BareWordCalls(BusPortHandle, kIgnoredWord);
  }
  CloseBusPort();
}

// Without a card on the real port a word breaks at its first point, so the
// real port's comparison is one bit cycle against its five calls.
void BitCycle(benchmark::State& state) {
  if (!OpenBusPort(kTtyPort)) {
    state.SkipWithError("the tty does not open");
    return;
  }
  uint16_t received = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BusBitCycle(1, received));
  }
  CloseBusPort();
}

void BareBitCalls(benchmark::State& state) {
  if (!OpenBusPort(kTtyPort)) {
    state.SkipWithError("the tty does not open");
    return;
  }
  DWORD status = 0;
  for (auto _ : state) {
    EscapeCommFunction(BusPortHandle, CLRDTR);
    EscapeCommFunction(BusPortHandle, SETRTS);
    GetCommModemStatus(BusPortHandle, &status);
    EscapeCommFunction(BusPortHandle, CLRRTS);
    GetCommModemStatus(BusPortHandle, &status);
    benchmark::DoNotOptimize(status);
  }
  CloseBusPort();
}

#ifdef TELVORANT_BENCH_LIBSERIALPORT
void LibserialportWordCalls(benchmark::State& state) {
  sp_port* port = nullptr;
  if (sp_get_port_by_name(TtyPath(), &port) != SP_OK || sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
    if (port != nullptr) {
      sp_free_port(port);
    }
    state.SkipWithError("libserialport cannot open the tty");
    return;
  }
  sp_signal signals{};
  for (auto _ : state) {
    for (int cycle = 0; cycle < kCyclesPerWord; ++cycle) {
      sp_set_dtr(port, SP_DTR_ON);
      sp_set_rts(port, SP_RTS_ON);
      sp_get_signals(port, &signals);
      sp_set_rts(port, SP_RTS_OFF);
      sp_get_signals(port, &signals);
    }
    benchmark::DoNotOptimize(signals);
  }
  sp_close(port);
  sp_free_port(port);
}
#endif

constexpr int kMeasuredChannel = 3;
constexpr double kMeasuredCurrent = 500.0;
constexpr int kReadingsPerMeasurement = 15;  // five of each of the three inputs
constexpr int32_t kSettlingMicroseconds = 5000;
constexpr int32_t kConversionMicroseconds = 20;

void MeasureOneChannel(benchmark::State& state) {
  if (!OpenSynchronised(kSimulatorPort, state)) {
    return;
  }
  double results[5] = {};
  for (auto _ : state) {
    if (MeasureChannel(kMeasuredChannel, kMeasuredCurrent, true, results) != 1) {
      state.SkipWithError("measurement failed");
      break;
    }
  }
  CloseBusPort();
}

void SettlingPause(benchmark::State& state) {
  for (auto _ : state) {
    DelayMicroseconds(kSettlingMicroseconds);
  }
}

void ConversionWaits(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kReadingsPerMeasurement; ++i) {
      DelayMicroseconds(kConversionMicroseconds);
    }
  }
}

// A measurement's 61 frames without its waits: the setpoint, then per reading
// the selection, the start, the result and the deselection.
void MeasurementFrames(benchmark::State& state) {
  if (!OpenSynchronised(kSimulatorPort, state)) {
    return;
  }
  const ChannelWiringRow& wiring = ChannelWiring[kMeasuredChannel];
  const int16_t select = static_cast<int16_t>(wiring.boardBase + kConverterSelectRegister);
  const int16_t result = static_cast<int16_t>(wiring.boardBase + kConverterResultRegister);
  const int16_t inputs[] = {wiring.inputA, wiring.inputB, wiring.inputC};
  uint16_t value = 0;
  for (auto _ : state) {
    WriteRegister(wiring.setpointRegister, SetpointWord(kMeasuredCurrent, true));
    for (int i = 0; i < kReadingsPerMeasurement; ++i) {
      WriteRegister(select, ConverterSelectionWord(inputs[i / 5]));
      WriteRegister(result, 0);
      ReadRegister(result, value);
      WriteRegister(select, 0);
    }
    if (BusState != kBusOk) {
      state.SkipWithError("a frame broke");
      break;
    }
  }
  benchmark::DoNotOptimize(value);
  CloseBusPort();
}

BENCHMARK_CAPTURE(TransferWord, handshake, kHandshakePort);
BENCHMARK_CAPTURE(BareCalls, handshake, kHandshakePort);
BENCHMARK_CAPTURE(TransferWord, simulator, kSimulatorPort);
BENCHMARK_CAPTURE(BareCalls, simulator, kSimulatorPort);
BENCHMARK_CAPTURE(BareCalls, tty, kTtyPort);
BENCHMARK(BitCycle);
BENCHMARK(BareBitCalls);
#ifdef TELVORANT_BENCH_LIBSERIALPORT
BENCHMARK(LibserialportWordCalls);
#endif
BENCHMARK(MeasureOneChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(SettlingPause)->Unit(benchmark::kMillisecond);
BENCHMARK(ConversionWaits)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasurementFrames)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration (in nanoseconds) for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred && run.iterations > 0) {
        nanoseconds_[run.benchmark_name()] =
            run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      }
    }
  }

  void PrintRatio(const char* label, const std::string& measured, const std::string& reference) const {
    const auto a = nanoseconds_.find(measured);
    const auto b = nanoseconds_.find(reference);
    if (a == nanoseconds_.end() || b == nanoseconds_.end()) {
      std::printf("%-52s not measured\n", label);
      return;
    }
    std::printf("%-52s %8.3f  (%.0f ns / %.0f ns)\n", label, a->second / b->second, a->second, b->second);
  }

  void PrintMeasurementSplit() const {
    const auto total = nanoseconds_.find("MeasureOneChannel");
    if (total == nanoseconds_.end()) {
      std::printf("measurement split                                    not measured\n");
      return;
    }
    const char* parts[][2] = {{"settling pause", "SettlingPause"},
                              {"busy waits", "ConversionWaits"},
                              {"bus (61 frames)", "MeasurementFrames"}};
    std::printf("MeasureChannel on the simulator: %.3f ms\n", total->second / 1e6);
    for (const auto& part : parts) {
      const auto found = nanoseconds_.find(part[1]);
      if (found != nanoseconds_.end()) {
        std::printf("  %-18s %8.3f ms  %5.1f %%\n", part[0], found->second / 1e6,
                    100.0 * found->second / total->second);
      }
    }
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InitDelays();
  InitBusLink();
  AttachBenchPorts();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nratios (measured / reference, same run)\n");
  reporter.PrintRatio("BusTransferWord / 70 bare calls, handshake device", "TransferWord/handshake",
                      "BareCalls/handshake");
  reporter.PrintRatio("BusTransferWord / 70 bare calls, simulator", "TransferWord/simulator",
                      "BareCalls/simulator");
  const std::string tty = TtyPath();
  reporter.PrintRatio(("BusBitCycle / 5 bare calls, " + tty).c_str(), "BitCycle", "BareBitCalls");
  reporter.PrintRatio(("70 bare calls, " + tty + " / handshake device").c_str(), "BareCalls/tty",
                      "BareCalls/handshake");
  reporter.PrintRatio(("libserialport's 70 line calls / ours, " + tty).c_str(), "LibserialportWordCalls",
                      "BareCalls/tty");
  reporter.PrintMeasurementSplit();
  benchmark::Shutdown();
  return 0;
}
