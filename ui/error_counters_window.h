// The error counters window: the bus link's five counters, refreshed five
// times a second, modal towards its owner.
#pragma once

#include "platform/window/window.h"

void OpenErrorCountersWindow(HWND owner);
LRESULT ErrorCountersWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
