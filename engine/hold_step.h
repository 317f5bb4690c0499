// A Hold step as the program gives it: which limit it holds, the current it
// takes over from the step before it, and its controller begun afresh or put
// back after a resume.
#pragma once

#include "engine/channel_table.h"
#include "engine/hold_control.h"

// The upper limit is held when it is given, the lower one otherwise.
bool HoldsUpperLimit(const ProgramStep& step);
double HeldVoltage(const ProgramStep& step);

// The controller of the Hold step in force on `record`, starting from the
// current of the Charge (or Discharge) before it; after any other step, or
// without a limit to hold, it has nothing to go on and stays at 0, so the
// step ends at its first sample.
HoldControl BeginHoldOfStep(const ChannelRecord& record);

// The same, going on from a setting and a resistance that a run state kept:
// the setting no higher than the start, a resistance of 0 or less as unknown.
HoldControl ResumeHoldOfStep(const ChannelRecord& record, double magnitude, double resistance);
