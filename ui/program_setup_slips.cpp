// The plausibility check of a program at "Set": each row's current and limits
// against what the step's kind does with them and what the board can drive.
#include "ui/program_setup_slips.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "board/board_operations.h"
#include "engine/channel_table.h"
#include "settings/step_parameters.h"
#include "ui/program_setup_window.h"

namespace {

struct ProgramSlip {
  int fieldId;       // the setup window's field the slip is in
  std::string text;  // one line of the warning
};

constexpr char kSlipsTitle[] = "Check the program";
constexpr char kSlipsQuestion[] = "Set the program anyway?";
constexpr UINT kSlipsStyle = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
// Limits are millivolts: no cell is tested this low, a limit in volts is.
constexpr double kLowestLikelyLimit = 100.0;
constexpr int kFieldReadCapacity = 254;

// "Discharge step 3"; "Step 3" for a kind the list does not name.
std::string StepName(StepKind kind, int16_t step) {
  const auto code = static_cast<int16_t>(kind);
  const std::string number = std::to_string(step);
  if (code < 0 || code >= static_cast<int16_t>(std::size(kStepKindLabels))) {
    return "Step " + number;
  }
  return std::string(kStepKindLabels[code]) + " step " + number;
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A number typed into a field; false for the empty text and non-numbers.
bool EnteredNumber(const char* text, double& value) {
  return text[0] != '\0' && ParseDecimalNumber(text, value);
}

void FindCurrentSlips(int16_t step, StepKind kind, const char* text,
                      std::vector<ProgramSlip>& slips) {
  double current = 0.0;
  if (!FieldUseOf(kind).usesCurrent || !EnteredNumber(text, current)) {
    return;
  }
  const int field = StepControlId(step, kCurrentFieldOffset);
  const std::string name = StepName(kind, step);
  if (kind == StepKind::Charge && current < 0.0) {
    slips.push_back({field, name + " has a negative current: it will discharge the cell"});
  } else if (kind == StepKind::Discharge && current > 0.0) {
    slips.push_back({field, name + " has a positive current: it will charge the cell"});
  }
  if (std::fabs(current) > kLargestRangeMilliamperes) {
    slips.push_back({field, name + " has a current of " + NumberText(current) +
                                " mA, above the board's largest range of " +
                                NumberText(kLargestRangeMilliamperes) + " mA"});
  }
}

bool LooksLikeVolts(bool entered, double limit) {
  return entered && limit != 0.0 && limit < kLowestLikelyLimit;
}

void FindLimitSlips(int16_t step, StepKind kind, const StepFieldTexts& texts,
                    std::vector<ProgramSlip>& slips) {
  if (!FieldUseOf(kind).usesLimits) {
    return;
  }
  double uLow = 0.0;
  double uUp = 0.0;
  const bool hasLow = EnteredNumber(texts.uLow, uLow);
  const bool hasUp = EnteredNumber(texts.uUp, uUp);
  const int lowField = StepControlId(step, kLowerLimitFieldOffset);
  const std::string name = StepName(kind, step);
  if (LooksLikeVolts(hasLow, uLow)) {
    slips.push_back({lowField, name + " has a lower limit of " + NumberText(uLow) +
                                   " mV: limits are in millivolts"});
  }
  if (LooksLikeVolts(hasUp, uUp)) {
    slips.push_back({StepControlId(step, kUpperLimitFieldOffset),
                     name + " has an upper limit of " + NumberText(uUp) +
                         " mV: limits are in millivolts"});
  }
  if (hasLow && hasUp && uLow > uUp) {
    slips.push_back(
        {lowField, name + " has its lower limit above its upper limit: it ends at its first sample"});
  }
}

std::string FieldText(HWND window, int16_t step, int offset) {
  char text[kFieldReadCapacity];
  GetDlgItemTextA(window, StepControlId(step, offset), text, kFieldReadCapacity);
  return text;
}

std::string SlipsMessage(const std::vector<ProgramSlip>& slips) {
  std::string message;
  for (const ProgramSlip& slip : slips) {
    message += slip.text + "\n";
  }
  return message + "\n" + kSlipsQuestion;
}

// The slips of row `step` in field order; texts that are not numbers are
// left to the validation.
void FindStepSlips(int16_t step, StepKind kind, const StepFieldTexts& texts,
                   std::vector<ProgramSlip>& slips) {
  FindCurrentSlips(step, kind, texts.current, slips);
  FindLimitSlips(step, kind, texts, slips);
}

}  // namespace

bool ConfirmProgramSlips(HWND window) {
  std::vector<ProgramSlip> slips;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    const auto kind = static_cast<StepKind>(SendDlgItemMessageA(
        window, StepControlId(step, kKindListOffset), CB_GETCURSEL, 0, 0));
    const std::string current = FieldText(window, step, kCurrentFieldOffset);
    const std::string uLow = FieldText(window, step, kLowerLimitFieldOffset);
    const std::string uUp = FieldText(window, step, kUpperLimitFieldOffset);
    FindStepSlips(step, kind, {current.c_str(), uLow.c_str(), uUp.c_str(), ""}, slips);
  }
  if (slips.empty() ||
      MessageBoxA(window, SlipsMessage(slips).c_str(), kSlipsTitle, kSlipsStyle) == IDYES) {
    return true;
  }
  SetFocus(GetDlgItem(window, slips.front().fieldId));
  return false;
}
