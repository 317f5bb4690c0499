// The periodic callback of the main window's 60 ms thread timer while the
// station runs inline: one channel serviced per tick, round-robin over the
// profile's channels; and the run tick's own texts in the main window, the
// halt of a channel and the time of each new pass, wherever the station runs.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// Only `time` (milliseconds since the system started) is used.
void RunTick(HWND window, UINT message, UINT_PTR timerId, DWORD time);

// The channel's start button back (not pushed, enabled) and `shown` in the
// status bar ("channel3 halted", or with the safety limit that halted it);
// the notices hear where the run ended, or of the halt and its `reason`.
void ShowHalt(int16_t channel, int32_t cycle, int16_t step, bool atStopStep, const char* shown,
              const char* reason);
// A new pass began after a service at `time`: part 0 of the status bar.
void ShowPassTime(DWORD time);
