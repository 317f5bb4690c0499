// The card's side of the modem-line bus, and the port device through which
// the host drives it.
//
// The card samples DTR on each rising clock edge (RTS asserted) and puts its
// answer bit on CTS at the same edge. A word is 14 clock cycles; DSR marks
// where the card is in it, while the clock is high / after it falls:
//   cycle 1       on / on      start of word
//   cycle 2       on / off     first answer bit (MSB)
//   cycles 3-13   off / off    word bits 0-10, answer bits 6-0 on cycles 3-9
//   cycle 14      off / on     word bit 11; the word is decoded as it ends
//
// Staying in step: a word always begins with two 0 bits (DTR asserted), and
// the host's resynchronisation sends 1 bits until it sees the end-of-word
// code (DSR off while the clock is high, on after it falls). So a 1 bit where
// cycle 1 or 2 of a word is due is the idle line, not a word: the card
// abandons any word it began, answers that cycle with the end-of-word code
// and waits for a word start again. A card left mid-word by a broken transfer
// just counts on through the resync's 1 bits to its cycle 14 and shows the
// same code there. Either way the host's resync finds the card at a word
// start within 14 cycles, wherever the card was. The cut-short word finished
// by those 1 bits has bit 11 set and, unless it was already an address word,
// a kind no word has, so the card ignores it.
#include <chrono>
#include <memory>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/last_error.h"
#include "platform/serial/serial.h"
#include "sim/station_card.h"

namespace {

constexpr int kWordCycles = 14;
constexpr int kFirstAnswerCycle = 2;  // carries bit 7 of the answer byte
constexpr int kLastAnswerCycle = 9;   // carries bit 0
constexpr int kFirstDataCycle = 3;    // carries bit 0 of the word

// Below a millisecond a sleep overshoots by more than the cost itself.
constexpr int kShortestSleptCost = 1000;
constexpr long long kNanosecondsPerMicrosecond = 1000;

int LineCostMicroseconds = 0;

void PayLineCost() {
  if (LineCostMicroseconds == 0) {
    return;
  }
  if (LineCostMicroseconds >= kShortestSleptCost) {
    std::this_thread::sleep_for(std::chrono::microseconds(LineCostMicroseconds));
    return;
  }
  const long long end =
      MonotonicNanoseconds() + LineCostMicroseconds * kNanosecondsPerMicrosecond;
  while (MonotonicNanoseconds() < end) {
  }
}

void StartIdleCycle(CardBus& bus) {
  bus.cycle = 0;
  bus.nextCycle = 1;
  bus.dsrOn = false;
  bus.ctsOn = false;
}

void CardClockRises(CardBus& bus) {
  const int bit = bus.dataAsserted ? 0 : 1;
  const int cycle = bus.nextCycle;
  if (cycle < kFirstDataCycle && bit == 1) {
    StartIdleCycle(bus);
    return;
  }
  bus.cycle = cycle;
  if (cycle == 1) {
    bus.word = 0;
    bus.answer = AnswerByte(bus.nextAnswer);
  } else if (cycle >= kFirstDataCycle) {
    bus.word = static_cast<std::uint16_t>(bus.word | (bit << (cycle - kFirstDataCycle)));
  }
  bus.ctsOn = cycle >= kFirstAnswerCycle && cycle <= kLastAnswerCycle &&
              ((bus.answer >> (kLastAnswerCycle - cycle)) & 1) != 0;
  bus.dsrOn = cycle < kFirstDataCycle;
}

void CardClockFalls(CardBus& bus) {
  const int cycle = bus.cycle;
  bus.dsrOn = cycle == 0 || cycle == 1 || cycle == kWordCycles;
  if (cycle == 0) {
    return;
  }
  if (cycle == kWordCycles) {
    bus.nextCycle = 1;
    DecodeCardWord(bus.word);
    return;
  }
  bus.nextCycle = cycle + 1;
}

void DriveClock(bool asserted) {
  CardBus& bus = SimStation.bus;
  if (asserted == bus.clockHigh) {
    return;
  }
  bus.clockHigh = asserted;
  if (!SimStation.present) {
    return;
  }
  if (asserted) {
    if (SimStation.cyclesUntilUnplug >= 0 && SimStation.cyclesUntilUnplug-- == 0) {
      SimUnplug();
      return;
    }
    CardClockRises(bus);
  } else {
    CardClockFalls(bus);
  }
}

DWORD ReadCardLines() {
  if (!SimStation.present) {
    return 0;
  }
  const CardBus& bus = SimStation.bus;
  DWORD status = (bus.ctsOn ? MS_CTS_ON : 0) | (bus.dsrOn ? MS_DSR_ON : 0);
  if (NextFaultHappens(SimStation.dsrErrors, SimStation.faults.dsrErrorRate)) {
    status ^= MS_DSR_ON;
  }
  if (NextFaultHappens(SimStation.ctsErrors, SimStation.faults.ctsErrorRate)) {
    status ^= MS_CTS_ON;
  }
  return status;
}

// One open port onto the card. Closing it drops the host's lines, as a tty's
// close does; the card itself stays as it is.
class SimulatorPortDevice : public PortDevice {
 public:
  SimulatorPortDevice() { SimStation.portOpen = true; }
  ~SimulatorPortDevice() override {
    RememberSimCells();
    DriveClock(false);
    SimStation.bus.dataAsserted = false;
    SimStation.portOpen = false;
  }
  SimulatorPortDevice(const SimulatorPortDevice&) = delete;
  SimulatorPortDevice& operator=(const SimulatorPortDevice&) = delete;

  bool SetDtr(bool asserted) override {
    PayLineCost();
    SimStation.bus.dataAsserted = asserted;
    return true;
  }
  bool SetRts(bool asserted) override {
    PayLineCost();
    DriveClock(asserted);
    return true;
  }
  bool ModemStatus(DWORD& status) override {
    PayLineCost();
    status = ReadCardLines();
    return true;
  }
};

std::unique_ptr<PortDevice> OpenSimulatorPort() {
  if (SimStation.portOpen) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  return std::make_unique<SimulatorPortDevice>();
}

}  // namespace

void PowerUpCardBus() {
  CardBus& bus = SimStation.bus;
  const bool clockHigh = bus.clockHigh;
  const bool dataAsserted = bus.dataAsserted;
  bus = CardBus{};
  bus.clockHigh = clockHigh;
  bus.dataAsserted = dataAsserted;
}

void SetSimLineCost(int microseconds) {
  LineCostMicroseconds = microseconds < 0                    ? 0
                         : microseconds > kHighestSimLineCost ? kHighestSimLineCost
                                                              : microseconds;
}

void AttachStationSimulator(int portNumber) {
  AttachPortDevice(portNumber, OpenSimulatorPort, "simulator");
}

void RegisterSimulatorPortKind() {
  RegisterPortDeviceKind("simulator", OpenSimulatorPort);
}
