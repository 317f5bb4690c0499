// What a run did, step by step and cycle by cycle: charge and discharge
// capacity (mAh), energy (mWh), efficiencies, voltage extremes and times,
// computed from a data file's rows.
//
// Conventions, kept fixed because every figure a lab compares depends on them:
// - A row's current (datafile/data_file.h) is integrated over time: for a
//   constant-current step that is |current| x duration; a Hold row gives the
//   mean current since the row before, so each interval of a Hold step counts
//   at its closing row's current. Time at a positive current counts as
//   charge, at a negative current as discharge, whatever the step's word says.
// - Energy integrates current x Uw, Uw with trapezoids.
// - A step runs from its first row to the next step's first row (the row at
//   which one step ends is also the next one's first); a step that ended
//   without a row of its own at its end (NextStep, GoToStep) runs on at its
//   last row's values until the next step's first row, and is marked.
// - An interval between two rows longer than three sample periods is a gap
//   (an outage, a resumed run): it is not integrated over. The sample period
//   is the shortest interval between two rows of the same step, leaving out
//   each step's last row (the service that ended the step between samples
//   writes it off the schedule) unless no step has more rows. A row earlier
//   than the one before it (a clock set back, files joined) is a gap too.
// - Coulombic efficiency = discharge mAh / charge mAh of the same cycle, in
//   per cent; energy efficiency likewise with mWh. Neither exists for a cycle
//   without charge.
// - A cycle is complete once the next cycle's line follows it; the last cycle
//   of a file is running, unless the run's record says the run ended.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "datafile/data_file.h"

inline constexpr double kGapSamplePeriods = 3.0;

struct Capacity {
  double chargeMah = 0.0;
  double dischargeMah = 0.0;
  double chargeMwh = 0.0;
  double dischargeMwh = 0.0;
};

struct StepSummary {
  std::size_t firstRow = 0;  // the step's rows are [firstRow, endRow)
  std::size_t endRow = 0;
  double startSeconds = 0.0;  // its first row's elapsed time
  double endSeconds = 0.0;    // where it stopped counting, see above
  Capacity capacity;
  double uwMaxMv = 0.0;  // over its rows; 0 without rows
  double uwMinMv = 0.0;
  int gaps = 0;                      // gaps within the step and right after it
  bool endedBetweenSamples = false;  // no row of its own at its end
};

struct CycleSummary {
  int number = 0;  // 0 for rows and steps before the first cycle line
  bool complete = false;
  std::size_t firstStep = 0;  // steps [firstStep, endStep), rows [firstRow, endRow)
  std::size_t endStep = 0;
  std::size_t firstRow = 0;
  std::size_t endRow = 0;
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  Capacity capacity;
  bool hasEfficiency = false;       // it charged (a running cycle's are so far)
  double coulombicEfficiency = 0.0;  // per cent
  double energyEfficiency = 0.0;     // per cent
  double uwMaxMv = 0.0;
  double uwMinMv = 0.0;
  int gaps = 0;
  int stepsEndedBetweenSamples = 0;
};

struct DataFileSummary {
  double samplePeriodSeconds = 0.0;  // 0 while no step has two rows
  std::vector<StepSummary> steps;    // one per contents.steps
  std::vector<CycleSummary> cycles;  // in file order, a cycle 0 first if needed
  int gaps = 0;
};

double SamplePeriodOf(const DataFileContents& contents);
// Whether a cycle's efficiencies are final and shown: it is complete and it
// charged. A running cycle's efficiencies are only those so far.
inline bool HasFinalEfficiency(const CycleSummary& cycle) {
  return cycle.hasEfficiency && cycle.complete;
}
// The rows at `fromSeconds` and `toSeconds` are too far apart, or out of
// order, to be joined.
bool IsGap(double samplePeriodSeconds, double fromSeconds, double toSeconds);
// `runEnded`: the run's record says it ended, so its last cycle is complete.
DataFileSummary SummariseDataFile(const DataFileContents& contents, bool runEnded = false);
// Charge and energy from the file's start to each row, in row order, by the
// same integration as the summary: at the last row they are the totals of
// all its steps.
void ForEachCumulativeRow(const DataFileContents& contents, double samplePeriodSeconds,
                          const std::function<void(std::size_t row, const Capacity&)>& take);
