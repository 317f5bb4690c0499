/*
 * Turns charge ends, cycle counts and safety limits into one line of words and back. Writing walks
 * the steps and then the safety table; reading clears those fields, splits the text at blanks and
 * hands each value to the validator of its field. The steps need their kinds before the text is
 * read, because the validators check a charge end or count against the kind. Both directions use
 * the same names, so a changed name no longer matches texts already stored.
 */
#include "settings/program_extras.h"

#include <iterator>

#include "settings/step_parameters.h"

namespace {

struct SafetyName {
  const char* name;
  SafetyField field;
};

constexpr SafetyName kSafetyNames[] = {
    {"safetyUpper", SafetyField::Upper},     {"safetyLower", SafetyField::Lower},
    {"safetyCurrent", SafetyField::Current}, {"safetyCharge", SafetyField::Charge},
    {"safetyTime", SafetyField::Time},
};
constexpr char kChargeName[] = "charge";
constexpr char kCountName[] = "count";

// Blanks before a number read the same and would end the word.
std::string Trimmed(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// An empty value adds no word, which is how a program without extras ends up with an empty text.
// The separating blank goes in only after an earlier word.
void AppendWord(std::string& text, const std::string& name, const char* value) {
  const std::string trimmed = Trimmed(value);
  if (trimmed.empty()) return;
  if (!text.empty()) text += ' ';
  text += name + "=" + trimmed;
}

// "charge3" gives step 3 for the prefix "charge"; 0 for anything else.
int16_t StepOfName(const std::string& name, const std::string& prefix) {
  // Exactly one character may follow the prefix, so "charge" and "charge12" both give 0.
  if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const char digit = name.back();
  return digit >= '1' && digit <= '0' + kStepCount ? static_cast<int16_t>(digit - '0') : 0;
}

void TakeWord(const std::string& name, const std::string& value,
              NumberedArray<ProgramStep, kStepCount>& steps, SafetyLimits& safety) {
  // The length is checked before a validator gets the value; an overlong one is dropped without a
  // report.
  if (value.size() > static_cast<size_t>(kStepTextCapacity)) return;
  if (const int16_t step = StepOfName(name, kChargeName); step != 0) {
    ValidateChargeEnd(steps[step], true, steps[step].kind, value.c_str());
    return;
  }
  if (const int16_t step = StepOfName(name, kCountName); step != 0) {
    ValidateCycleCount(steps[step], true, steps[step].kind, value.c_str());
    return;
  }
  for (const SafetyName& entry : kSafetyNames) {
    if (name == entry.name) {
      ValidateSafetyField(safety, true, entry.field, value.c_str());
      return;
    }
  }
}

}  // namespace

std::string ProgramExtrasText(const NumberedArray<ProgramStep, kStepCount>& steps,
                              const SafetyLimits& safety) {
  std::string text;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    const StepFieldUse use = FieldUseOf(steps[step].kind);
    if (use.usesChargeEnd) {
      AppendWord(text, kChargeName + std::to_string(step), steps[step].chargeEndText);
    }
    if (use.usesCount) {
      AppendWord(text, kCountName + std::to_string(step), steps[step].cycleCountText);
    }
  }
  for (const SafetyName& entry : kSafetyNames) {
    AppendWord(text, entry.name, SafetyText(safety, entry.field));
  }
  return text;
}

void ReadProgramExtras(const std::string& text, NumberedArray<ProgramStep, kStepCount>& steps,
                       SafetyLimits& safety) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    // An empty text with the kind Stop clears the field whatever the step's own kind is, so
    // nothing of the program held before stays.
    ValidateChargeEnd(steps[step], true, StepKind::Stop, "");
    ValidateCycleCount(steps[step], true, StepKind::Stop, "");
  }
  safety = SafetyLimits{};
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // Split at the first '=': "charge3=2000" gives the name "charge3" and the value "2000". A word
    // without one is passed over.
    const size_t equals = word.find('=');
    if (equals != std::string::npos) {
      TakeWord(word.substr(0, equals), word.substr(equals + 1), steps, safety);
    }
    at = end;
  }
}
