/*
 * Checks how a channel measurement turns converter readings into its five results: it writes the
 * setpoint, reads inputs A, B and C five times each through filters, and computes the results from
 * the filtered values. The filters are globals, one per channel and input, that outlast a call, so
 * a result may include readings of an earlier measurement until Restart empties them. Answers have
 * to be queued in the order of the frames: the setpoint write, then the A, the B and the C
 * readings. A return of 1 means that results were stored, 0 that they were left alone.
 */
#include "board/measurement.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/board/scripted_board.h"

namespace {

using MeasurementTest = ScriptedBoardTest;

bool IsEmpty(const SampleFilter& filter) {
  for (const double sample : filter.samples) {
    if (sample != 0) {
      return false;
    }
  }
  // Readings of 0 mV also leave the samples at zero, so the count and the index must be checked
  // too.
  return filter.sampleCount == 0 && filter.nextIndex == 0;
}

bool AllFiltersEmpty() {
  // Slot 0 belongs to no channel, but is included so that a reading stored under a wrong index
  // shows.
  for (int channel = 0; channel <= kChannelCount; ++channel) {
    if (!IsEmpty(FiltersA[channel]) || !IsEmpty(FiltersB[channel]) || !IsEmpty(FiltersC[channel])) {
      return false;
    }
  }
  return true;
}

// Five equal readings of `steps` converter steps.
std::vector<uint16_t> Five(int steps) {
  return std::vector<uint16_t>(5, ConverterResult(steps));
}

// The frames of one measurement of a channel on inputs `first` to `first + 2`.
std::vector<Frame> MeasurementFrames(int16_t setpointRegister, uint16_t setpoint, int16_t first) {
  // One setpoint write and 3 inputs × 5 readings × 4 frames make 61 frames. An input gets its five
  // readings in a row before the next one is selected.
  std::vector<Frame> frames = {Write(setpointRegister, setpoint)};
  for (int16_t input = first; input < first + 3; ++input) {
    for (int reading = 0; reading < 5; ++reading) {
      const std::vector<Frame> conversion = {Write(4, ConverterSelectionWord(input)), Write(2, 0),
                                             Read(2), Write(4, 0)};
      frames.insert(frames.end(), conversion.begin(), conversion.end());
    }
  }
  return frames;
}

// With one or two samples the filter gives the plain mean; from three on it drops one lowest and
// one highest. The fifth reading leaves 2, 3 and 5, so 10 / 3. The sixth overwrites the 1 in slot
// 0, and 3, 5 and 7 give 5.
TEST_F(MeasurementTest, FilterAveragesTheLastFiveWithoutLowestAndHighest) {
  SampleFilter filter = {};
  const double readings[] = {1, 2, 3, 100, 5, 7};
  const double filtered[] = {1, 1.5, 2, 2.5, 10.0 / 3, 5};
  for (int index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    EXPECT_DOUBLE_EQ(FilterAddSample(filter, readings[index]), filtered[index]);
  }
  EXPECT_EQ(filter.sampleCount, 5);
  EXPECT_EQ(filter.nextIndex, 1);
  EXPECT_EQ(filter.samples[0], 7);
}

TEST_F(MeasurementTest, FilterOfEqualReadingsGivesThatValue) {
  SampleFilter filter = {};
  // Seven readings go twice past the end of the five slots, so partly filled, full and wrapped
  // filters are all covered.
  for (int index = 0; index < 7; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(FilterAddSample(filter, -42.5), -42.5);
  }
}

TEST_F(MeasurementTest, MeasurementProgramsTheCurrentAndReadsEachInputFiveTimes) {
  AnswerWrite();
  // A: 100, 0, 200, 110, 90 mV; B: -500 mV; C: 3700 mV.
  AnswerConverterReadings({ConverterResult(80), ConverterResult(0), ConverterResult(160),
                           ConverterResult(88), ConverterResult(72)});
  AnswerConverterReadings(Five(-400));
  AnswerConverterReadings(Five(2960));
  double results[kMeasurementResults] = {};

  EXPECT_EQ(MeasureChannel(2, 5.0, true, results), 1);

  EXPECT_EQ(SentFrames(), MeasurementFrames(9, 0x95F4, 3));
  EXPECT_DOUBLE_EQ(results[kResultCurrent], 5.0);  // -B / 100
  EXPECT_DOUBLE_EQ(results[kResultUc], -601.5);    // (B - A) - 0.3 × 5
  EXPECT_DOUBLE_EQ(results[kResultInputA], 100.0);
  EXPECT_DOUBLE_EQ(results[kResultUw], 3700.0);
  EXPECT_DOUBLE_EQ(results[kResultInputB], -500.0);
}

TEST_F(MeasurementTest, LowRangeCurrentsAreCorrectedByOnePercent) {
  const struct {
    double current;
    bool on;
    uint16_t setpoint;
    double measuredCurrent;  // for B = -800 mV
  } cases[] = {
      {1.0, true, 0x8000 | 0x0400 | 0x0800 | 990, 800 * 1.01 / 1000},
      {-1.0, true, 0x8000 | 0x0800 | 990, 800 * 1.01 / 1000},
      {0.0, false, 0x0800, 800 * 1.01 / 1000},
      {1.5, true, 0x8000 | 0x0400 | 0x1000 | 150, 800 / 100.0},
      {-250.0, true, 0x8000 | 0x4000 | 250, 800 / 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    Restart();
    AnswerWrite();
    AnswerConverterReadings(Five(0));
    // -640 steps × 1.25 mV = -800 mV on B; A and C stay at zero because the current does not
    // depend on them.
    AnswerConverterReadings(Five(-640));
    AnswerConverterReadings(Five(0));
    double results[kMeasurementResults] = {};

    EXPECT_EQ(MeasureChannel(1, c.current, c.on, results), 1);

    EXPECT_EQ(SentFrames(), MeasurementFrames(8, c.setpoint, 0));
    EXPECT_DOUBLE_EQ(results[kResultCurrent], c.measuredCurrent);
  }
}

TEST_F(MeasurementTest, FirstMeasurementAveragesOnlyItsOwnReadings) {
  AnswerWrite();
  AnswerConverterReadings(Five(8));
  AnswerConverterReadings(Five(8));
  AnswerConverterReadings({ConverterResult(8), ConverterResult(24), ConverterResult(16)});
  BreakNextWord();  // the fourth and fifth C readings fail
  double results[kMeasurementResults] = {};

  EXPECT_EQ(MeasureChannel(4, 20.0, true, results), 1);

  EXPECT_DOUBLE_EQ(results[kResultUw], 20.0);  // the median of 10, 30, 20 mV
  // The two failed readings add nothing, not even a zero, which would have pulled the result down.
  EXPECT_EQ(FiltersC[4].sampleCount, 3);
}

TEST_F(MeasurementTest, LaterMeasurementsAverageTheLastFiveReadingsWhateverTheirAge) {
  AnswerWrite();
  AnswerConverterReadings(Five(8));
  AnswerConverterReadings(Five(8));
  AnswerConverterReadings(Five(800));  // C: 1000 mV
  double results[kMeasurementResults] = {};
  // The second half needs the five C readings this call leaves in the filter, so the test stops if
  // it fails.
  ASSERT_EQ(MeasureChannel(7, 20.0, true, results), 1);

  AnswerWrite();
  AnswerConverterReadings(Five(8));
  AnswerConverterReadings(Five(8));
  // These three replace the oldest three of the five 1000 mV readings; two old ones remain in the
  // average.
  AnswerConverterReadings({ConverterResult(1600), ConverterResult(1600), ConverterResult(1600)});
  BreakNextWord();

  EXPECT_EQ(MeasureChannel(7, 20.0, true, results), 1);

  // 2000, 2000, 2000, 1000, 1000 mV: the middle three.
  EXPECT_DOUBLE_EQ(results[kResultUw], 5000.0 / 3);
}

TEST_F(MeasurementTest, MeasurementOnALinkThatIsDownTouchesNothing) {
  // The third state is one left by a word that broke off: a measurement refuses it too, rather
  // than resynchronising first.
  for (const int16_t state : {kBusNoPort, kBusHardwareFailure, kBusSyncPoint3}) {
    SCOPED_TRACE(state);
    BusState = state;
    double results[kMeasurementResults] = {1, 2, 3, 4, 5};

    EXPECT_EQ(MeasureChannel(3, 5.0, true, results), 0);

    EXPECT_TRUE(card->Operations().empty());
    EXPECT_TRUE(AllFiltersEmpty());
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[4], 5);
  }
}

// A bus failure fails every later frame at once, so the measurement fails
// unless it comes at the fourth or fifth C reading; the filters keep what was
// added before it and the results stay as they were.
TEST_F(MeasurementTest, FailedMeasurementKeepsEarlierReadingsAndLeavesResultsAlone) {
  const struct {
    const char* name;
    // -1 breaks the setpoint write itself. Readings count through A, B and C in turn, so 12 means
    // five of A, five of B and two of C.
    int goodReadings;  // converter readings before the failure
    int16_t a, b, c;   // readings then held by the filters
  } cases[] = {
      {"setpoint write", -1, 0, 0, 0},
      {"first A reading", 0, 0, 0, 0},
      {"third A reading", 2, 2, 0, 0},
      {"first B reading", 5, 5, 0, 0},
      {"third C reading", 12, 5, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without fresh filters the counts of one row would carry over into the next.
    Restart();
    if (c.goodReadings >= 0) {
      AnswerWrite();
      for (int reading = 0; reading < c.goodReadings; ++reading) {
        AnswerConverter(ConverterResult(8));
      }
    }
    BreakNextWord();
    double results[kMeasurementResults] = {1, 2, 3, 4, 5};

    EXPECT_EQ(MeasureChannel(3, 5.0, true, results), 0);

    EXPECT_EQ(FiltersA[3].sampleCount, c.a);
    EXPECT_EQ(FiltersB[3].sampleCount, c.b);
    EXPECT_EQ(FiltersC[3].sampleCount, c.c);
    // The starting values are index + 1, so a single overwritten result shows.
    for (int index = 0; index < kMeasurementResults; ++index) {
      EXPECT_EQ(results[index], index + 1);
    }
  }
}

}  // namespace
