// A host's side of the card's bus, written by hand in the tests from the line
// description: DTR carries the data bit (asserted = 0), RTS is the clock, CTS
// the card's answer bit and DSR its synchronisation line. It checks the card,
// not the program's own bus code.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/files/files.h"
#include "platform/serial/serial.h"

namespace card_test {

inline constexpr int kWordCycles = 14;

// The handshake code of one cycle: +1 when DSR was off while the clock was
// high, +2 when it was off after the clock fell.
inline constexpr std::array<int, kWordCycles> kWordCodes = {0, 2, 3, 3, 3, 3, 3,
                                                            3, 3, 3, 3, 3, 3, 1};
inline constexpr int kEndOfWordCode = 1;

struct LineCycle {
  int code;
  int receivedBit;
};

struct WordResult {
  std::array<LineCycle, kWordCycles> cycles;
  int answer;  // CTS of cycles 2 to 9, first bit most significant

  bool WentThrough() const {
    for (int i = 0; i < kWordCycles; ++i) {
      if (cycles[i].code != kWordCodes[i]) {
        return false;
      }
    }
    return true;
  }
};

inline HANDLE OpenComPort(int portNumber) {
  char name[16];
  std::snprintf(name, sizeof name, "\\\\.\\COM%d", portNumber);
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

inline LineCycle BitCycle(HANDLE port, int bit) {
  EscapeCommFunction(port, bit == 0 ? SETDTR : CLRDTR);
  EscapeCommFunction(port, SETRTS);
  DWORD status = 0;
  GetCommModemStatus(port, &status);
  LineCycle cycle{(status & MS_DSR_ON) ? 0 : 1, (status & MS_CTS_ON) ? 1 : 0};
  EscapeCommFunction(port, CLRRTS);
  GetCommModemStatus(port, &status);
  if ((status & MS_DSR_ON) == 0) {
    cycle.code += 2;
  }
  return cycle;
}

// The bit a word puts on the wire in its cycle 1..14.
inline int WordBit(std::uint16_t word, int cycle) {
  return cycle <= 2 ? 0 : (word >> (cycle - 3)) & 1;
}

// All 14 cycles of a word, whatever the card answers.
inline WordResult SendWord(HANDLE port, std::uint16_t word) {
  WordResult result{};
  for (int cycle = 1; cycle <= kWordCycles; ++cycle) {
    result.cycles[cycle - 1] = BitCycle(port, WordBit(word, cycle));
    if (cycle >= 2 && cycle <= 9) {
      result.answer = result.answer * 2 + result.cycles[cycle - 1].receivedBit;
    }
  }
  return result;
}

// The first `cycles` cycles of a word, then the host stops.
inline void SendWordStart(HANDLE port, std::uint16_t word, int cycles) {
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    BitCycle(port, WordBit(word, cycle));
  }
}

// 1 bits until the end-of-word code; the number of cycles it took, or 0 when
// 14 cycles never showed it.
inline int Resync(HANDLE port) {
  for (int cycle = 1; cycle <= kWordCycles; ++cycle) {
    if (BitCycle(port, 1).code == kEndOfWordCode) {
      return cycle;
    }
  }
  return 0;
}

inline std::uint16_t AddressWord(int registerNumber, int code) {
  return static_cast<std::uint16_t>(0x800 + registerNumber * 4 + code);
}

// Write frame: low byte, high byte, commit, close. True when every word went
// through.
inline bool WriteFrame(HANDLE port, int registerNumber, std::uint16_t value) {
  const std::uint16_t words[] = {static_cast<std::uint16_t>(0x200 + (value & 0xFF)),
                                 static_cast<std::uint16_t>(0x100 + (value >> 8)),
                                 AddressWord(registerNumber, 2), AddressWord(registerNumber, 3)};
  bool wentThrough = true;
  for (const std::uint16_t word : words) {
    wentThrough = SendWord(port, word).WentThrough() && wentThrough;
  }
  return wentThrough;
}

// Read frame: open, 0x600, 0x500 (low byte), close (high byte); -1 when a
// word did not go through.
inline int ReadFrame(HANDLE port, int registerNumber) {
  const WordResult open = SendWord(port, AddressWord(registerNumber, 1));
  const WordResult second = SendWord(port, 0x600);
  const WordResult low = SendWord(port, 0x500);
  const WordResult high = SendWord(port, AddressWord(registerNumber, 3));
  if (!open.WentThrough() || !second.WentThrough() || !low.WentThrough() || !high.WentThrough()) {
    return -1;
  }
  return high.answer * 256 + low.answer;
}

// Converter selection word for input 0..31.
inline std::uint16_t SelectionWord(int input) {
  return static_cast<std::uint16_t>((8 << (input / 8)) | (input % 8));
}

// A conversion of one input as the host does it: select, start, read, deselect;
// the raw result register, or -1.
inline int ConvertRaw(HANDLE port, int input) {
  if (!WriteFrame(port, 4, SelectionWord(input)) || !WriteFrame(port, 2, 0)) {
    return -1;
  }
  const int result = ReadFrame(port, 2);
  if (!WriteFrame(port, 4, 0)) {
    return -1;
  }
  return result;
}

inline double ResultMillivolts(int raw) {
  const int low = raw & 0x1FFF;
  return ((low & 0x1000) ? low - 8192 : low) * 1.25;
}

}  // namespace card_test
