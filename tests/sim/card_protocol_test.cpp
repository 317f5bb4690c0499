// The simulated card's side of the bus, driven line by line by a hand-written
// host: the synchronisation pattern, the answer byte, the word decoder,
// staying in step, and the line faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/station_simulator.h"
#include "tests/sim/sim_card_fixture.h"
#include "tests/support/temporary_folder.h"

using namespace card_test;

namespace {

constexpr int kPlainRegister = 20;

// A host that does not know where the card is: it sends the word's cycles
// until one shows the wrong code; the number of cycles sent.
int SendWordUntilBroken(HANDLE port, std::uint16_t word) {
  // Cycles count from 1 while kWordCodes is indexed from 0, hence the shift by one.
  for (int cycle = 1; cycle <= kWordCycles; ++cycle) {
    if (BitCycle(port, WordBit(word, cycle)).code != kWordCodes[cycle - 1]) {
      // Returning here leaves the card in the middle of a word, so a caller has to resync before
      // it sends another whole word.
      return cycle;
    }
  }
  // 0 cannot be mistaken for a break, because the earliest break is reported as cycle 1.
  return 0;
}

}  // namespace

TEST_F(SimCardTest, EveryWordShowsTheFourSynchronisationPoints) {
  // All zeros, all ones, alternating bits, a read word and an arbitrary value: the codes must be
  // the same whatever data the word carries.
  for (const std::uint16_t word : {0x000, 0xABC, 0xFFF, 0x555, 0x600}) {
    SCOPED_TRACE(word);
    const WordResult result = SendWord(port_, word);
    for (int cycle = 1; cycle <= kWordCycles; ++cycle) {
      EXPECT_EQ(result.cycles[cycle - 1].code, kWordCodes[cycle - 1]) << "cycle " << cycle;
    }
  }
}

TEST_F(SimCardTest, AnswerGoesOutMostSignificantBitFirstOnCyclesTwoToNine) {
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0xA5C3));
  SendWord(port_, AddressWord(kPlainRegister, 1));
  SendWord(port_, 0x600);
  // The variables are named after the byte that comes back, not the word sent: 0x600 asked for the
  // low byte, and it arrives while 0x500 is being clocked out.
  const WordResult low = SendWord(port_, 0x500);
  // Likewise the high byte asked for by 0x500 needs one more word to carry it, here the closing
  // address word.
  const WordResult high = SendWord(port_, AddressWord(kPlainRegister, 3));

  for (int cycle = 1; cycle <= kWordCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    const bool carriesAnswer = cycle >= 2 && cycle <= 9;
    // Cycle 2 shifts by 7 and so expects the top bit, cycle 9 shifts by 0 and expects the lowest.
    // For 0xC3 (1100 0011) cycles 2 and 3 give 1, cycles 4 to 7 give 0, cycles 8 and 9 give 1.
    // Outside these cycles the line must read 0.
    const int expectedLow = carriesAnswer ? (0xC3 >> (9 - cycle)) & 1 : 0;
    const int expectedHigh = carriesAnswer ? (0xA5 >> (9 - cycle)) & 1 : 0;
    EXPECT_EQ(low.cycles[cycle - 1].receivedBit, expectedLow);
    EXPECT_EQ(high.cycles[cycle - 1].receivedBit, expectedHigh);
  }
  // The byte the line driver assembled must agree with the single bits checked above.
  EXPECT_EQ(low.answer, 0xC3);
  EXPECT_EQ(high.answer, 0xA5);
}

TEST_F(SimCardTest, WrittenRegisterReadsBack) {
  const struct {
    int registerNumber;
    std::uint16_t value;
  } cases[] = {{0, 0x0000}, {1, 0xFFFF}, {kPlainRegister, 0x1234}, {31, 0x8001}, {63, 0x7F80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.registerNumber);
    ASSERT_TRUE(WriteFrame(port_, c.registerNumber, c.value));
    // Looking into the simulator as well as reading over the bus tells a write that went wrong
    // from a read that did; two matching errors in the frames would otherwise cancel out.
    EXPECT_EQ(SimRegisterValue(c.registerNumber), c.value);
    EXPECT_EQ(ReadFrame(port_, c.registerNumber), c.value);
  }
}

// The rows are one continuous conversation and their order matters, since each expected answer
// belongs to the row above it. Repeating 0x600 and 0x500 shows the lag: the first 0x500 still
// brings 0x34, and 0x12 comes only with the next word. The last three rows show that an unknown
// word gives a zero answer, yet 0x600 can still fetch the low byte afterwards without the register
// being addressed again.
TEST_F(SimCardTest, EachWordsAnswerIsChosenByTheWordBeforeIt) {
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
  const struct {
    std::uint16_t word;
    int answer;
  } sequence[] = {
      {AddressWord(kPlainRegister, 1), 0x00},
      {0x600, 0x00},
      {0x600, 0x34},  // follows 0x600
      {0x500, 0x34},  // follows 0x600
      {0x500, 0x12},  // follows 0x500
      {AddressWord(kPlainRegister, 3), 0x12},
      {0x000, 0x00},
      {0x600, 0x00},  // follows an unknown word
      {AddressWord(kPlainRegister, 3), 0x34},
  };
  for (const auto& step : sequence) {
    SCOPED_TRACE(step.word);
    const WordResult result = SendWord(port_, step.word);
    EXPECT_TRUE(result.WentThrough());
    EXPECT_EQ(result.answer, step.answer);
  }
}

TEST_F(SimCardTest, UnknownWordsChangeNothing) {
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
  // Several of these differ from a known word only in the last bit, such as 0x501 and 0x601, so a
  // decoder that compares too few bits is caught.
  const std::uint16_t unknownWords[] = {0x000, 0x0FF, 0x300, 0x3FF, 0x400, 0x4FF, 0x501,
                                        0x5FF, 0x601, 0x7FF, 0x9AB, 0xA00, 0xFFF, 0x850};
  // Loads the low data byte with 0xCD and the next line the high one with 0xAB, without writing a
  // register. The snapshot below is taken after both, so a later difference can only come from the
  // unknown words.
  SendWord(port_, 0x2CD);
  SendWord(port_, 0x1AB);
  std::vector<std::uint16_t> before;
  for (int r = 0; r < 64; ++r) {
    before.push_back(SimRegisterValue(r));
  }
  for (const std::uint16_t word : unknownWords) {
    SCOPED_TRACE(word);
    const WordResult result = SendWord(port_, word);
    EXPECT_TRUE(result.WentThrough());
  }
  for (int r = 0; r < 64; ++r) {
    EXPECT_EQ(SimRegisterValue(r), before[r]) << "register " << r;
  }
  // The data bytes sent before the unknown words are still the ones written.
  SendWord(port_, AddressWord(kPlainRegister, 2));
  // 0xAB came from 0x1AB and 0xCD from 0x2CD. An unknown word that touched either data byte would
  // show here, though no register had changed until now.
  EXPECT_EQ(SimRegisterValue(kPlainRegister), 0xABCD);
}

TEST_F(SimCardTest, IdleBitsAtAWordStartShowTheEndOfWordCode) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BitCycle(port_, 1).code, kEndOfWordCode);
  }
  // The word goes through without a resync, which proves that the three 1 bits were not counted as
  // its first cycles.
  EXPECT_TRUE(SendWord(port_, 0x000).WentThrough());
  EXPECT_EQ(BitCycle(port_, 1).code, kEndOfWordCode);
}

TEST_F(SimCardTest, ResyncFindsTheWordStartWhereverAWordBroke) {
  const std::uint16_t words[] = {0x2AB, 0x1CD, 0x600, 0x500, AddressWord(kPlainRegister, 1),
                                 AddressWord(kPlainRegister, 2), AddressWord(7, 3)};
  for (const std::uint16_t word : words) {
    // A cut of 0 is a resync with no word begun; the largest cut leaves a single cycle missing.
    for (int cut = 0; cut < kWordCycles; ++cut) {
      SCOPED_TRACE(testing::Message() << "word " << word << " cut after " << cut);
      ASSERT_TRUE(WriteFrame(port_, 7, 0x0770));
      // Register 20 has to be written last: its frame leaves 0x12 and 0x34 in the card's data
      // bytes, and the check after the resync relies on them.
      ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
      SendWordStart(port_, word, cut);
      // After no cycle or one, the first 1 bit already shows the end of a word. From two on, the
      // rest of the word has to be clocked out: a cut of 2 takes kWordCycles - 2 bits, a cut of
      // kWordCycles - 1 takes one.
      EXPECT_EQ(Resync(port_), cut <= 1 ? 1 : kWordCycles - cut);
      // The word the resync's 1 bits completed left the registers and the
      // data bytes alone.
      EXPECT_TRUE(SendWord(port_, AddressWord(kPlainRegister, 2)).WentThrough());
      // The bare write word before this stored the data bytes again. Had the broken 0x2AB been
      // carried out, the register would now read 0x12AB.
      EXPECT_EQ(ReadFrame(port_, kPlainRegister), 0x1234);
      EXPECT_EQ(ReadFrame(port_, 7), 0x0770);
    }
  }
}

TEST_F(SimCardTest, CardThatLostCountIsBroughtBackByResync) {
  for (int offset = 1; offset < kWordCycles; ++offset) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x4321));
    // Clock cycles the host lost track of: the card counts them as a word.
    SendWordStart(port_, 0x000, offset);
    // Every offset short of a whole word must be noticed within one word; this also proves that
    // the card really was out of step before the resync.
    EXPECT_NE(SendWordUntilBroken(port_, AddressWord(kPlainRegister, 1)), 0);
    EXPECT_NE(Resync(port_), 0);
    EXPECT_EQ(ReadFrame(port_, kPlainRegister), 0x4321);
  }
}

TEST_F(SimCardTest, AbsentCardLeavesEveryLineOff) {
  Restart(SimOptions{.cardPresent = false});
  const WordResult result = SendWord(port_, 0x000);
  for (const LineCycle& cycle : result.cycles) {
    EXPECT_EQ(cycle.code, 3);
    EXPECT_EQ(cycle.receivedBit, 0);
  }
  // Resync reports 0 when the end-of-word code never appears; otherwise it gives the number of
  // bits it took.
  EXPECT_EQ(Resync(port_), 0);
}

TEST_F(SimCardTest, UnpluggedCardGoesDeadAndComesBackFreshlyPowered) {
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
  ASSERT_TRUE(WriteFrame(port_, 8, 0xC5F4));  // channel 1: 500 mA charge
  // The card is pulled six cycles into a word, so the replugged card must also have forgotten the
  // unfinished word.
  SendWordStart(port_, 0x2AB, 6);
  SimUnplug();
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  // Dead lines already show the wrong code at the first synchronisation point.
  EXPECT_EQ(SendWordUntilBroken(port_, 0x000), 1);
  EXPECT_EQ(Resync(port_), 0);

  SimReplug();
  EXPECT_NE(Resync(port_), 0);
  EXPECT_EQ(ReadFrame(port_, kPlainRegister), 0);
  EXPECT_EQ(ReadFrame(port_, 8), 0);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
}

TEST_F(SimCardTest, SecondOpenFailsAndTheCardOutlivesThePort) {
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x55AA));
  ASSERT_TRUE(WriteFrame(port_, 8, 0xC5F4));
  EXPECT_EQ(OpenComPort(kPort), INVALID_HANDLE_VALUE);

  CloseHandle(port_);
  // An hour at 500 mA puts in 500 mAh, which lifts the cell from 0.5 to 0.75. The port is closed
  // meanwhile, so the charge must follow the clock and not the bus traffic.
  StepTestClock(60 * 60 * 1000);
  port_ = OpenComPort(kPort);
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  EXPECT_NE(Resync(port_), 0);
  EXPECT_EQ(ReadFrame(port_, kPlainRegister), 0x55AA);
  EXPECT_NEAR(SimBatteryState(1).stateOfCharge, 0.75, 1e-9);
}

TEST_F(SimCardTest, PortsFileKindPutsTheSameCardBehindAnotherPort) {
  RegisterSimulatorPortKind();
  const std::string folder = MakeTemporaryFolder("telvorant-sim");
  const std::string path = folder + "/ports";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is loaded.
  std::ofstream(path) << "COM9=simulator\n";
  ASSERT_TRUE(LoadPortsFile(path));
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x0909));

  // The refusal comes from the card being held through COM5, not from a bad mapping: the same open
  // succeeds once that port is closed.
  EXPECT_EQ(OpenComPort(9), INVALID_HANDLE_VALUE);
  CloseHandle(port_);
  port_ = OpenComPort(9);
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  EXPECT_NE(Resync(port_), 0);
  EXPECT_EQ(ReadFrame(port_, kPlainRegister), 0x0909);
  std::filesystem::remove_all(folder);
}

// --- Line faults ---

namespace {

// The codes of `words` word transfers as a host that resyncs after each
// broken word sees them.
std::vector<int> CodesOfWords(HANDLE port, int words) {
  std::vector<int> codes;
  for (int i = 0; i < words; ++i) {
    const int brokenAt = SendWordUntilBroken(port, 0x000);
    codes.push_back(brokenAt);
    if (brokenAt != 0) {
      // The offset keeps resync lengths apart from break positions in one list. A word broken at
      // cycle 5 and found again after 9 bits adds 5 and 109; a resync that failed adds 100.
      codes.push_back(100 + Resync(port));
    }
  }
  return codes;
}

int BrokenWords(const std::vector<int>& codes) {
  int broken = 0;
  for (const int code : codes) {
    // Skips whole words (0) and resync entries (100 and up): {0, 5, 109, 0} holds one broken word.
    broken += (code > 0 && code < 100) ? 1 : 0;
  }
  return broken;
}

std::vector<int> ReadsOfRegister(HANDLE port, int registerNumber, int reads) {
  std::vector<int> values;
  for (int i = 0; i < reads; ++i) {
    values.push_back(ReadFrame(port, registerNumber));
  }
  return values;
}

}  // namespace

TEST_F(SimCardTest, DsrErrorsBreakWordsReproduciblyFromTheSeed) {
  const SimOptions options{.faults = {.dsrErrorRate = 0.01, .seed = 11}};
  Restart(options);
  const std::vector<int> first = CodesOfWords(port_, 200);
  Restart(options);
  const std::vector<int> again = CodesOfWords(port_, 200);
  Restart(SimOptions{.faults = {.dsrErrorRate = 0.01, .seed = 12}});
  const std::vector<int> otherSeed = CodesOfWords(port_, 200);

  // The lists hold break positions and resync lengths, so equality means the same errors at the
  // same readings, not just as many of them.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherSeed);
  // 28 readings a word at 1%: about a quarter of the words break.
  EXPECT_GT(BrokenWords(first), 20);
  // 1 - 0.99^28 is about 0.25, or some 49 of 200 words, well inside both limits.
  EXPECT_LT(BrokenWords(first), 100);
}

TEST_F(SimCardTest, CtsErrorsCorruptAnswersButNeverTheSynchronisation) {
  const SimOptions options{.faults = {.ctsErrorRate = 0.02, .seed = 3}};
  Restart(options);
  // A restarted card has lost its registers, so the value is written anew in both runs, with the
  // faults already active.
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
  const std::vector<int> first = ReadsOfRegister(port_, kPlainRegister, 100);
  Restart(options);
  ASSERT_TRUE(WriteFrame(port_, kPlainRegister, 0x1234));
  const std::vector<int> again = ReadsOfRegister(port_, kPlainRegister, 100);

  EXPECT_EQ(first, again);
  int corrupted = 0;
  for (const int value : first) {
    // -1 lies outside the 16-bit values and marks a frame that did not go through, which errors on
    // the answer line must not cause.
    ASSERT_NE(value, -1);
    corrupted += value != 0x1234 ? 1 : 0;
  }
  // If one answer bit in fifty is wrong, a 16-bit read fails with 1 - 0.98^16, about 28 times in
  // 100.
  EXPECT_GT(corrupted, 0);
  EXPECT_LT(corrupted, 100);
}

TEST_F(SimCardTest, ConverterNoiseIsReproducibleFromTheSeed) {
  const SimOptions options{.faults = {.noiseMillivolts = 4.0, .seed = 5}};
  // port_ is looked up through this at each call, so the lambda uses the handle that the latest
  // Restart opened.
  const auto readings = [this] {
    std::vector<int> raws;
    for (int i = 0; i < 40; ++i) {
      raws.push_back(ConvertRaw(port_, 2));
    }
    return raws;
  };
  Restart(options);
  const std::vector<int> first = readings();
  Restart(options);
  const std::vector<int> again = readings();
  Restart(SimOptions{.faults = {.noiseMillivolts = 4.0, .seed = 6}});
  const std::vector<int> otherSeed = readings();

  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherSeed);
  double sum = 0.0;
  int distinct = 0;
  for (const int raw : first) {
    sum += ResultMillivolts(raw);
    distinct += raw != first.front() ? 1 : 0;
  }
  EXPECT_GT(distinct, 0);
  // Averaging 40 readings shrinks a spread of 4 mV by the square root of 40 to about 0.63 mV, so 2
  // mV leaves room for roughly three times that.
  EXPECT_NEAR(sum / first.size(), SimInputMillivolts(2), 2.0);
}
