// The hold's controller. Each measurement moves the current by part of the
// step that would bring Uw to the held voltage across the cell's estimated
// resistance. Only the series resistance answers within one service, so the
// estimate comes from the voltage change that a change of current made
// between two services close in time, and only from changes large enough to
// stand above the converter's 1.25 mV steps; until then the default is the
// resistance across which the starting current drops 40 mV, a cell's usual
// drop at its charge rate. Rises are slow and bounded (the RC pair relaxing
// after a cut asks for some), cuts are not.
#include "engine/hold_control.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond the held voltage by more than this, the current is at least halved.
constexpr double kOvershootMillivolts = 20.0;
// The share of the full correction taken per measurement: a resistance
// estimated up to twice too low still settles without swinging.
constexpr double kCorrectionShare = 0.5;
constexpr double kDefaultDropMillivolts = 40.0;
constexpr double kLeastResistance = 0.01;    // ohms
constexpr double kGreatestResistance = 5.0;  // ohms
// A voltage change of four converter steps gives the resistance to a quarter.
constexpr double kLeastEstimateChange = 5.0;  // mV
// Measurements further apart (the link was down, say) have seen the cell
// drift more than the current moved it.
constexpr int64_t kLongestEstimateGap = 2;  // s
// A rise between two settings stays below 2 % of the starting current even
// after the source rounds it to its code.
constexpr double kLargestRiseShare = 0.01;

double DirectionSign(const HoldControl& control) { return control.charging ? 1.0 : -1.0; }

double DefaultResistance(double startMagnitude) {
  if (startMagnitude <= 0.0) {
    return kGreatestResistance;
  }
  return std::clamp(kDefaultDropMillivolts / startMagnitude, kLeastResistance,
                    kGreatestResistance);
}

void EstimateResistance(HoldControl& control, double uwChange, double magnitudeChange) {
  if (std::fabs(uwChange) < kLeastEstimateChange || magnitudeChange == 0.0) {
    return;
  }
  const double resistance = uwChange / magnitudeChange;
  if (resistance > 0.0) {
    control.resistance = std::clamp(resistance, kLeastResistance, kGreatestResistance);
  }
}

}  // namespace

HoldControl BeginHold(double heldVoltage, bool charging, double startCurrent) {
  HoldControl control{};
  control.heldVoltage = heldVoltage;
  control.charging = charging;
  control.startMagnitude = std::max(0.0, DirectionSign(control) * startCurrent);
  control.magnitude = control.startMagnitude;
  control.savedMagnitude = control.startMagnitude;
  control.resistance = DefaultResistance(control.startMagnitude);
  return control;
}

double HoldCurrent(const HoldControl& control) {
  return DirectionSign(control) * control.magnitude;
}

HoldDecision TakeHoldMeasurement(HoldControl& control, double uw, double measuredCurrent,
                                 int64_t time) {
  const double sign = DirectionSign(control);
  const double measuredMagnitude = sign * measuredCurrent;
  if (control.measured && time - control.lastTime <= kLongestEstimateGap) {
    EstimateResistance(control, sign * (uw - control.lastUw),
                       measuredMagnitude - control.lastMagnitude);
  }
  control.measured = true;
  control.lastUw = uw;
  control.lastMagnitude = measuredMagnitude;
  control.lastTime = time;

  const double beyond = sign * (uw - control.heldVoltage);
  double next = control.magnitude - kCorrectionShare * beyond / control.resistance;
  const bool overshoot = beyond > kOvershootMillivolts;
  if (overshoot) {
    next = std::min(next, control.magnitude / 2.0);
  }
  next = std::min(next, control.magnitude + kLargestRiseShare * control.startMagnitude);
  control.magnitude = std::clamp(next, 0.0, control.startMagnitude);
  return {HoldCurrent(control), overshoot};
}
