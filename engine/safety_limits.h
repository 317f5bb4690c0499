// The bounds that protect a cell whatever its program says: tested at every
// service of a running channel, and the text a halt on one of them is told
// with. Nothing allocates.
#pragma once

#include <cstdint>

#include "engine/channel_table.h"
#include "engine/number_formats.h"

// The first bound of `limits` that this service's findings cross (Uw above,
// Uw below, the current's magnitude, the step's charge, the step's time, in
// that order), or a reason with limit None. A bound of 0 is none; Uw and the
// current are only tested when `measured`.
HaltReason CrossedSafetyLimit(const SafetyLimits& limits, bool measured, double uw,
                              double current, double stepCharge, int64_t stepSeconds);

// What crossed which bound: "Uw 4261 mV above the safety limit 4250 mV";
// empty for limit None.
SinkText HaltReasonText(const HaltReason& reason);
// "channel3 halted", and for a safety limit ": " and its reason, as in
// "channel3 halted: Uw 4261 mV above the safety limit 4250 mV".
SinkText HaltText(int16_t channel, const HaltReason& reason);
