/*
 * Single 12-bit word transfers, resynchronisation and the link's state changes are checked here
 * down to each line operation. A test queues the card's answers, calls the link, then compares the
 * recorded operations, the shared BusState and the BusCounters. Tests of words start from a
 * synchronised link; tests of resync only open the port, so that the resync's own cycles stay in
 * the record. Table tests restart the link for each row, since a broken word or failed resync
 * leaves its state behind.
 */
#include "buslink/word_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/buslink/scripted_bus.h"

namespace {

using WordTransferTest = ScriptedBusTest;

TEST_F(WordTransferTest, OneWordDrivesTheLinesCycleByCycle) {
  OpenSynchronised();
  card->AnswerWord(0x5A);

  EXPECT_EQ(BusTransferWord(0x0ABC), 0x5A);

  // All 14 cycles of five operations are compared, 70 in order. DTR is on for a 0, so for 0xABC it
  // stays on through the two synchronisation cycles and bits 0 and 1, then goes off for bits 2 to
  // 5.
  EXPECT_EQ(card->Operations(), WordOperations(0x0ABC));
  EXPECT_EQ(card->ScriptedReadsLeft(), 0U);
  EXPECT_EQ(BusState, kBusOk);
  EXPECT_EQ(BusCounters.BusCycles, 1);
  EXPECT_EQ(BusCounters.CyclesOk, 1);
}

TEST_F(WordTransferTest, BitsAboveElevenAreNeverSent) {
  OpenSynchronised();
  card->AnswerWord(0);
  // The second word needs an answer of its own: unanswered it would break early, and its shorter
  // record could not equal the first.
  card->AnswerWord(0);

  BusTransferWord(0x0ABC);
  const std::vector<LineOperation> lowWord = card->Operations();
  card->ClearOperations();
  BusTransferWord(0xFABC);

  EXPECT_EQ(card->Operations(), lowWord);
}

TEST_F(WordTransferTest, ReceivedByteIsEightCtsBitsMostSignificantFirst) {
  OpenSynchronised();
  // 0x80 and 0x01 are each other's mirror image and so settle the bit order; 0xA5 and 0x5A read
  // the same from either end. The words follow one another on a single synchronisation.
  for (const uint8_t byte : {0x00, 0xFF, 0x80, 0x01, 0xA5, 0x5A}) {
    SCOPED_TRACE(static_cast<int>(byte));
    card->AnswerWord(byte);
    EXPECT_EQ(BusTransferWord(0x123), byte);
  }
}

TEST_F(WordTransferTest, CtsHeldThroughoutGivesAllOnesOrZeros) {
  OpenSynchronised();
  // The code each of the 14 cycles must show in an unbroken word: 0, then 2, then 3 eleven times,
  // then 1.
  const uint16_t codes[] = {0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1};
  for (const bool cts : {true, false}) {
    SCOPED_TRACE(cts);
    for (const uint16_t code : codes) {
      card->AnswerCycle(code, cts, cts);
    }
    // A received 0 is a valid byte; failure is -1, so callers must not test the result for zero.
    EXPECT_EQ(BusTransferWord(0xFFF), cts ? 255 : 0);
  }
}

// Every cycle must show exactly the code of its point; anything else stops the
// word at that cycle.
TEST_F(WordTransferTest, WordBreaksAtEachSynchronisationPoint) {
  struct Case {
    int cycle;
    uint16_t code;
    int16_t state;
  };
  // Cycles 1, 2, 3 and 14 get each of their three wrong codes. Cycles 3 to 13 share point 3, so 9,
  // 10 and 13 only sample that stretch.
  const Case cases[] = {
      {1, 1, kBusSyncPoint1},  {1, 2, kBusSyncPoint1},  {1, 3, kBusSyncPoint1},
      {2, 0, kBusSyncPoint2},  {2, 1, kBusSyncPoint2},  {2, 3, kBusSyncPoint2},
      {3, 0, kBusSyncPoint3},  {3, 1, kBusSyncPoint3},  {3, 2, kBusSyncPoint3},
      {9, 2, kBusSyncPoint3},  {10, 1, kBusSyncPoint3}, {13, 0, kBusSyncPoint3},
      {14, 0, kBusSyncPoint4}, {14, 2, kBusSyncPoint4}, {14, 3, kBusSyncPoint4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cycle " << c.cycle << " code " << c.code);
    Restart();
    OpenSynchronised();
    card->AnswerWordBrokenAt(c.cycle, c.code);

    EXPECT_EQ(BusTransferWord(0xFFF), -1);

    EXPECT_EQ(BusState, c.state);
    EXPECT_EQ(card->CyclesSent(), c.cycle);
    // The broken cycle still runs its five operations to the end: a break in cycle 9 leaves 45.
    EXPECT_EQ(card->Operations().size(), 5U * c.cycle);
    EXPECT_EQ(card->ScriptedReadsLeft(), 0U);
    EXPECT_EQ(BusCounters.BusCycles, 1);
    EXPECT_EQ(BusCounters.CyclesOk, 0);
    EXPECT_EQ(BusCounters.Resyncs, 1);
    EXPECT_EQ(BusCounters.ResyncOk, 1);
  }
}

TEST_F(WordTransferTest, ResyncSendsOnesUntilTheCardShowsAWordEnd) {
  ASSERT_TRUE(OpenBusPort(1));
  card->AnswerResync(3);

  EXPECT_TRUE(BusResync());

  std::vector<LineOperation> expected;
  // Three cycles without a word end and the one that shows it make four, each sending 1.
  for (int cycle = 0; cycle < 4; ++cycle) {
    AppendCycle(expected, 1);
  }
  EXPECT_EQ(card->Operations(), expected);
  EXPECT_EQ(BusState, kBusOk);
  EXPECT_EQ(BusCounters.Resyncs, 1);
  EXPECT_EQ(BusCounters.ResyncOk, 1);
}

TEST_F(WordTransferTest, ResyncGivesUpAfterFourteenCycles) {
  ASSERT_TRUE(OpenBusPort(1));
  // The word end would come in cycle 15, one past the limit; with 13 before it the resync still
  // succeeds.
  card->AnswerResync(14);

  EXPECT_FALSE(BusResync());

  EXPECT_EQ(card->CyclesSent(), 14);
  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_EQ(BusCounters.Resyncs, 1);
  EXPECT_EQ(BusCounters.ResyncOk, 0);
}

TEST_F(WordTransferTest, ResyncWithoutPortOnlyCounts) {
  EXPECT_FALSE(BusResync());

  EXPECT_EQ(BusState, kBusNoPort);
  EXPECT_EQ(BusCounters.Resyncs, 1);
  EXPECT_EQ(card->OpenCount(), 0);
}

TEST_F(WordTransferTest, LinkReadyInEveryState) {
  struct Case {
    const char* name;
    int16_t state;
    int cardCyclesBeforeWordEnd;  // -1: the card never answers
    bool ready;
    int cycles;
    int resyncs;
    int16_t stateAfter;
  };
  // An unsynchronised link gets up to five resyncs of 14 cycles, 70 in all, while a link at one of
  // the points gets a single one. With 28 cycles before the word end, two resyncs fail and the
  // third succeeds in its first cycle, which makes 29.
  const Case cases[] = {
      {"synchronised", kBusOk, -1, true, 0, 0, kBusOk},
      {"no port", kBusNoPort, -1, false, 0, 0, kBusNoPort},
      {"not synchronised, no card", kBusHardwareFailure, -1, false, 70, 5, kBusHardwareFailure},
      {"not synchronised, card at once", kBusHardwareFailure, 0, true, 1, 1, kBusOk},
      {"not synchronised, card on third resync", kBusHardwareFailure, 28, true, 29, 3, kBusOk},
      {"not synchronised, card on fifth resync", kBusHardwareFailure, 56, true, 57, 5, kBusOk},
      {"point 1, card", kBusSyncPoint1, 5, true, 6, 1, kBusOk},
      {"point 2, no card", kBusSyncPoint2, -1, false, 14, 1, kBusHardwareFailure},
      {"point 3, card", kBusSyncPoint3, 13, true, 14, 1, kBusOk},
      {"point 4, no card", kBusSyncPoint4, -1, false, 14, 1, kBusHardwareFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (c.state != kBusNoPort) {
      ASSERT_TRUE(OpenBusPort(1));
    }
    BusState = c.state;
    if (c.cardCyclesBeforeWordEnd >= 0) {
      card->AnswerResync(c.cardCyclesBeforeWordEnd);
    }

    EXPECT_EQ(BusLinkReady(), c.ready);

    EXPECT_EQ(card->CyclesSent(), c.cycles);
    EXPECT_EQ(BusCounters.Resyncs, c.resyncs);
    // A link that was already synchronised is ready without a resync, hence the check on cycles.
    EXPECT_EQ(BusCounters.ResyncOk, c.ready && c.cycles > 0 ? 1 : 0);
    EXPECT_EQ(BusCounters.BusCycles, 0);
    EXPECT_EQ(BusState, c.stateAfter);
  }
}

TEST_F(WordTransferTest, CountersWrapAtTheThirtyTwoBitLimit) {
  OpenSynchronised();
  BusCounters.BusCycles = std::numeric_limits<int32_t>::max();
  BusCounters.CyclesOk = std::numeric_limits<int32_t>::max();
  card->AnswerWord(0);

  BusTransferWord(0);

  // A plain ++ past the int32_t maximum is undefined in C++, so the counting has to wrap
  // explicitly to pass here.
  EXPECT_EQ(BusCounters.BusCycles, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(BusCounters.CyclesOk, std::numeric_limits<int32_t>::min());
}

TEST_F(WordTransferTest, StartUpLeavesNoPortAndZeroedCounters) {
  BusState = kBusSyncPoint3;
  std::strcpy(CurrentPortName, "COM9");
  // Five different nonzero values, so a counter that InitBusLink missed would show.
  BusCounters = {1, 2, 3, 4, 5};

  InitBusLink();

  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BusState, kBusNoPort);
  EXPECT_STREQ(CurrentPortName, "");
  EXPECT_EQ(BusCounters.BusCycles, 0);
  EXPECT_EQ(BusCounters.Resyncs, 0);
  EXPECT_EQ(BusCounters.CyclesOk, 0);
  EXPECT_EQ(BusCounters.ResyncOk, 0);
  EXPECT_EQ(BusCounters.Corrected, 0);
}

TEST_F(WordTransferTest, EachStateHasItsFixedMessage) {
  // Indexed by the state's number: a new state needs its text here in the same position, or the
  // loop up to kBusStateCount runs past the array.
  const char* expected[] = {
      "OK",
      "invalid port selected",
      "hardware failure",
      "sychropoint 1 ___",
      "sychropoint 2 _|~",
      "sychropoint 3 ~~~",
      "sychropoint 4 ~|_",
  };
  for (int16_t state = 0; state < kBusStateCount; ++state) {
    EXPECT_STREQ(BusStateMessage(state), expected[state]);
  }
}

}  // namespace
