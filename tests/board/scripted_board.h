// The board on a scripted card: a synchronised bus on COM1, answers scripted
// frame by frame, and the frames the card received decoded from its lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "board/measurement.h"
#include "buslink/bus_port.h"
#include "buslink/delays.h"
#include "buslink/word_transfer.h"
#include "platform/clock/clock.h"
#include "platform/serial/scripted_port_device.h"

struct Frame {
  bool write;
  int16_t registerNumber;
  uint16_t value;  // written value; 0 for a read
  friend bool operator==(const Frame&, const Frame&) = default;
};

inline void PrintTo(const Frame& frame, std::ostream* out) {
  *out << (frame.write ? "write " : "read ") << frame.registerNumber;
  if (frame.write) {
    *out << " = 0x" << std::hex << frame.value << std::dec;
  }
}

inline Frame Write(int16_t registerNumber, uint16_t value) {
  return {true, registerNumber, value};
}

inline Frame Read(int16_t registerNumber) {
  return {false, registerNumber, 0};
}

// A conversion result of `steps` × 1.25 mV with the unused high bits set, as
// the card leaves them.
inline uint16_t ConverterResult(int steps) {
  return static_cast<uint16_t>((steps & 0x1FFF) | 0xA000);
}

class ScriptedBoardTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  // A synchronised bus with a fresh card and empty filters (for each row of a
  // table).
  void Restart() {
    // A calibration whose first measurement already lasts long: both
    // constants at their floor of 1, so every busy wait is short.
    UseScriptedTickCounter([reading = DWORD{0}]() mutable { return (reading++ % 2) * 151; });
    InitDelays();
    UseTestClock(0, 0);  // sleeps return at once
    ResetPortMap();
    CloseBusPort();
    InitBusLink();
    InitSampleFilters();
    card = std::make_shared<ScriptedCard>();
    AttachScriptedCard(1, card);
    ASSERT_TRUE(OpenBusPort(1));
    card->AnswerResync(0);
    ASSERT_TRUE(BusResync());
    card->ClearOperations();
  }

  void TearDown() override {
    CloseBusPort();
    ResetPortMap();
    UseRealClock();
  }

  void AnswerWrite() {
    for (int word = 0; word < 4; ++word) {
      card->AnswerWord(0);
    }
  }

  void AnswerRead(uint16_t value) {
    card->AnswerWord(0);
    card->AnswerWord(0);
    card->AnswerWord(static_cast<uint8_t>(value & 0xFF));
    card->AnswerWord(static_cast<uint8_t>(value >> 8));
  }

  // The four frames of one converter reading.
  void AnswerConverter(uint16_t result) {
    AnswerWrite();
    AnswerWrite();
    AnswerRead(result);
    AnswerWrite();
  }

  void AnswerConverterReadings(const std::vector<uint16_t>& results) {
    for (const uint16_t result : results) {
      AnswerConverter(result);
    }
  }

  // The next word breaks at its first synchronisation point.
  void BreakNextWord() { card->AnswerWordBrokenAt(1, 3); }

  // The whole frames the card received, in order.
  std::vector<Frame> SentFrames() const {
    const std::vector<uint16_t> words = card->SentWords();
    std::vector<Frame> frames;
    for (std::size_t first = 0; first + 4 <= words.size(); first += 4) {
      const auto registerNumber = static_cast<int16_t>((words[first + 3] & 0xFF) >> 2);
      if ((words[first] & 0xF00) == 0x200) {
        const auto value =
            static_cast<uint16_t>((words[first + 1] & 0xFF) << 8 | (words[first] & 0xFF));
        frames.push_back(Write(registerNumber, value));
      } else {
        frames.push_back(Read(registerNumber));
      }
    }
    return frames;
  }

  std::shared_ptr<ScriptedCard> card;
};
