/*
 * Derives a Hold step's controller from the channel's program: the limit texts choose voltage and
 * direction, and the preceding step supplies the starting current. A resume builds that same fresh
 * controller first, then overlays the kept values.
 */
#include "engine/hold_step.h"

#include <algorithm>

bool HoldsUpperLimit(const ProgramStep& step) { return step.uUpText[0] != '\0'; }

double HeldVoltage(const ProgramStep& step) {
  return HoldsUpperLimit(step) ? step.uUp : step.uLow;
}

namespace {

double HoldStartCurrent(const ChannelRecord& record) {
  const ProgramStep& step = record.steps[record.currentStep];
  // Step 1 has no predecessor, so this must precede the read at currentStep - 1.
  if (record.currentStep <= 1 || (step.uUpText[0] == '\0' && step.uLowText[0] == '\0')) {
    return 0.0;
  }
  const ProgramStep& before = record.steps[record.currentStep - 1];
  const StepKind feeding = HoldsUpperLimit(step) ? StepKind::Charge : StepKind::Discharge;
  return before.kind == feeding ? before.current : 0.0;
}

}  // namespace

HoldControl BeginHoldOfStep(const ChannelRecord& record) {
  const ProgramStep& step = record.steps[record.currentStep];
  return BeginHold(HeldVoltage(step), HoldsUpperLimit(step), HoldStartCurrent(record));
}

HoldControl ResumeHoldOfStep(const ChannelRecord& record, double magnitude, double resistance) {
  HoldControl control = BeginHoldOfStep(record);
  // With a start of 500 mA, a kept 620 becomes 500.
  control.magnitude = std::clamp(magnitude, 0.0, control.startMagnitude);
  control.savedMagnitude = control.magnitude;
  if (resistance > 0.0) {
    control.resistance = resistance;
  }
  return control;
}
