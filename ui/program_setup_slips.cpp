// The plausibility check at "Set": the slips of every row the window shows,
// found as a program file's warnings are, in one Yes/No box.
#include "ui/program_setup_slips.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/channel_table.h"
#include "settings/program_slips.h"
#include "ui/program_setup_window.h"

namespace {

constexpr char kSlipsTitle[] = "Check the program";
constexpr char kSlipsQuestion[] = "Set the program anyway?";
constexpr UINT kSlipsStyle = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr int kFieldReadCapacity = 254;

std::string FieldText(HWND window, int16_t step, int offset) {
  char text[kFieldReadCapacity] = "";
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

int SlipFieldOffset(StepField field) {
  switch (field) {
    case StepField::Current: return kCurrentFieldOffset;
    case StepField::LowerLimit: return kLowerLimitFieldOffset;
    case StepField::UpperLimit: return kUpperLimitFieldOffset;
    case StepField::Duration: return kDurationFieldOffset;
    case StepField::ChargeEnd: return kChargeEndFieldOffset;
    case StepField::Count: break;
  }
  return kCountFieldOffset;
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
    const std::string time = FieldText(window, step, kDurationFieldOffset);
    const std::string chargeEnd = FieldText(window, step, kChargeEndFieldOffset);
    FindStepSlips(step,
                  {kind, current.c_str(), uLow.c_str(), uUp.c_str(), time.c_str(),
                   chargeEnd.c_str()},
                  slips);
  }
  if (slips.empty() ||
      MessageBoxA(window, SlipsMessage(slips).c_str(), kSlipsTitle, kSlipsStyle) == IDYES) {
    return true;
  }
  const ProgramSlip& first = slips.front();
  SetFocus(GetDlgItem(window, StepControlId(first.step, SlipFieldOffset(first.field))));
  return false;
}
