// The capacity arithmetic on small files whose figures are worked out by hand
// in the comments beside them.
#include "datafile/cycle_arithmetic.h"

#include "tests/datafile/data_file_fixture.h"

namespace {

DataFileContents Parsed(const std::string& text) {
  DataFileContents contents;
  ParseDataBytes(contents, text);
  return contents;
}

// Sample period 60 s, so a gap is anything longer than 180 s.
const std::string kTwoCycles =
    DataHeader(2, 2026, 3, 1) + "n= 1\r\n" +
    // Step 1: +500 mA for 120 s: 16.6667 mAh. Uw integral 225000 + 231000
    // mV s, x 500 mA = 63.3333 mWh. Ends at a row shared with step 2.
    "charge 500.00\r\n" + DataRowLine(0, 3650, 3700) + DataRowLine(60, 3750, 3800) +
    DataRowLine(120, 3850, 3900) +
    // Step 2: Idle, nothing.
    "idle\r\n" + DataRowLine(120, 3860, 3880) + DataRowLine(180, 3840, 3850) +
    // Step 3: -250 mA, rows to 300 s, ended by NextStep: held at 3600 mV up
    // to step 4's first row at 330 s, 150 s in all: 10.4167 mAh discharge;
    // Uw integral 225000 + 219000 + 108000 mV s, x 250 = 38.3333 mWh.
    "discharge-250.00\r\n" + DataRowLine(180, 3790, 3800) + DataRowLine(240, 3690, 3700) +
    DataRowLine(300, 3590, 3600) +
    // Step 4: labelled discharge, +100 mA, so charge: 330-390 and 1000-1060
    // (610 s between 390 and 1000 are a gap): 3.3333 mAh; Uw integral
    // 217500 + 223500 mV s, x 100 = 12.25 mWh.
    "discharge 100.00\r\n" + DataRowLine(330, 3590, 3600) + DataRowLine(390, 3640, 3650) +
    DataRowLine(1000, 3690, 3700) + DataRowLine(1060, 3740, 3750) + "n= 2\r\n" +
    // Step 5: still running, +500 mA for 60 s: 8.3333 mAh; 226500 mV s.
    "charge 500.00\r\n" + DataRowLine(1060, 3740, 3750) + DataRowLine(1120, 3790, 3800);

TEST(CycleArithmetic, HandWorkedTwoCycles) {
  const DataFileSummary summary = SummariseDataFile(Parsed(kTwoCycles));
  EXPECT_DOUBLE_EQ(summary.samplePeriodSeconds, 60.0);
  ASSERT_EQ(summary.steps.size(), 5u);
  const struct {
    double chargeMah, dischargeMah, chargeMwh, dischargeMwh, start, end;
    bool betweenSamples;
    int gaps;
  } steps[] = {
      {500.0 * 120 / 3600, 0, 500.0 * 456000 / 3.6e6, 0, 0, 120, false, 0},
      {0, 0, 0, 0, 120, 180, false, 0},
      {0, 250.0 * 150 / 3600, 0, 250.0 * 552000 / 3.6e6, 180, 330, true, 0},
      {100.0 * 120 / 3600, 0, 100.0 * 441000 / 3.6e6, 0, 330, 1060, false, 1},
      {500.0 * 60 / 3600, 0, 500.0 * 226500 / 3.6e6, 0, 1060, 1120, false, 0},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const StepSummary& step = summary.steps[i];
    EXPECT_NEAR(step.capacity.chargeMah, steps[i].chargeMah, 1e-9);
    EXPECT_NEAR(step.capacity.dischargeMah, steps[i].dischargeMah, 1e-9);
    EXPECT_NEAR(step.capacity.chargeMwh, steps[i].chargeMwh, 1e-9);
    EXPECT_NEAR(step.capacity.dischargeMwh, steps[i].dischargeMwh, 1e-9);
    EXPECT_DOUBLE_EQ(step.startSeconds, steps[i].start);
    EXPECT_DOUBLE_EQ(step.endSeconds, steps[i].end);
    EXPECT_EQ(step.endedBetweenSamples, steps[i].betweenSamples);
    EXPECT_EQ(step.gaps, steps[i].gaps);
  }

  ASSERT_EQ(summary.cycles.size(), 2u);
  const CycleSummary& first = summary.cycles[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_TRUE(first.complete);
  EXPECT_NEAR(first.capacity.chargeMah, 20.0, 1e-9);
  EXPECT_NEAR(first.capacity.dischargeMah, 10.0 + 5.0 / 12.0, 1e-9);
  EXPECT_TRUE(first.hasEfficiency);
  EXPECT_NEAR(first.coulombicEfficiency, 100.0 * (10.0 + 5.0 / 12.0) / 20.0, 1e-9);
  const double chargeMwh = (228e6 + 44.1e6) / 3.6e6;
  EXPECT_NEAR(first.capacity.chargeMwh, chargeMwh, 1e-9);
  EXPECT_NEAR(first.energyEfficiency, 100.0 * (138e6 / 3.6e6) / chargeMwh, 1e-9);
  EXPECT_DOUBLE_EQ(first.uwMaxMv, 3900.0);
  EXPECT_DOUBLE_EQ(first.uwMinMv, 3600.0);
  EXPECT_DOUBLE_EQ(first.endSeconds - first.startSeconds, 1060.0);
  EXPECT_EQ(first.gaps, 1);
  EXPECT_EQ(first.stepsEndedBetweenSamples, 1);

  const CycleSummary& running = summary.cycles[1];
  EXPECT_EQ(running.number, 2);
  EXPECT_FALSE(running.complete);
  EXPECT_NEAR(running.capacity.chargeMah, 500.0 * 60 / 3600, 1e-9);
  EXPECT_NEAR(running.coulombicEfficiency, 0.0, 1e-12);
  EXPECT_EQ(summary.gaps, 1);
}

// A Hold row gives the mean current since the row before: 300 x 60 + 100 x
// 60 = 24000 mA s = 6.667 mAh (the first row's 500 mA is the moment the step
// began), at a flat 4200 mV: 28 mWh.
TEST(CycleArithmetic, HoldRowsCountAtTheirMeanCurrentSinceTheRowBefore) {
  const DataFileSummary summary = SummariseDataFile(
      Parsed(DataHeader(1, 2026, 1, 1) + "n= 1\r\nhold4200.00\r\n" +
             HoldRowLine(0, 4100, 4200, 500) + HoldRowLine(60, 4150, 4200, 300) +
             HoldRowLine(120, 4180, 4200, 100) + "discharge-100.00\r\n" +
             DataRowLine(120, 4100, 4100)));
  ASSERT_EQ(summary.steps.size(), 2u);
  EXPECT_NEAR(summary.steps[0].capacity.chargeMah, 24000.0 / 3600, 1e-9);
  EXPECT_NEAR(summary.steps[0].capacity.chargeMwh, 28.0, 1e-9);
  EXPECT_EQ(summary.steps[0].capacity.dischargeMah, 0.0);
  EXPECT_FALSE(summary.steps[0].endedBetweenSamples);
}

TEST(CycleArithmetic, WithoutHeaderOrCycleLinesEverythingIsCycleZero) {
  const DataFileSummary summary = SummariseDataFile(
      Parsed("charge 360.00\r\n" + DataRowLine(0, 1, 2) + DataRowLine(10, 1, 2) +
             DataRowLine(20, 1, 2) + "n= 1\r\nidle\r\n" + DataRowLine(20, 1, 2)));
  ASSERT_EQ(summary.cycles.size(), 2u);
  EXPECT_EQ(summary.cycles[0].number, 0);
  EXPECT_TRUE(summary.cycles[0].complete);
  EXPECT_NEAR(summary.cycles[0].capacity.chargeMah, 2.0, 1e-9);
  EXPECT_EQ(summary.cycles[1].number, 1);
  EXPECT_FALSE(summary.cycles[1].hasEfficiency) << "a cycle that never charged";
}

TEST(CycleArithmetic, RowsOutOfTimeOrderAreABreakNotNegativeCharge) {
  const DataFileSummary summary = SummariseDataFile(
      Parsed("charge 3600.00\r\n" + DataRowLine(500, 1, 2) + DataRowLine(560, 1, 2) +
             DataRowLine(100, 1, 2) + DataRowLine(160, 1, 2)));
  EXPECT_EQ(summary.gaps, 1);
  EXPECT_NEAR(summary.steps[0].capacity.chargeMah, 120.0, 1e-9);
}

// The service that ends a step between samples writes its row off the
// schedule, here 5 s after the last due one: the sample period stays 600 s
// and no interval of the run is taken for a gap.
TEST(CycleArithmetic, RowOfAStepEndedBetweenSamplesLeavesTheSamplePeriod) {
  const DataFileSummary summary = SummariseDataFile(
      Parsed("charge 3600.00\r\n" + DataRowLine(0, 1, 2) + DataRowLine(600, 1, 2) +
             DataRowLine(1200, 1, 2) + DataRowLine(1205, 1, 2) + "discharge-3600.00\r\n" +
             DataRowLine(1205, 1, 2) + DataRowLine(1805, 1, 2) + DataRowLine(2405, 1, 2)));
  EXPECT_EQ(summary.samplePeriodSeconds, 600.0);
  EXPECT_EQ(summary.gaps, 0);
  EXPECT_NEAR(summary.steps[0].capacity.chargeMah, 1205.0, 1e-9);
  EXPECT_NEAR(summary.steps[1].capacity.dischargeMah, 1200.0, 1e-9);
}

TEST(CycleArithmetic, GapNeedsMoreThanThreeSamplePeriods) {
  for (const auto& [late, gap] : {std::pair{180, false}, std::pair{181, true}}) {
    SCOPED_TRACE(late);
    const DataFileSummary summary = SummariseDataFile(
        Parsed("charge 3600.00\r\n" + DataRowLine(0, 1, 2) + DataRowLine(60, 1, 2) +
               DataRowLine(60 + late, 1, 2)));
    EXPECT_EQ(summary.gaps, gap ? 1 : 0);
    EXPECT_NEAR(summary.steps[0].capacity.chargeMah, gap ? 60.0 : 60.0 + late, 1e-9);
  }
}

}  // namespace
