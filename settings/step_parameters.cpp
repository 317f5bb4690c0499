// Step parameters: the duration and decimal-number readers and the per-kind
// check and store of one step's fields.
#include "settings/step_parameters.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

namespace {

// The largest int32_t, the type durations are handed out in.
constexpr int64_t kLargestSeconds = 2147483647;

struct DurationUnit {
  char letter;
  int64_t seconds;
};

// The seconds entry must stay at index 3, where kSecondsUnit picks it up.
constexpr DurationUnit kDurationUnits[] = {{'d', 86400}, {'h', 3600}, {'m', 60}, {'s', 1}};
constexpr DurationUnit kSecondsUnit = kDurationUnits[3];

// Indexed by the kind's code, so the rows must stay in the order of StepKind. The flag for limits
// also governs the duration, which is why Idle has it set.
constexpr StepFieldUse kFieldUseByKind[] = {
    {false, false, false, false},  // Stop
    {true, true, true, false},     // Charge
    {true, true, true, false},     // Discharge
    {false, true, false, false},   // Idle
    {false, false, false, true},   // Cycle
    {true, true, true, false},     // Hold: the end current, the held limit and a duration cap
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Letters match in lower case only; anything else, such as a blank or "H", gives null, which
// AddDurationNumber refuses.
const DurationUnit* FindDurationUnit(char letter) {
  for (const DurationUnit& unit : kDurationUnits) {
    if (unit.letter == letter) {
      return &unit;
    }
  }
  return nullptr;
}

// Closes the number gathered so far: it must have digits and fit, the
// character after it must be a unit, and the total must still fit.
bool AddDurationNumber(int64_t number, int digits, const DurationUnit* unit, int64_t& total) {
  // Bounding the number first keeps the product small: at most 2147483647 * 86400, about 1.9e14,
  // far inside int64_t.
  if (digits == 0 || number > kLargestSeconds || unit == nullptr) {
    return false;
  }
  total += number * unit->seconds;
  return total <= kLargestSeconds;
}

// Skips digits; returns how many there were.
int SkipDigits(const char*& p) {
  int count = 0;
  while (IsDigit(*p)) {
    ++p;
    ++count;
  }
  return count;
}

// True when `text` matches the decimal-number pattern; `numberStart` is left
// at the first character that the conversion reads (after blanks and a "+").
bool MatchesDecimalPattern(const char* text, const char*& numberStart) {
  const char* p = text;
  while (IsBlank(*p)) {
    ++p;
  }
  // std::from_chars takes a leading "-" but not a "+", so only the plus is skipped.
  numberStart = (*p == '+') ? p + 1 : p;
  if (*p == '+' || *p == '-') {
    ++p;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." alone
  // does not.
  int digits = SkipDigits(p);
  if (*p == '.') {
    ++p;
    digits += SkipDigits(p);
  }
  if (digits == 0) {
    return false;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') {
      ++p;
    }
    if (SkipDigits(p) == 0) {
      return false;
    }
  }
  // Nothing may follow the number, not even a blank.
  return *p == '\0';
}

// A text longer than a step text can hold would be kept cut while its number
// came from the whole text, so the program in force and the one saved would
// differ; such a text is refused wherever a number is read from it.
bool FitsStepText(const char* text) {
  return std::strlen(text) <= static_cast<size_t>(kStepTextCapacity);
}

// Fields the kind does not use reach this without a length check, and are cut here. The source
// must not overlap the field, as memcpy does not allow it.
void StoreStepText(char (&field)[kStepTextCapacity + 1], const char* text) {
  size_t length = std::strlen(text);
  if (length > static_cast<size_t>(kStepTextCapacity)) {
    length = kStepTextCapacity;
  }
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// A limit field: empty is valid and means no limit (number 0).
bool ReadLimit(const char* text, bool usesLimits, double& value) {
  // A field the kind does not use passes whatever its text is, and its number is 0. The readers
  // below follow the same rule.
  value = 0.0;
  if (!usesLimits || text[0] == '\0') {
    return true;
  }
  return FitsStepText(text) && ParseDecimalNumber(text, value);
}

// Unlike a limit, a current that is used may not be empty: the decimal pattern needs a digit. Zero
// and negative numbers pass.
bool ReadCurrent(const char* text, bool usesCurrent, double& value) {
  value = 0.0;
  if (!usesCurrent) {
    return true;
  }
  return FitsStepText(text) && ParseDecimalNumber(text, value);
}

// An empty text is valid and gives 0 seconds, since ParseDuration then has nothing to add.
bool ReadDuration(const char* text, bool usesLimits, int32_t& seconds) {
  seconds = 0;
  if (!usesLimits) {
    return true;
  }
  return FitsStepText(text) && ParseDuration(text, seconds);
}

// A number above 0 where one is read; empty is valid and gives 0.
bool ReadPositiveNumber(const char* text, bool used, double& value) {
  value = 0.0;
  if (!used || text[0] == '\0') {
    return true;
  }
  // A typed "0" is refused, although an empty text gives 0; so 0 in the table means that nothing
  // was entered.
  return FitsStepText(text) && ParseDecimalNumber(text, value) && value > 0.0;
}

bool ReadCount(const char* text, bool used, int32_t& count) {
  count = 0;
  if (!used || text[0] == '\0') {
    return true;
  }
  int64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!IsDigit(*p)) {
      return false;
    }
    // Held at one past the largest count, so a long row of digits cannot overflow and is still
    // refused below.
    value = std::min<int64_t>(value * 10 + (*p - '0'), kLargestCycleCount + 1);
  }
  if (value < 1 || value > kLargestCycleCount) {
    return false;
  }
  count = static_cast<int32_t>(value);
  return true;
}

// Must pair each field with the same quantity as SafetyText, or a text would be stored beside
// another field's number.
double SafetyLimits::*SafetyNumber(SafetyField field) {
  switch (field) {
    case SafetyField::Upper: return &SafetyLimits::uUp;
    case SafetyField::Lower: return &SafetyLimits::uLow;
    case SafetyField::Current: return &SafetyLimits::current;
    case SafetyField::Charge: return &SafetyLimits::charge;
    case SafetyField::Time: break;
  }
  return &SafetyLimits::time;
}

}  // namespace

// Adds up numbers with units, in any order: "1h30m" gives 3600 + 1800 = 5400. A last number
// without a unit counts as seconds, so "1h30" gives 3630. Blanks are refused, and seconds is left
// alone on failure.
bool ParseDuration(const char* text, int32_t& seconds) {
  int64_t total = 0;
  int64_t number = 0;
  int digits = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (IsDigit(*p)) {
      // Held at one past the limit: enough to know the number is too large.
      number = std::min(number * 10 + (*p - '0'), kLargestSeconds + 1);
      ++digits;
      continue;
    }
    const DurationUnit* unit = FindDurationUnit(*p);
    if (!AddDurationNumber(number, digits, unit, total)) {
      return false;
    }
    number = 0;
    digits = 0;
  }
  // Without digits left over the text ended in a unit, or was empty, and the total stands.
  if (digits > 0 && !AddDurationNumber(number, digits, &kSecondsUnit, total)) {
    return false;
  }
  seconds = static_cast<int32_t>(total);
  return true;
}

// The pattern is checked first because std::from_chars alone would also take words such as "inf"
// and "nan". The caller's value changes only on success.
bool ParseDecimalNumber(const char* text, double& value) {
  const char* numberStart = nullptr;
  if (!MatchesDecimalPattern(text, numberStart)) {
    return false;
  }
  const char* end = numberStart + std::strlen(numberStart);
  double converted = 0.0;
  const std::from_chars_result result = std::from_chars(numberStart, end, converted);
  // Catches what the pattern lets through but a double cannot hold, such as "1e999".
  if (result.ec != std::errc() || result.ptr != end) {
    return false;
  }
  value = converted;
  return true;
}

StepFieldUse FieldUseOf(StepKind kind) {
  const auto code = static_cast<int16_t>(kind);
  // Keeps the index inside the table for any code a stored program may carry; unknown kinds are
  // checked like a Charge step.
  if (code < 0 || code >= static_cast<int16_t>(std::size(kFieldUseByKind))) {
    return kFieldUseByKind[static_cast<int16_t>(StepKind::Charge)];
  }
  return kFieldUseByKind[code];
}

// A Hold step needs exactly one limit, an end current with the sign of that side, and the matching
// step before it. Upper 4200 with current 50 after a Charge step passes; with current -50 the
// fault is Current, and after a Discharge step it is UpperLimit.
HoldStepFault FindHoldStepFault(const StepFieldTexts& texts, StepKind kindBefore) {
  const bool upper = texts.uUp[0] != '\0';
  const bool lower = texts.uLow[0] != '\0';
  if (upper && lower) {
    return HoldStepFault::LowerLimit;
  }
  if (!upper && !lower) {
    return HoldStepFault::UpperLimit;
  }
  double endCurrent = 0.0;
  // An upper limit wants a positive end current and a lower limit a negative one; 0 has no side
  // and is refused.
  if (!ParseDecimalNumber(texts.current, endCurrent) || endCurrent == 0.0 ||
      (endCurrent > 0.0) != upper) {
    return HoldStepFault::Current;
  }
  if (kindBefore != (upper ? StepKind::Charge : StepKind::Discharge)) {
    return upper ? HoldStepFault::UpperLimit : HoldStepFault::LowerLimit;
  }
  return HoldStepFault::None;
}

bool ValidateStepFields(int16_t channel, int16_t step, bool store, StepKind kind,
                        const StepFieldTexts& texts, const StepFieldChoice& chosen) {
  return ValidateStepFieldsOf(Channels[channel].steps[step], store, kind, texts, chosen);
}

// Checks the chosen fields in turn and stores each as soon as it passes, so a failure leaves the
// earlier ones stored. With store false the target is untouched, which lets a caller check
// everything before changing anything. The kind only selects the rules; it is not written to the
// target.
bool ValidateStepFieldsOf(ProgramStep& target, bool store, StepKind kind,
                          const StepFieldTexts& texts, const StepFieldChoice& chosen) {
  const StepFieldUse use = FieldUseOf(kind);

  if (chosen.current) {
    double current = 0.0;
    if (!ReadCurrent(texts.current, use.usesCurrent, current)) {
      return false;
    }
    if (store) {
      // The text is kept even when the kind does not use it; its number is then 0.
      StoreStepText(target.currentText, texts.current);
      target.current = current;
    }
  }
  if (chosen.uLow) {
    double uLow = 0.0;
    if (!ReadLimit(texts.uLow, use.usesLimits, uLow)) {
      return false;
    }
    if (store) {
      StoreStepText(target.uLowText, texts.uLow);
      target.uLow = uLow;
    }
  }
  if (chosen.uUp) {
    double uUp = 0.0;
    if (!ReadLimit(texts.uUp, use.usesLimits, uUp)) {
      return false;
    }
    if (store) {
      StoreStepText(target.uUpText, texts.uUp);
      target.uUp = uUp;
    }
  }
  if (chosen.time) {
    int32_t seconds = 0;
    if (!ReadDuration(texts.time, use.usesLimits, seconds)) {
      return false;
    }
    if (store) {
      StoreStepText(target.timeText, texts.time);
      // For a kind without a duration the number in the table stays as it was, while the text is
      // still replaced.
      if (use.usesLimits) {
        target.time = seconds;
      }
    }
  }
  return true;
}

// Kept apart from the four fields above because the charge end is not part of the texts given to
// ValidateStepFieldsOf. Empty stores 0, for no charge end.
bool ValidateChargeEnd(ProgramStep& target, bool store, StepKind kind, const char* text) {
  double chargeEnd = 0.0;
  if (!ReadPositiveNumber(text, FieldUseOf(kind).usesChargeEnd, chargeEnd)) {
    return false;
  }
  if (store) {
    StoreStepText(target.chargeEndText, text);
    target.chargeEnd = chargeEnd;
  }
  return true;
}

// An empty text is valid and stores a count of 0; a typed count starts at 1.
bool ValidateCycleCount(ProgramStep& target, bool store, StepKind kind, const char* text) {
  int32_t count = 0;
  if (!ReadCount(text, FieldUseOf(kind).usesCount, count)) {
    return false;
  }
  if (store) {
    StoreStepText(target.cycleCountText, text);
    target.cycleCount = count;
  }
  return true;
}

// Returns the array itself by reference, so that StoreStepText can write into it with its size
// known.
char (&SafetyText(SafetyLimits& limits, SafetyField field))[kStepTextCapacity + 1] {
  switch (field) {
    case SafetyField::Upper: return limits.uUpText;
    case SafetyField::Lower: return limits.uLowText;
    case SafetyField::Current: return limits.currentText;
    case SafetyField::Charge: return limits.chargeText;
    case SafetyField::Time: break;
  }
  return limits.timeText;
}

const char* SafetyText(const SafetyLimits& limits, SafetyField field) {
  // The cast only reuses the choice of field above; nothing is written, and the result is const
  // again.
  return SafetyText(const_cast<SafetyLimits&>(limits), field);
}

bool ValidateSafetyField(SafetyLimits& target, bool store, SafetyField field, const char* text) {
  double value = 0.0;
  if (field == SafetyField::Time) {
    int32_t seconds = 0;
    // Empty means no time limit, but a text that comes to 0, such as "0s", is refused. "30h" gives
    // 108000 seconds.
    if (text[0] != '\0' && (!ReadDuration(text, true, seconds) || seconds == 0)) {
      return false;
    }
    value = seconds;
  } else if (!ReadPositiveNumber(text, true, value)) {
    return false;
  }
  if (store) {
    // Text and number change together, and only after the check, so a refused entry leaves the old
    // limit in force.
    StoreStepText(SafetyText(target, field), text);
    target.*SafetyNumber(field) = value;
  }
  return true;
}
