// Register frames. A frame starts only on a synchronised link and stops at the
// first word that leaves it otherwise, so a broken frame is never followed by
// more words until the link is resynchronised.
#include "buslink/register_frames.h"

#include "buslink/word_transfer.h"

namespace {

// Word kinds in bits 11 to 8, payload in bits 7 to 0.
constexpr uint16_t kWordWriteLow = 0x200;   // + low byte of the value to write
constexpr uint16_t kWordWriteHigh = 0x100;  // + high byte of the value to write
constexpr uint16_t kWordAddress = 0x800;    // + register × 4 + access code
constexpr uint16_t kWordReadStart = 0x600;  // its answer byte means nothing
constexpr uint16_t kWordReadLow = 0x500;    // answered with the register's low byte

// Address-word access codes.
constexpr uint16_t kOpenRead = 1;
constexpr uint16_t kCommitWrite = 2;
constexpr uint16_t kCloseAccess = 3;

constexpr int16_t kFrameDone = 1;
constexpr int16_t kFrameFailed = 0;

bool CanStartFrame(int16_t registerNumber) {
  return BusState == kBusOk && registerNumber >= 0 && registerNumber <= kHighestRegister;
}

uint16_t AddressWord(int16_t registerNumber, uint16_t accessCode) {
  return static_cast<uint16_t>(kWordAddress + registerNumber * 4 + accessCode);
}

// Transfers one word of a frame; false when the link is no longer
// synchronised afterwards.
bool FrameWord(uint16_t word, int16_t& receivedByte) {
  receivedByte = BusTransferWord(word);
  return BusState == kBusOk;
}

bool FrameWord(uint16_t word) {
  int16_t ignored = 0;
  return FrameWord(word, ignored);
}

}  // namespace

int16_t WriteRegister(int16_t registerNumber, uint16_t value) {
  if (!CanStartFrame(registerNumber)) {
    return kFrameFailed;
  }
  const uint16_t words[] = {
      static_cast<uint16_t>(kWordWriteLow + (value & 0xFF)),
      static_cast<uint16_t>(kWordWriteHigh + ((value >> 8) & 0xFF)),
      AddressWord(registerNumber, kCommitWrite),
      AddressWord(registerNumber, kCloseAccess),
  };
  for (const uint16_t word : words) {
    if (!FrameWord(word)) {
      return kFrameFailed;
    }
  }
  return kFrameDone;
}

int16_t ReadRegister(int16_t registerNumber, uint16_t& value) {
  if (!CanStartFrame(registerNumber)) {
    return kFrameFailed;
  }
  int16_t lowByte = 0;
  int16_t highByte = 0;
  if (!FrameWord(AddressWord(registerNumber, kOpenRead)) || !FrameWord(kWordReadStart) ||
      !FrameWord(kWordReadLow, lowByte) ||
      !FrameWord(AddressWord(registerNumber, kCloseAccess), highByte)) {
    return kFrameFailed;
  }
  value = static_cast<uint16_t>(highByte * 256 + lowByte);
  return kFrameDone;
}
