// Step parameters typed as text: reading durations and decimal numbers, and
// checking (and on request storing) the four fields of one step.
#pragma once

#include <cstdint>

#include "engine/channel_table.h"

// Reads a duration such as "90", "1h30m" or "2d": digits followed by a unit
// letter d, h, m or s, repeated in any order, trailing digits as seconds; the
// empty text is 0 s. False for anything else or a total above 2147483647 s;
// `seconds` is written only on success.
bool ParseDuration(const char* text, int32_t& seconds);

// Reads a decimal number: optional blanks, optional sign, digits with at most
// one point, optional exponent, nothing after. False for anything else or a
// value beyond the range of a double; `value` is written only on success.
bool ParseDecimalNumber(const char* text, double& value);

// Which fields a kind reads a number from: the current, and the two limits
// and the duration. Codes outside the kinds use the rules of Charge.
struct StepFieldUse {
  bool usesCurrent;
  bool usesLimits;
};

StepFieldUse FieldUseOf(StepKind kind);

// Which of a step's four fields a call processes, and their texts.
struct StepFieldTexts {
  const char* current;
  const char* uLow;
  const char* uUp;
  const char* time;
};

struct StepFieldChoice {
  bool current;
  bool uLow;
  bool uUp;
  bool time;
};

// The field of a Hold step at fault in its program, the kind of the step
// before it (Stop for step 1) given; its fields must have passed
// ValidateStepFields. Exactly one limit must be given, the voltage held: the
// upper one after a Charge, the lower one after a Discharge. The current is
// the end current, not zero and of the hold's sign: above 0 with the upper
// limit, below with the lower.
enum class HoldStepFault { None, Current, LowerLimit, UpperLimit };

HoldStepFault FindHoldStepFault(const StepFieldTexts& texts, StepKind kindBefore);

// Checks the chosen fields of step `step` of `channel` against `kind`, in the
// order current, lower limit, upper limit, duration, stopping at the first
// invalid one. With `store`, each field proved valid is written (text and
// number) before the next is looked at; `kind` itself is never written.
bool ValidateStepFields(int16_t channel, int16_t step, bool store, StepKind kind,
                        const StepFieldTexts& texts, const StepFieldChoice& chosen);
