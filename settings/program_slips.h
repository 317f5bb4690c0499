// Entries of a program that are valid but probably a slip, such as a
// Discharge step with a positive current, a limit typed in volts or a charge
// that never ends: the setup window asks about them at "Set", a program file
// reports them as warnings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/channel_table.h"

// The field of a step a slip is in.
enum class StepField { Current, LowerLimit, UpperLimit, Duration, ChargeEnd, Count };

struct ProgramSlip {
  int16_t step;
  StepField field;
  std::string text;  // one line of the warning
};

// The texts of one step as entered.
struct StepEntry {
  StepKind kind;
  const char* current;
  const char* uLow;
  const char* uUp;
  const char* time;
  const char* chargeEnd;
};

// Appends the slips of step `step` in field order; texts that are not
// numbers are left to the validation.
void FindStepSlips(int16_t step, const StepEntry& entry, std::vector<ProgramSlip>& slips);

// "Discharge step 3"; "Step 3" for a kind the setup window does not name.
std::string StepName(StepKind kind, int16_t step);
