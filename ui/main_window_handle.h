// The main window, through which the run tick and the display sinks reach its
// controls by identifier (0 before it exists), and the status bar's parts.
#pragma once

#include "platform/window/window.h"

extern HWND MainWindowHandle;

// Parts of the status bar: the tick's time, the port name, messages.
inline constexpr WPARAM kStatusPartTime = 0;
inline constexpr WPARAM kStatusPartPort = 1;
inline constexpr WPARAM kStatusPartMessage = 2;
