// The profile list: the first window, listing the stored profiles by name.
// It starts the main window for one of them, opens the profile editor and the
// About window, and ends the program when it is closed without "Start!".
#pragma once

#include "platform/window/window.h"

inline constexpr int kListBoxId = 100;
inline constexpr int kListStartButtonId = 101;
inline constexpr int kListNewButtonId = 102;
inline constexpr int kListEditButtonId = 103;
inline constexpr int kListDeleteButtonId = 104;
inline constexpr int kListExitButtonId = 105;
inline constexpr int kListAboutButtonId = 106;

// Opens and shows the list over `owner` (none at start-up).
HWND OpenProfileListWindow(HWND owner = nullptr);

LRESULT ProfileListHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
