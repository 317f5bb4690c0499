// One service of one channel: the link check and its reports, the current
// kept off for a stopped channel, and for a running one the data-file header,
// the measurement, live values, due rows, the step's end conditions and the
// walk through the program.
#pragma once

#include <cstdint>

// Advances channel `channel` by one service at `now` (whole epoch seconds).
// False exactly when this call halted the channel: at a Stop step, or where
// the program would begin a second cycle within this one service (it never
// rests: a Cycle step at step 1, or every step ending as it begins), which
// halts the channel as a Stop step does instead of looping without end.
bool ServiceChannel(int16_t channel, int64_t now);
