// What the station tells the operator of its own accord: a serial adapter
// whose driver reports the modem lines late, and a pass over the channels
// longer than a running channel's sample period. Each once, in the status
// bar and the log.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Forgets what was told; part of the station's start.
void ResetStationChecks();
// After a service: a port the link has come up on for the first time is
// looked at once.
void CheckPortAdapter();
// At the end of a pass whose last service began at `time` (the tick count).
void CheckPassLength(int16_t channelCount, DWORD time);
