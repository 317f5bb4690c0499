// One service of one channel: the link check and its reports, the current
// kept off for a stopped channel, and for a running one the data-file header,
// the measurement, live values, due rows, the step's end conditions, the
// safety limits and the walk through the program.
#pragma once

#include <cstdint>

// Advances channel `channel` by one service at `now` (whole epoch seconds
// of the engine's steady clock). The step's end conditions and the channel's
// safety limits are tested at every service; the charge the step moves is
// counted at every service too. False exactly when this call halted the
// channel: at a Stop step, on a safety limit (its current switched off and
// its row written in this call; the record's `halt` says which), or where
// the program would begin a second cycle within this one service (it never
// rests: a Cycle step at step 1, or every step ending as it begins), which
// halts the channel as a Stop step does instead of looping without end.
bool ServiceChannel(int16_t channel, int64_t now);
