// The constant-voltage hold: the card's channels are current sources, so a
// Hold step keeps the cell at a voltage by setting the current anew after
// every measurement. Plain state and pure functions; nothing allocates.
#pragma once

#include <cstdint>

// One channel's hold in progress. Currents are kept as magnitudes in the
// hold's direction, so a setting can never change sign.
struct HoldControl {
  double heldVoltage;       // mV
  bool charging;            // true: the upper limit is held and the current is above 0
  double startMagnitude;    // mA; no setting is ever above it
  double magnitude;         // mA, the setting in force
  double resistance;        // ohms, the cell's estimated resistance
  bool measured;            // a measurement has been taken into account
  double lastUw;            // mV, that measurement's Uw
  double lastMagnitude;     // mA, its measured current in the hold's direction
  int64_t lastTime;         // s, when it was taken
  double savedMagnitude;    // mA, the setting the last stored run state holds
};

// What a measurement makes of the hold.
struct HoldDecision {
  double current;  // mA with its sign: the next setting
  bool atOnce;     // the cell is well beyond the held voltage: set it now, not at the next service
};

// A hold of `heldVoltage` that starts from `startCurrent`; a start current of
// the wrong sign for the direction starts (and keeps) the hold at 0.
HoldControl BeginHold(double heldVoltage, bool charging, double startCurrent);

// The setting in force, with its sign.
double HoldCurrent(const HoldControl& control);

// Takes a measurement made at the setting in force (Uw in mV, the measured
// current in mA with its sign, at `time` in seconds) and decides the next
// setting, which it also makes the setting in force.
HoldDecision TakeHoldMeasurement(HoldControl& control, double uw, double measuredCurrent,
                                 int64_t time);
