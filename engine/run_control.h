// What the operator does to a channel's run: start it into a data file, stop
// it, send it to its next step or to a chosen one. The operations change the
// channel's record and leave the work to its next service, except the start,
// which services the channel at once.
#pragma once

#include <cstdint>

#include "engine/channel_table.h"

// The channel is running, or its step 1 is neither Stop nor Cycle.
bool CanStart(int16_t channel);
// Starts the channel into `fileName` at `now` and services it once; true when
// it runs afterwards. A running channel goes on untouched (true); an empty or
// missing name, or a program that cannot start, changes nothing (false).
bool StartChannel(int16_t channel, const char* fileName, int64_t now);
// True when the channel was running and now is not.
bool StopChannel(int16_t channel);
// Makes the next service begin the step after the one in force (a new cycle
// after step 8); false, changing nothing, for a channel that is not running
// or whose run has not yet begun (started while the link was down).
bool NextStep(int16_t channel);
// Makes the next service begin step `step` (1..8) of the current cycle; false
// as for NextStep, and for a step outside 1..8.
bool GoToStep(int16_t channel, int16_t step);
// Gives the record its own copy of `fileName` as its data file.
void TakeDataFileName(ChannelRecord& record, const char* fileName);
// The file of the channel's last start, or null before its first start; valid
// until the channel's next successful start.
const char* GetDataFileName(int16_t channel);
