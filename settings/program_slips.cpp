// The plausibility check of a program: each step's current and limits
// against what the step's kind does with them and what the board can drive,
// and whether a current step can end at all.
#include "settings/program_slips.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "board/board_operations.h"
#include "settings/step_parameters.h"

namespace {

// Limits are millivolts: no cell is tested this low, a limit in volts is.
constexpr double kLowestLikelyLimit = 100.0;

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A number typed into a field; false for the empty text and non-numbers.
bool EnteredNumber(const char* text, double& value) {
  return text[0] != '\0' && ParseDecimalNumber(text, value);
}

void FindCurrentSlips(int16_t step, const StepEntry& entry, std::vector<ProgramSlip>& slips) {
  double current = 0.0;
  if (!FieldUseOf(entry.kind).usesCurrent || !EnteredNumber(entry.current, current)) {
    return;
  }
  const std::string name = StepName(entry.kind, step);
  if (entry.kind == StepKind::Charge && current < 0.0) {
    slips.push_back(
        {step, StepField::Current, name + " has a negative current: it will discharge the cell"});
  } else if (entry.kind == StepKind::Discharge && current > 0.0) {
    slips.push_back(
        {step, StepField::Current, name + " has a positive current: it will charge the cell"});
  }
  if (std::fabs(current) > kLargestRangeMilliamperes) {
    slips.push_back({step, StepField::Current,
                     name + " has a current of " + NumberText(current) +
                         " mA, above the board's largest range of " +
                         NumberText(kLargestRangeMilliamperes) + " mA"});
  }
}

bool LooksLikeVolts(bool entered, double limit) {
  return entered && limit != 0.0 && limit < kLowestLikelyLimit;
}

void FindLimitSlips(int16_t step, const StepEntry& entry, std::vector<ProgramSlip>& slips) {
  if (!FieldUseOf(entry.kind).usesLimits) {
    return;
  }
  double uLow = 0.0;
  double uUp = 0.0;
  const bool hasLow = EnteredNumber(entry.uLow, uLow);
  const bool hasUp = EnteredNumber(entry.uUp, uUp);
  const std::string name = StepName(entry.kind, step);
  if (LooksLikeVolts(hasLow, uLow)) {
    slips.push_back({step, StepField::LowerLimit,
                     name + " has a lower limit of " + NumberText(uLow) +
                         " mV: limits are in millivolts"});
  }
  if (LooksLikeVolts(hasUp, uUp)) {
    slips.push_back({step, StepField::UpperLimit,
                     name + " has an upper limit of " + NumberText(uUp) +
                         " mV: limits are in millivolts"});
  }
  if (hasLow && hasUp && uLow > uUp) {
    slips.push_back({step, StepField::LowerLimit,
                     name + " has its lower limit above its upper limit: it ends at its first "
                            "sample"});
  }
}

// A charge ends at its upper limit and a discharge at its lower one; with
// neither that, a duration nor a charge end the current flows for ever.
void FindEndlessStep(int16_t step, const StepEntry& entry, std::vector<ProgramSlip>& slips) {
  const bool charge = entry.kind == StepKind::Charge;
  if ((!charge && entry.kind != StepKind::Discharge) || entry.time[0] != '\0' ||
      entry.chargeEnd[0] != '\0') {
    return;
  }
  const char* limit = charge ? entry.uUp : entry.uLow;
  if (limit[0] != '\0') {
    return;
  }
  slips.push_back({step, charge ? StepField::UpperLimit : StepField::LowerLimit,
                   StepName(entry.kind, step) + " has no " + (charge ? "upper" : "lower") +
                       " limit, duration or charge end: it never ends"});
}

}  // namespace

std::string StepName(StepKind kind, int16_t step) {
  const auto code = static_cast<int16_t>(kind);
  const std::string number = std::to_string(step);
  if (code < 0 || code >= static_cast<int16_t>(std::size(kStepKindLabels))) {
    return "Step " + number;
  }
  return std::string(kStepKindLabels[code]) + " step " + number;
}

void FindStepSlips(int16_t step, const StepEntry& entry, std::vector<ProgramSlip>& slips) {
  FindCurrentSlips(step, entry, slips);
  FindLimitSlips(step, entry, slips);
  FindEndlessStep(step, entry, slips);
}
