/*
 * Register writes and reads are checked as the exact words they put on the bus, with a scripted
 * card answering. The fixture opens COM1, synchronises and clears the card's record, so a frame
 * starts with nothing sent. Answers are queued before the call, one for each word, because the
 * whole four-word frame runs inside it. The outcome shows in the return value and in the shared
 * BusState, which also decides whether the next frame may send.
 */
#include "buslink/register_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/buslink/scripted_bus.h"

namespace {

using RegisterFramesTest = ScriptedBusTest;

TEST_F(RegisterFramesTest, WriteSendsLowByteHighByteCommitAndClose) {
  OpenSynchronised();
  for (int word = 0; word < 4; ++word) {
    card->AnswerWord(0xFF);
  }

  EXPECT_EQ(WriteRegister(8, 0x8C64), 1);

  // 0x8C64 splits into 0x200 | 0x64 and 0x100 | 0x8C. Register 8 shifted left by two is 0x20, so
  // the last two words are 0x800 | 0x20 | 2 and the same with 3.
  EXPECT_EQ(card->SentWords(), (std::vector<uint16_t>{0x264, 0x18C, 0x822, 0x823}));
  EXPECT_EQ(BusState, kBusOk);
}

TEST_F(RegisterFramesTest, ReadTakesLowByteFromThirdWordAndHighByteFromFourth) {
  OpenSynchronised();
  card->AnswerWord(0x99);
  card->AnswerWord(0x77);
  card->AnswerWord(0x34);
  card->AnswerWord(0x12);
  uint16_t value = 0;

  EXPECT_EQ(ReadRegister(2, value), 1);

  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(card->SentWords(), (std::vector<uint16_t>{0x809, 0x600, 0x500, 0x80B}));
}

TEST_F(RegisterFramesTest, HighestRegisterFillsTheAddressBits) {
  OpenSynchronised();
  for (int word = 0; word < 8; ++word) {
    card->AnswerWord(0);
  }
  uint16_t value = 1;

  // 63 << 2 is 0xFC, the largest address that stays below bit 8; 64 would carry into it.
  EXPECT_EQ(WriteRegister(63, 0), 1);
  EXPECT_EQ(ReadRegister(63, value), 1);

  EXPECT_EQ(card->SentWords(),
            (std::vector<uint16_t>{0x200, 0x100, 0x8FE, 0x8FF, 0x8FD, 0x600, 0x500, 0x8FF}));
  EXPECT_EQ(value, 0);
}

TEST_F(RegisterFramesTest, RegistersOutsideTheAddressFieldAreRefused) {
  OpenSynchronised();
  // The low six bits of -1 are those of 63, so masking the number instead of checking its range
  // would let it through.
  for (const int16_t registerNumber : {int16_t{64}, int16_t{255}, int16_t{-1}}) {
    SCOPED_TRACE(registerNumber);
    uint16_t value = 0xBEEF;
    EXPECT_EQ(WriteRegister(registerNumber, 1), 0);
    EXPECT_EQ(ReadRegister(registerNumber, value), 0);
    EXPECT_EQ(value, 0xBEEF);
  }
  EXPECT_TRUE(card->Operations().empty());
  EXPECT_EQ(BusState, kBusOk);
}

TEST_F(RegisterFramesTest, FramesNeedASynchronisedLink) {
  for (const int16_t state : {kBusNoPort, kBusHardwareFailure, kBusSyncPoint1, kBusSyncPoint4}) {
    SCOPED_TRACE(state);
    Restart();
    if (state != kBusNoPort) {
      ASSERT_TRUE(OpenBusPort(1));
    }
    // Set after the open, because opening the port changes BusState itself.
    BusState = state;
    card->AnswerWord(0);
    uint16_t value = 0xBEEF;

    EXPECT_EQ(WriteRegister(3, 1), 0);
    EXPECT_EQ(ReadRegister(3, value), 0);

    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(BusCounters.BusCycles, 0);
    EXPECT_TRUE(card->Operations().empty());
    EXPECT_EQ(BusState, state);
  }
}

// A frame stops at the word that broke and leaves the link at its point; the
// next frame then fails without traffic.
TEST_F(RegisterFramesTest, FrameStopsAtFirstBrokenWordAndLaterFramesSendNothing) {
  struct Case {
    bool write;
    int brokenWord;  // 1..4
    int cycle;
    uint16_t code;
    int16_t state;
  };
  const Case cases[] = {
      {true, 1, 1, 2, kBusSyncPoint1},  {true, 2, 14, 0, kBusSyncPoint4},
      {true, 3, 5, 1, kBusSyncPoint3},  {true, 4, 2, 3, kBusSyncPoint2},
      {false, 1, 2, 0, kBusSyncPoint2}, {false, 2, 9, 2, kBusSyncPoint3},
      {false, 3, 1, 3, kBusSyncPoint1}, {false, 4, 14, 3, kBusSyncPoint4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.write ? "write" : "read") << ", word " << c.brokenWord);
    Restart();
    OpenSynchronised();
    for (int word = 1; word < c.brokenWord; ++word) {
      card->AnswerWord(0x55);
    }
    card->AnswerWordBrokenAt(c.cycle, c.code);
    uint16_t value = 0xBEEF;

    const int16_t result = c.write ? WriteRegister(5, 0x1234) : ReadRegister(5, value);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BusState, c.state);
    // Whole words take 14 cycles: a break in cycle 5 of word 3 gives 14 * 2 + 5 = 33.
    EXPECT_EQ(card->CyclesSent(), 14 * (c.brokenWord - 1) + c.cycle);
    EXPECT_EQ(BusCounters.BusCycles, c.brokenWord);
    EXPECT_EQ(BusCounters.CyclesOk, c.brokenWord - 1);

    card->ClearOperations();
    card->AnswerWord(0);
    EXPECT_EQ(WriteRegister(5, 1), 0);
    EXPECT_EQ(ReadRegister(5, value), 0);
    // Holds even for the read that broke in word 4, after its low byte had arrived: the value is
    // written only by a complete frame.
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_TRUE(card->Operations().empty());
    EXPECT_EQ(BusState, c.state);
  }
}

TEST_F(RegisterFramesTest, ResynchronisedLinkCarriesFramesAgain) {
  OpenSynchronised();
  card->AnswerWordBrokenAt(3, 1);
  ASSERT_EQ(WriteRegister(5, 1), 0);
  // The break left kBusSyncPoint3, so BusLinkReady makes one resync, here of three cycles.
  card->AnswerResync(2);
  ASSERT_TRUE(BusLinkReady());
  card->ClearOperations();
  for (int word = 0; word < 4; ++word) {
    card->AnswerWord(0);
  }

  EXPECT_EQ(WriteRegister(5, 0x0102), 1);

  EXPECT_EQ(card->SentWords(), (std::vector<uint16_t>{0x202, 0x101, 0x816, 0x817}));
}

}  // namespace
