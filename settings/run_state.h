// Run states in the profile, beside the programs: one REG_SZ value
// "RunState" + the channel number per running channel, holding
// "phase=1 step=3 cycle=14 runStart=... stepStart=... nextSample=...
// fileSize=... file=<data-file path>", a Hold step's controller as
// "holdMicroamps=... holdMicroohms=...", the moment the state was taken and
// the step's charge as "inForce=... stepMicroampHours=...", and a halt on a
// safety limit as "haltLimit=... haltFound=... haltBound=..." before the
// path. Times are UTC. The numbers come in any order before
// the path, which takes the rest of the text; names a reader does not know
// are passed over, so a later program may add its own. A store without these
// values reads as before.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/resume.h"

// Whether a profile value's name is that of a channel's run state, in any
// letter case.
bool IsRunStateValueName(std::string_view name);

// False when the profile or the value is missing or does not hold a whole
// state (every number and a path).
bool ReadRunState(const char* profileName, int16_t channel, RunStateRecord& state);
bool WriteRunState(const char* profileName, int16_t channel, const RunStateRecord& state);
void ClearRunState(const char* profileName, int16_t channel);

// The run-state sink: the channel's state written into the profile in use
// while the channel runs (its data file flushed to disk first), kept with
// its reason once the program halted it on a safety limit, removed once it
// has stopped otherwise; nothing before a profile is loaded.
void StoreRunState(int16_t channel);
// The same for a state taken where the channel's record lives (the station's
// thread, which has flushed the data file already): `state` while `running`
// or halted on a safety limit, removed when neither.
void KeepRunState(int16_t channel, bool running, const RunStateRecord& state);
