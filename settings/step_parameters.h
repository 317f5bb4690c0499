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

// The kinds as the setup window lists them; a label's position is its code.
inline constexpr const char* kStepKindLabels[] = {"Stop", "Charge", "Discharge",
                                                  "Idle", "Cycle",  "Hold"};

// Which fields a kind reads a number from: the current, the two limits and
// the duration, the charge end, and a Cycle step's count. Codes outside the
// kinds use the rules of Charge.
struct StepFieldUse {
  bool usesCurrent;
  bool usesLimits;
  bool usesChargeEnd;
  bool usesCount;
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
// The same check storing into `target`, a step of any program.
bool ValidateStepFieldsOf(ProgramStep& target, bool store, StepKind kind,
                          const StepFieldTexts& texts, const StepFieldChoice& chosen);

// Largest count of a Cycle step.
inline constexpr int32_t kLargestCycleCount = 1000000;

// A step's charge end (mAh above 0) and a Cycle step's count (1 to
// kLargestCycleCount, digits only), checked against `kind` by the rules of
// the other fields: empty is valid and means none; a kind that does not use
// the field takes any text and the number 0. With `store` the text and the
// number are written.
bool ValidateChargeEnd(ProgramStep& target, bool store, StepKind kind, const char* text);
bool ValidateCycleCount(ProgramStep& target, bool store, StepKind kind, const char* text);

// A channel's safety limits, each a number above 0 (mV, mV, mA, mAh) or a
// duration above 0 s; empty sets no bound.
enum class SafetyField { Upper, Lower, Current, Charge, Time };
bool ValidateSafetyField(SafetyLimits& target, bool store, SafetyField field, const char* text);
// The text of one safety limit.
char (&SafetyText(SafetyLimits& limits, SafetyField field))[kStepTextCapacity + 1];
const char* SafetyText(const SafetyLimits& limits, SafetyField field);
