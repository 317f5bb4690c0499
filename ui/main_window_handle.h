// The main window, through which the run tick and the display sinks reach its
// controls by identifier (0 before it exists), and the controls the run tick
// writes.
#pragma once

#include "platform/window/window.h"

extern HWND MainWindowHandle;

// A channel row's controls are channel * 100 + column.
constexpr int RowControlId(int channel, int column) { return 100 * channel + column; }
inline constexpr int kStartButtonColumn = 9;
inline constexpr int kStatusBarId = 195;
// Parts of the status bar: the tick's time, the port name, messages.
inline constexpr WPARAM kStatusPartTime = 0;
inline constexpr WPARAM kStatusPartPort = 1;
inline constexpr WPARAM kStatusPartMessage = 2;
