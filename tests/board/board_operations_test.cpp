/*
 * Pins down the register traffic behind the board operations: each traffic test scripts the card's
 * answers, runs an operation and compares the decoded frames, the return value (1 for success, 0
 * for failure) and, for a reading, the output value. The functions that build words without
 * traffic are checked against tables. The card takes answers in the order they were queued, so
 * they must be scripted before the call. Card and bus state are shared through the fixture, so a
 * table row that checks all the frames sent starts with Restart.
 */
#include "board/board_operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/board/scripted_board.h"

namespace {

using BoardOperationsTest = ScriptedBoardTest;

// The word is 0x8000 for on, 0x0400 for a current above zero, one range bit, and the current times
// its scale in the low ten bits. For 5.0 on, the range up to 10 has bit 0x1000 and scale 100,
// giving 0x8000 | 0x0400 | 0x1000 | 500 = 0x95F4. A range includes its upper limit: 1.0 still uses
// scale 1000, while 1.0001 moves to scale 100 and rounds to 100.
TEST_F(BoardOperationsTest, SetpointWordCarriesSwitchPolarityRangeAndMagnitude) {
  struct Case {
    double current;
    bool on;
    uint16_t word;
    double scale;
  };
  const Case cases[] = {
      {0.0, false, 0x0800, 1000},
      {0.0, true, 0x8800, 1000},
      {5.0, true, 0x95F4, 100},
      {-250.0, true, 0xC0FA, 1},
      {1.0, true, 0x8000 | 0x0400 | 0x0800 | 1000, 1000},
      {10.0, true, 0x8000 | 0x0400 | 0x1000 | 1000, 100},
      {100.0, true, 0x8000 | 0x0400 | 0x2000 | 1000, 10},
      {100.4, true, 0x8000 | 0x0400 | 0x4000 | 100, 1},
      {1.0001, false, 0x0400 | 0x1000 | 100, 100},
      {-10.5, false, 0x2000 | 105, 10},
      {1000.0, true, 0x8000 | 0x0400 | 0x4000 | 1000, 1},
      // Exact halves go to the even neighbour.
      {0.0625, true, 0x8000 | 0x0400 | 0x0800 | 62, 1000},
      {-0.0625, true, 0x8000 | 0x0800 | 62, 1000},
      {0.0005, false, 0x0400 | 0x0800 | 0, 1000},
      {2.125, false, 0x0400 | 0x1000 | 212, 100},
      {12.25, false, 0x0400 | 0x2000 | 122, 10},
      {12.75, false, 0x0400 | 0x2000 | 128, 10},
      {100.5, false, 0x0400 | 0x4000 | 100, 1},
      {101.5, false, 0x0400 | 0x4000 | 102, 1},
      // Magnitudes past the field are clamped, never spilling into the range
      // or polarity bits.
      {1023.4, true, 0x8000 | 0x0400 | 0x4000 | 1023, 1},
      {1023.5, true, 0x8000 | 0x0400 | 0x4000 | 1023, 1},
      {-2000.0, true, 0x8000 | 0x4000 | 1023, 1},
      {1e12, false, 0x0400 | 0x4000 | 1023, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << (c.on ? " on" : " off"));
    EXPECT_EQ(SetpointWord(c.current, c.on), c.word);
    // Word and scale must agree on the range, because the magnitude means nothing without the
    // scale it was multiplied by.
    EXPECT_EQ(CurrentRangeScale(c.current), c.scale);
  }
}

TEST_F(BoardOperationsTest, SetChannelCurrentWritesItsWordToTheSetpointRegister) {
  AnswerWrite();

  // Channel 9 is past the run of registers 8 to 15, so a register worked out as channel + 7 would
  // give 16 instead of 24.
  EXPECT_EQ(SetChannelCurrent(ChannelWiring[9].setpointRegister, -250.0, true), 1);

  EXPECT_EQ(SentFrames(), (std::vector<Frame>{Write(24, 0xC0FA)}));
}

TEST_F(BoardOperationsTest, WiringGivesEachChannelThreeInputsAndItsSetpointRegister) {
  // Entry 0 is a filler: channels count from 1 and index the table directly.
  const int16_t setpointRegisters[] = {0, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25};
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(ChannelWiring[channel].boardBase, 0);
    EXPECT_EQ(ChannelWiring[channel].inputA, 3 * channel - 3);
    EXPECT_EQ(ChannelWiring[channel].inputB, 3 * channel - 2);
    EXPECT_EQ(ChannelWiring[channel].inputC, 3 * channel - 1);
    EXPECT_EQ(ChannelWiring[channel].setpointRegister, setpointRegisters[channel]);
  }
}

// Inputs form groups of eight: the word is 0x08 shifted left by input / 8, plus input % 8. Input
// 13 gives 0x10 | 5 = 0x15, and 7 and 8 lie on either side of a group boundary.
TEST_F(BoardOperationsTest, ConverterSelectionWordHasAGroupBitAndTheInputInItsGroup) {
  const struct {
    int16_t input;
    uint16_t word;
  } cases[] = {{0, 0x08}, {7, 0x0F}, {8, 0x10}, {13, 0x15}, {16, 0x20}, {24, 0x40}, {29, 0x45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ConverterSelectionWord(c.input), c.word);
  }
}

TEST_F(BoardOperationsTest, ConverterReadSelectsStartsReadsAndDeselects) {
  AnswerConverter(ConverterResult(800));
  double value = 0;

  EXPECT_EQ(ReadConverter(0, 13, value), 1);

  EXPECT_EQ(value, 1000.0);
  EXPECT_EQ(SentFrames(), (std::vector<Frame>{Write(4, 0x15), Write(2, 0), Read(2), Write(4, 0)}));
}

// Bits above the low 13 are ignored and 0x1000 is the sign. 0xF000 therefore counts as 0x1000,
// which is -4096 steps × 1.25 mV = -5120 mV.
TEST_F(BoardOperationsTest, ConverterResultIsThirteenBitTwosComplementInQuarterSteps) {
  const struct {
    uint16_t result;
    double millivolts;
  } cases[] = {
      {0x1000, -5120.0}, {0x0FFF, 5118.75}, {0xE001, 1.25}, {0x0000, 0.0},
      {0x1FFF, -1.25},   {0xFFFF, -1.25},   {0x2000, 0.0},  {0xF000, -5120.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    AnswerConverter(c.result);
    // No row expects this value, so a reading that succeeds without storing its result is caught.
    double value = 12345.0;
    EXPECT_EQ(ReadConverter(0, 0, value), 1);
    EXPECT_EQ(value, c.millivolts);
  }
}

TEST_F(BoardOperationsTest, ConverterReadStopsAtTheFirstFailedFrame) {
  // Round n lets n - 1 of the four frames pass and breaks the next. In round 4 the result has
  // already been read when the deselecting write fails, and value must still stay as it was.
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    Restart();
    for (int frame = 1; frame < failing; ++frame) {
      // This also answers the read frame, which takes four words like a write.
      AnswerWrite();
    }
    BreakNextWord();
    double value = 12345.0;

    EXPECT_EQ(ReadConverter(0, 5, value), 0);

    EXPECT_EQ(value, 12345.0);
    EXPECT_EQ(SentFrames().size(), static_cast<std::size_t>(failing - 1));
    // A whole word takes 14 cycles and the broken one stops after its first: for the third frame
    // 14 × 4 × 2 + 1 = 113. A retry or a late deselect would raise the count.
    EXPECT_EQ(card->CyclesSent(), 14 * 4 * (failing - 1) + 1);
  }
}

TEST_F(BoardOperationsTest, ResetBoardWritesTwoZeroTwoToTheResetRegister) {
  for (int frame = 0; frame < 3; ++frame) {
    AnswerWrite();
  }

  EXPECT_EQ(ResetBoard(0), 1);

  EXPECT_EQ(SentFrames(), (std::vector<Frame>{Write(6, 2), Write(6, 0), Write(6, 2)}));
}

TEST_F(BoardOperationsTest, ResetAllChannelsZeroesTheChannelsInUseInOrder) {
  const std::vector<Frame> reset = {Write(6, 2), Write(6, 0), Write(6, 2)};
  const struct {
    int16_t count;
    std::vector<int16_t> registers;
  } cases[] = {
      {1, {8}},
      {3, {8, 9, 10}},
      {10, {8, 9, 10, 11, 12, 13, 14, 15, 24, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Restart();
    for (int frame = 0; frame < 3 + c.count; ++frame) {
      AnswerWrite();
    }

    EXPECT_EQ(ResetAllChannels(c.count), 1);

    std::vector<Frame> expected = reset;
    for (const int16_t registerNumber : c.registers) {
      // 0x0800 is the setpoint word of a zero current switched off, so the channels are switched
      // off as well as zeroed.
      expected.push_back(Write(registerNumber, 0x0800));
    }
    EXPECT_EQ(SentFrames(), expected);
  }
}

TEST_F(BoardOperationsTest, BoardOperationsStopAtTheFirstFailedFrame) {
  const struct {
    const char* name;
    // The reset alone takes three frames, so four good ones put the failure on the second
    // channel's setpoint.
    int goodFrames;
    int16_t (*operation)();
  } cases[] = {
      {"reset, second write", 1, [] { return ResetBoard(0); }},
      {"reset all, reset", 0, [] { return ResetAllChannels(3); }},
      {"reset all, second channel", 4, [] { return ResetAllChannels(3); }},
      {"setpoint", 0, [] { return SetChannelCurrent(8, 5.0, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    for (int frame = 0; frame < c.goodFrames; ++frame) {
      AnswerWrite();
    }
    BreakNextWord();

    EXPECT_EQ(c.operation(), 0);

    EXPECT_EQ(SentFrames().size(), static_cast<std::size_t>(c.goodFrames));
    // The operation leaves the failure state standing and does not resynchronise by itself.
    EXPECT_EQ(BusState, kBusSyncPoint1);
  }
}

TEST_F(BoardOperationsTest, OperationsOnALinkThatIsDownMakeNoTraffic) {
  for (const int16_t state : {kBusNoPort, kBusHardwareFailure}) {
    SCOPED_TRACE(state);
    // The scripted port stays open behind the changed state, so it is the state that must stop the
    // operations, before the first line change.
    BusState = state;
    double value = 12345.0;

    EXPECT_EQ(ResetBoard(0), 0);
    EXPECT_EQ(ReadConverter(0, 1, value), 0);
    EXPECT_EQ(SetChannelCurrent(8, 1.0, true), 0);
    EXPECT_EQ(ResetAllChannels(10), 0);

    EXPECT_EQ(value, 12345.0);
    EXPECT_TRUE(card->Operations().empty());
  }
}

}  // namespace
