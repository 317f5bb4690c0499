// The About window: the emblem and the version text with an "OK" button,
// modal towards its owner.
#pragma once

#include "platform/window/window.h"

void OpenAboutWindow(HWND owner);
LRESULT AboutWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
