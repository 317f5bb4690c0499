// The periodic callback of the main window's 60 ms thread timer: one channel
// serviced per tick, round-robin over the profile's channels, with the halt
// of a channel and the time of each new pass shown in the main window.
#pragma once

#include "platform/window/window.h"

// Only `time` (milliseconds since the system started) is used.
void RunTick(HWND window, UINT message, UINT_PTR timerId, DWORD time);
