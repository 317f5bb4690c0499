// The per-step and per-cycle arithmetic: trapezoids over the rows, gaps left
// out, steps gathered into their cycles.
#include "datafile/cycle_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns a data file's rows into capacities, extremes, gap counts and efficiencies. SamplePeriodOf
// derives the sampling interval first, because IsGap measures pauses against it. Each step is then
// integrated by itself, including the stretch up to the next step's first row, and the cycles add
// up finished step results instead of integrating again. ForEachCumulativeRow walks the same rows
// under the same rules but hands out a running total per row, so a change to how an interval is
// counted has to be made in both paths.
constexpr double kHundredthsSquared = 1e4;   // mA x mV in hundredths each
constexpr double kMilliwattHourFactor = 1e3;  // µWh to mWh

// The end is exclusive. Two step lines with no row between them share a first row, which makes the
// earlier step empty.
std::size_t EndRowOfStep(const DataFileContents& contents, std::size_t step) {
  return step + 1 < contents.steps.size() ? contents.steps[step + 1].firstRow
                                          : contents.rows.size();
}

// A step's integrals in the rows' own units (hundredths of mA times
// seconds, and times hundredths of mV), turned into mAh and mWh once.
struct RawIntegrals {
  // The sums are twice the true integrals until AsCapacity halves them. The discharge sums are
  // kept positive.
  double charge = 0.0;
  double discharge = 0.0;
  double chargeEnergy = 0.0;
  double dischargeEnergy = 0.0;

  // The segment from `from` to `to`, `seconds` long, into charge or
  // discharge by the sign of its mean current (trapezoids, doubled). A row
  // that gives the mean current since the row before (`meanRows`, a Hold's)
  // gives the segment's current itself.
  void Add(const DataRow& from, const DataRow& to, double seconds, bool meanRows = false) {
    // For a mean row only the current of the earlier row is replaced; its uw still counts, so the
    // energy uses the average of both uw readings.
    const double fromCurrent = meanRows ? to.current : from.current;
    const double current = fromCurrent + to.current;
    // Multiplying as doubles matters: 10000 × 370000 hundredths is 3.7e9, more than a 32-bit
    // integer holds.
    const double power = fromCurrent * from.uw + static_cast<double>(to.current) * to.uw;
    // A segment goes wholly to one side, even when the current changes sign within it. Currents of
    // +300 and -100 sum to 200 and count as charge; a sum of exactly zero adds neither charge nor
    // energy.
    if (current > 0.0) {
      charge += current * seconds;
      chargeEnergy += std::abs(power) * seconds;
    } else if (current < 0.0) {
      discharge -= current * seconds;
      dischargeEnergy += std::abs(power) * seconds;
    }
  }

  Capacity AsCapacity() const {
    // The 2 undoes the doubled trapezoids and the 100 the hundredths. With 3600 seconds to the
    // hour, 100.00 mA held for an hour gives 20000 × 3600 / 720000 = 100 mAh.
    constexpr double kMilliampHours = 1.0 / (2.0 * 100.0 * kSecondsPerHour);
    constexpr double kMilliwattHours =
        1.0 / (2.0 * kHundredthsSquared * kSecondsPerHour * kMilliwattHourFactor);
    return Capacity{charge * kMilliampHours, discharge * kMilliampHours,
                    chargeEnergy * kMilliwattHours, dischargeEnergy * kMilliwattHours};
  }
};

void AddCapacity(Capacity& total, const Capacity& part) {
  total.chargeMah += part.chargeMah;
  total.dischargeMah += part.dischargeMah;
  total.chargeMwh += part.chargeMwh;
  total.dischargeMwh += part.dischargeMwh;
}

void FindUwExtremes(const DataFileContents& contents, std::size_t first, std::size_t end,
                    double& highest, double& lowest) {
  // Without this the untouched integer limits would come out as the extremes of an empty range.
  if (first >= end) {
    highest = lowest = 0.0;
    return;
  }
  std::int32_t high = std::numeric_limits<std::int32_t>::min();
  std::int32_t low = std::numeric_limits<std::int32_t>::max();
  for (std::size_t row = first; row < end; ++row) {
    high = std::max(high, contents.rows[row].uw);
    low = std::min(low, contents.rows[row].uw);
  }
  highest = Hundredths(high);
  lowest = Hundredths(low);
}

// Its last row held until the next row, unless that is a gap or the same
// moment.
void CloseStep(const DataFileContents& contents, double period, StepSummary& step,
               RawIntegrals& integrals) {
  // Needs a step with at least one row; SummariseStep returns early for an empty one.
  const DataRow& last = contents.rows[step.endRow - 1];
  step.endSeconds = last.elapsed;
  if (step.endRow >= contents.rows.size()) {
    return;
  }
  const DataRow& next = contents.rows[step.endRow];
  // A gap between two steps is counted for the earlier step, so it appears once in the totals.
  if (IsGap(period, last.elapsed, next.elapsed)) {
    ++step.gaps;
  } else if (next.elapsed > last.elapsed) {
    // Passing the same row twice makes the trapezoid a rectangle at the last row's current, so no
    // slope is drawn towards a value that belongs to the next step.
    integrals.Add(last, last, static_cast<double>(next.elapsed) - last.elapsed);
    step.endSeconds = next.elapsed;
    step.endedBetweenSamples = true;
  }
}

StepSummary SummariseStep(const DataFileContents& contents, std::size_t index, double period) {
  StepSummary step;
  // A step line written after the last row points past the data; the clamps turn it into an empty
  // range.
  step.firstRow = std::min(contents.steps[index].firstRow, contents.rows.size());
  step.endRow = std::max(step.firstRow, EndRowOfStep(contents, index));
  if (step.firstRow == step.endRow) {
    return step;
  }
  step.startSeconds = contents.rows[step.firstRow].elapsed;
  // Hold rows carry a mean current, so the flag has to reach each segment inside the step.
  const bool meanRows = contents.steps[index].kind == DataStepKind::Hold;
  RawIntegrals integrals;
  for (std::size_t row = step.firstRow + 1; row < step.endRow; ++row) {
    const DataRow& from = contents.rows[row - 1];
    const DataRow& to = contents.rows[row];
    if (IsGap(period, from.elapsed, to.elapsed)) {
      ++step.gaps;
    } else {
      integrals.Add(from, to, static_cast<double>(to.elapsed) - from.elapsed, meanRows);
    }
  }
  FindUwExtremes(contents, step.firstRow, step.endRow, step.uwMaxMv, step.uwMinMv);
  CloseStep(contents, period, step, integrals);
  step.capacity = integrals.AsCapacity();
  return step;
}

CycleSummary SummariseCycle(const DataFileContents& contents, const DataFileSummary& summary,
                            CycleSummary cycle) {
  bool started = false;
  for (std::size_t index = cycle.firstStep; index < cycle.endStep; ++index) {
    // Relies on the step summaries being complete before any cycle is summarised.
    const StepSummary& step = summary.steps[index];
    AddCapacity(cycle.capacity, step.capacity);
    cycle.gaps += step.gaps;
    cycle.stepsEndedBetweenSamples += step.endedBetweenSamples ? 1 : 0;
    // Empty steps have no times of their own, and their default start would otherwise pull the
    // cycle's start down.
    if (step.firstRow < step.endRow) {
      cycle.startSeconds = started ? std::min(cycle.startSeconds, step.startSeconds)
                                   : step.startSeconds;
      cycle.endSeconds = started ? std::max(cycle.endSeconds, step.endSeconds) : step.endSeconds;
      started = true;
    }
  }
  // Rows can lie in a cycle without belonging to one of its steps, such as those before the first
  // step line, so the row times widen the span as well.
  if (cycle.firstRow < cycle.endRow) {
    const double firstSeconds = contents.rows[cycle.firstRow].elapsed;
    const double lastSeconds = contents.rows[cycle.endRow - 1].elapsed;
    cycle.startSeconds = started ? std::min(cycle.startSeconds, firstSeconds) : firstSeconds;
    cycle.endSeconds = started ? std::max(cycle.endSeconds, lastSeconds) : lastSeconds;
  }
  FindUwExtremes(contents, cycle.firstRow, cycle.endRow, cycle.uwMaxMv, cycle.uwMinMv);
  // Efficiency is undefined without charge. With 100 mAh charged and 98 mAh discharged it is 98
  // percent.
  cycle.hasEfficiency = cycle.capacity.chargeMah > 0.0;
  if (cycle.hasEfficiency) {
    cycle.coulombicEfficiency = 100.0 * cycle.capacity.dischargeMah / cycle.capacity.chargeMah;
    cycle.energyEfficiency = cycle.capacity.chargeMwh > 0.0
                                 ? 100.0 * cycle.capacity.dischargeMwh / cycle.capacity.chargeMwh
                                 : 0.0;
  }
  return cycle;
}

// The cycles' bounds in steps and rows, with a cycle 0 for what comes before
// the first cycle line.
std::vector<CycleSummary> CycleBounds(const DataFileContents& contents) {
  std::vector<CycleSummary> bounds;
  const std::size_t firstLineRow = contents.cycles.empty() ? contents.rows.size()
                                                           : contents.cycles.front().firstRow;
  const std::size_t firstLineStep = contents.cycles.empty() ? contents.steps.size()
                                                            : contents.cycles.front().firstStep;
  // With no cycle lines at all, the whole file falls into this entry, which then stays incomplete.
  // An empty file yields no entry.
  if (firstLineRow > 0 || firstLineStep > 0) {
    CycleSummary before;
    before.complete = !contents.cycles.empty();
    before.endStep = firstLineStep;
    before.endRow = firstLineRow;
    bounds.push_back(before);
  }
  for (std::size_t index = 0; index < contents.cycles.size(); ++index) {
    const bool last = index + 1 == contents.cycles.size();
    CycleSummary cycle;
    cycle.number = contents.cycles[index].number;
    cycle.complete = !last;
    cycle.firstStep = contents.cycles[index].firstStep;
    cycle.firstRow = contents.cycles[index].firstRow;
    // Each cycle ends where the next begins. Cycle lines at rows 0 and 50 in a file of 120 rows
    // give 0 to 50 and 50 to 120, ends exclusive.
    cycle.endStep = last ? contents.steps.size() : contents.cycles[index + 1].firstStep;
    cycle.endRow = last ? contents.rows.size() : contents.cycles[index + 1].firstRow;
    bounds.push_back(cycle);
  }
  return bounds;
}

}  // namespace

double SamplePeriodOf(const DataFileContents& contents) {
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  std::int64_t shortest = kNone;
  std::int64_t shortestOnSchedule = kNone;
  std::size_t nextStep = 0;
  for (std::size_t row = 1; row < contents.rows.size(); ++row) {
    // Afterwards nextStep is the first step starting at this row or later, which lets the tests
    // below recognise both a step's first row and its last.
    while (nextStep < contents.steps.size() && contents.steps[nextStep].firstRow < row) {
      ++nextStep;
    }
    const bool startsStep =
        nextStep < contents.steps.size() && contents.steps[nextStep].firstRow == row;
    // A step's last row may be the service that ended it (or halted the
    // run) between two samples, off the schedule.
    const bool endsStep = row + 1 == contents.rows.size() ||
                          (nextStep < contents.steps.size() &&
                           contents.steps[nextStep].firstRow == row + 1);
    const std::int64_t interval =
        static_cast<std::int64_t>(contents.rows[row].elapsed) - contents.rows[row - 1].elapsed;
    // The interval into a step's first row spans two steps and says nothing about the sampling;
    // repeated or backward times are dropped too.
    if (!startsStep && interval > 0) {
      shortest = std::min(shortest, interval);
      if (!endsStep) {
        shortestOnSchedule = std::min(shortestOnSchedule, interval);
      }
    }
  }
  // Rows at 0, 10, 20 and 23 seconds in one step give 10, since the final 3 ends the step. With
  // rows at 0 and 7 alone, the 7 is used for want of anything better.
  const std::int64_t period = shortestOnSchedule != kNone ? shortestOnSchedule : shortest;
  return period == kNone ? 0.0 : static_cast<double>(period);
}

// Time running backwards is a gap whatever the period. A period of 0 means unknown and turns the
// length test off; an interval exactly at the limit still counts as continuous.
bool IsGap(double samplePeriodSeconds, double fromSeconds, double toSeconds) {
  return toSeconds < fromSeconds ||
         (samplePeriodSeconds > 0.0 &&
          toSeconds - fromSeconds > kGapSamplePeriods * samplePeriodSeconds);
}

DataFileSummary SummariseDataFile(const DataFileContents& contents, bool runEnded) {
  DataFileSummary summary;
  summary.samplePeriodSeconds = SamplePeriodOf(contents);
  summary.steps.reserve(contents.steps.size());
  for (std::size_t index = 0; index < contents.steps.size(); ++index) {
    summary.steps.push_back(SummariseStep(contents, index, summary.samplePeriodSeconds));
  }
  for (const CycleSummary& bounds : CycleBounds(contents)) {
    summary.cycles.push_back(SummariseCycle(contents, summary, bounds));
    summary.gaps += summary.cycles.back().gaps;
  }
  // CycleBounds leaves the last cycle open because no later cycle line closes it; the end of the
  // run does.
  if (runEnded && !summary.cycles.empty()) {
    summary.cycles.back().complete = true;
  }
  return summary;
}

// Each row takes the one interval that ends at it: within its step a
// trapezoid, at a step's first row the last row of the step before held
// until it (CloseStep's rule); gaps and rows before the first step line
// take nothing.
void ForEachCumulativeRow(const DataFileContents& contents, double samplePeriodSeconds,
                          const std::function<void(std::size_t row, const Capacity&)>& take) {
  RawIntegrals total;
  std::size_t nextStep = 0;
  int stepOfRow = -1;
  for (std::size_t row = 0; row < contents.rows.size(); ++row) {
    // Remembers the step of the row before, since the interval ending here is judged by whether
    // both rows share a step.
    const int stepBefore = stepOfRow;
    // Several steps may start at the same row; the last of them owns it and the empty ones are
    // passed over.
    while (nextStep < contents.steps.size() && contents.steps[nextStep].firstRow <= row) {
      stepOfRow = static_cast<int>(nextStep++);
    }
    if (row > 0 && stepBefore >= 0) {
      const DataRow& from = contents.rows[row - 1];
      const DataRow& to = contents.rows[row];
      const double seconds = static_cast<double>(to.elapsed) - from.elapsed;
      if (!IsGap(samplePeriodSeconds, from.elapsed, to.elapsed)) {
        if (stepBefore == stepOfRow) {
          total.Add(from, to, seconds, contents.steps[stepOfRow].kind == DataStepKind::Hold);
        } else if (seconds > 0.0) {
          total.Add(from, from, seconds);
        }
      }
    }
    // Called for rows after a gap too, with the total unchanged. The sums stay in raw units and
    // only a converted copy is handed out.
    take(row, total.AsCapacity());
  }
}
