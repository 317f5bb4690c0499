// One bit cycle, one word of fourteen cycles, resynchronisation and link
// readiness over the program-wide link record. No waiting anywhere: the bus
// runs as fast as the modem-line calls return. Nothing here allocates.
#include "buslink/word_transfer.h"

#include "buslink/bus_port.h"
#include "platform/serial/serial.h"

HANDLE BusPortHandle = INVALID_HANDLE_VALUE;
int16_t BusState = kBusNoPort;
char CurrentPortName[kPortTextCapacity + 1] = "";
BusCounterSet BusCounters = {};

const char BusStateMessages[kBusStateCount][kBusStateMessageCapacity + 1] = {
    "OK",
    "invalid port selected",
    "hardware failure",
    "sychropoint 1 ___",
    "sychropoint 2 _|~",
    "sychropoint 3 ~~~",
    "sychropoint 4 ~|_",
};

namespace {

// A bit cycle's handshake code: bit 0 set when DSR was off while the clock
// was high, bit 1 set when it was off after the clock fell.
constexpr uint16_t kDsrOffWhileHigh = 1;
constexpr uint16_t kDsrOffAfterFall = 2;

// The code the card shows at each point of a word.
constexpr uint16_t kCodeWordStart = 0;  // point 1: DSR on throughout
constexpr uint16_t kCodeFirstBit = 2;   // point 2: DSR drops as the clock falls
constexpr uint16_t kCodeDataBit = 3;    // point 3: DSR off throughout
constexpr uint16_t kCodeWordEnd = 1;    // point 4: DSR returns as the clock falls

constexpr int kDataCycles = 11;       // word bits 0 to 10
constexpr int kAnswerDataCycles = 7;  // the first seven carry answer bits 6 to 0
constexpr int kLastWordBit = 11;
constexpr int kResyncCycles = 14;
constexpr int kResyncAttempts = 5;
constexpr int16_t kBrokenWord = -1;

// The card reads an asserted DTR as data bit 0.
constexpr DWORD kDtrForBit[2] = {SETDTR, CLRDTR};

void CountUp(int32_t& counter) {
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1U);
}

DWORD ReadModemStatus() {
  DWORD status = 0;
  GetCommModemStatus(BusPortHandle, &status);
  return status;
}

bool DsrOff(DWORD status) {
  return (status & MS_DSR_ON) == 0;
}

uint16_t WordBit(uint16_t word, int index) {
  return static_cast<uint16_t>((word >> index) & 1U);
}

bool CycleGives(uint16_t bit, uint16_t expectedCode, uint16_t& receivedBit) {
  return BusBitCycle(bit, receivedBit) == expectedCode;
}

}  // namespace

const char* BusStateMessage(int16_t state) {
  return BusStateMessages[state];
}

uint16_t BusBitCycle(uint16_t bit, uint16_t& receivedBit) {
  EscapeCommFunction(BusPortHandle, kDtrForBit[bit & 1U]);
  EscapeCommFunction(BusPortHandle, SETRTS);
  const DWORD whileHigh = ReadModemStatus();
  uint16_t code = DsrOff(whileHigh) ? kDsrOffWhileHigh : 0;
  receivedBit = (whileHigh & MS_CTS_ON) != 0 ? 1 : 0;
  EscapeCommFunction(BusPortHandle, CLRRTS);
  if (DsrOff(ReadModemStatus())) {
    code += kDsrOffAfterFall;
  }
  return code;
}

int16_t BusTransferWord(uint16_t word) {
  CountUp(BusCounters.BusCycles);
  uint16_t receivedBit = 0;

  BusState = kBusSyncPoint1;
  if (!CycleGives(0, kCodeWordStart, receivedBit)) {
    return kBrokenWord;
  }

  BusState = kBusSyncPoint2;
  if (!CycleGives(0, kCodeFirstBit, receivedBit)) {
    return kBrokenWord;
  }
  uint16_t receivedByte = receivedBit;

  BusState = kBusSyncPoint3;
  for (int index = 0; index < kDataCycles; ++index) {
    if (!CycleGives(WordBit(word, index), kCodeDataBit, receivedBit)) {
      return kBrokenWord;
    }
    if (index < kAnswerDataCycles) {
      receivedByte = static_cast<uint16_t>(receivedByte * 2 + receivedBit);
    }
  }

  BusState = kBusSyncPoint4;
  if (!CycleGives(WordBit(word, kLastWordBit), kCodeWordEnd, receivedBit)) {
    return kBrokenWord;
  }

  CountUp(BusCounters.CyclesOk);
  BusState = kBusOk;
  return static_cast<int16_t>(receivedByte);
}

bool BusResync() {
  CountUp(BusCounters.Resyncs);
  if (BusState == kBusNoPort) {
    return false;
  }
  BusState = kBusHardwareFailure;
  uint16_t receivedBit = 0;
  for (int cycle = 0; cycle < kResyncCycles; ++cycle) {
    if (CycleGives(1, kCodeWordEnd, receivedBit)) {
      BusState = kBusOk;
      CountUp(BusCounters.ResyncOk);
      return true;
    }
  }
  return false;
}

bool BusLinkReady() {
  switch (BusState) {
    case kBusOk:
      return true;
    case kBusNoPort:
      if (!RetryPendingBusPort()) {
        return false;
      }
      [[fallthrough]];
    case kBusHardwareFailure:
      for (int attempt = 0; attempt < kResyncAttempts; ++attempt) {
        if (BusResync()) {
          break;
        }
      }
      return BusState == kBusOk;
    default:
      return BusResync();
  }
}

void InitBusLink() {
  BusPortHandle = INVALID_HANDLE_VALUE;
  BusState = kBusNoPort;
  CurrentPortName[0] = '\0';
  BusCounters = {};
}
