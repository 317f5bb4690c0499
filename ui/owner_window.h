// A window opened over another keeps its owner disabled while it is open, as
// a modal dialog does, and gives it back when it closes.
#pragma once

#include "platform/window/window.h"

void DisableOwner(HWND window);

// What a window over its owner does with the messages its handler leaves:
// `closeButtonId` closes it, other commands do nothing, and closing enables
// the owner again.
LRESULT HandleOwnedWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 int closeButtonId);
