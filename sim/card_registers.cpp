// The card's register file and the decoder of the 12-bit bus words.
//
// Word kinds (bits 11-8), payload in bits 7-0:
//   0x2nn  low byte of the value to write
//   0x1nn  high byte of the value to write
//   0x8rc  address: register r in bits 7-2, code c in bits 1-0
//          (1 takes the register into the read latch, 2 writes the two data
//          bytes into it, 3 ends the access)
//   0x600  the next word sends the read latch's low byte
//   0x500  the next word sends the read latch's high byte
// Any other word is ignored. Every word ends what the one before it asked
// for: after anything but 0x600 and 0x500 the next word sends 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock/clock.h"
#include "sim/station_card.h"

namespace {

constexpr std::uint16_t kKindWriteLow = 0x2;
constexpr std::uint16_t kKindWriteHigh = 0x1;
constexpr std::uint16_t kKindAddress = 0x8;
constexpr std::uint16_t kWordSendLow = 0x600;
constexpr std::uint16_t kWordSendHigh = 0x500;

constexpr std::uint16_t kAddressOpenRead = 1;
constexpr std::uint16_t kAddressWrite = 2;
constexpr std::uint16_t kAddressClose = 3;

constexpr int kConverterRegister = 2;    // a write starts a conversion; reads give its result
constexpr int kInputSelectRegister = 4;  // converter input selection word
constexpr int kResetRegister = 6;        // the values 2, 0, 2 in a row reset the board

constexpr std::array<std::uint16_t, 3> kResetSequence = {2, 0, 2};

// The register holding each channel's current setpoint word, channels 1..10.
constexpr std::array<int, kSimChannelCount> kSetpointRegisters = {8, 9, 10, 11, 12,
                                                                  13, 14, 15, 24, 25};

int SetpointChannel(int registerNumber) {
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    if (kSetpointRegisters[channel - 1] == registerNumber) {
      return channel;
    }
  }
  return 0;
}

void ResetBoardLogic() {
  CardRegisters& registers = SimStation.registers;
  SwitchOffAllSources();
  for (const int registerNumber : kSetpointRegisters) {
    registers.values[registerNumber] = 0;
  }
  registers.values[kInputSelectRegister] = 0;
  registers.values[kConverterRegister] = 0;
}

void NoteResetWrite(std::uint16_t value) {
  auto& writes = SimStation.registers.resetWrites;
  writes[0] = writes[1];
  writes[1] = writes[2];
  writes[2] = value;
  if (writes == kResetSequence) {
    writes = {};
    ResetBoardLogic();
  }
}

void LogWrite(int registerNumber, std::uint16_t value) {
  CardWriteLog& log = SimStation.writeLog;
  log.writes[static_cast<std::size_t>(log.taken % kSimWriteLogSize)] = {registerNumber, value};
  ++log.taken;
}

void WriteCardRegister(int registerNumber, std::uint16_t value) {
  LogWrite(registerNumber, value);
  CardRegisters& registers = SimStation.registers;
  if (registerNumber == kConverterRegister) {
    registers.values[kConverterRegister] = ConvertSelectedInput(registers.values[kInputSelectRegister]);
    return;
  }
  registers.values[registerNumber] = value;
  if (registerNumber == kResetRegister) {
    NoteResetWrite(value);
  }
  if (const int channel = SetpointChannel(registerNumber); channel != 0) {
    AdvanceBattery(channel, SteadyClockMilliseconds());
    ApplySetpointWord(channel, value);
    RememberSimCellsWhenDue();
  }
}

void DecodeAddressWord(std::uint16_t payload) {
  CardRegisters& registers = SimStation.registers;
  const int registerNumber = payload >> 2;
  switch (payload & 3) {
    case kAddressOpenRead:
      registers.readLatch = registers.values[registerNumber];
      break;
    case kAddressWrite:
      WriteCardRegister(registerNumber,
                        static_cast<std::uint16_t>(registers.dataHigh << 8 | registers.dataLow));
      break;
    case kAddressClose:
    default:
      break;
  }
}

}  // namespace

void PowerUpCardRegisters() {
  SimStation.registers = CardRegisters{};
  SwitchOffAllSources();
}

std::uint8_t AnswerByte(CardAnswer answer) {
  const std::uint16_t latch = SimStation.registers.readLatch;
  switch (answer) {
    case CardAnswer::LatchedLow:
      return static_cast<std::uint8_t>(latch & 0xFF);
    case CardAnswer::LatchedHigh:
      return static_cast<std::uint8_t>(latch >> 8);
    case CardAnswer::Nothing:
      break;
  }
  return 0;
}

void DecodeCardWord(std::uint16_t word) {
  CardRegisters& registers = SimStation.registers;
  const std::uint16_t kind = word >> 8;
  const auto payload = static_cast<std::uint8_t>(word & 0xFF);
  CardAnswer nextAnswer = CardAnswer::Nothing;
  if (word == kWordSendLow) {
    nextAnswer = CardAnswer::LatchedLow;
  } else if (word == kWordSendHigh) {
    nextAnswer = CardAnswer::LatchedHigh;
  } else if (kind == kKindWriteLow) {
    registers.dataLow = payload;
  } else if (kind == kKindWriteHigh) {
    registers.dataHigh = payload;
  } else if (kind == kKindAddress) {
    DecodeAddressWord(payload);
  }
  SimStation.bus.nextAnswer = nextAnswer;
}

std::uint16_t SimRegisterValue(int registerNumber) {
  if (registerNumber < 0 || registerNumber >= kCardRegisterCount) {
    return 0;
  }
  return SimStation.registers.values[registerNumber];
}

std::vector<SimRegisterWrite> SimRegisterWrites() {
  const CardWriteLog& log = SimStation.writeLog;
  const long long first = log.taken > kSimWriteLogSize ? log.taken - kSimWriteLogSize : 0;
  std::vector<SimRegisterWrite> writes;
  for (long long n = first; n < log.taken; ++n) {
    writes.push_back(log.writes[static_cast<std::size_t>(n % kSimWriteLogSize)]);
  }
  return writes;
}

void ClearSimRegisterWrites() { SimStation.writeLog.taken = 0; }
