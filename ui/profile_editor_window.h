// The profile editor: the name, data folder, serial port and channel count of
// one profile, read from the profile store when it opens and written back on
// "Save". Its owner, the profile list, stays disabled while it is open.
#pragma once

#include "platform/window/window.h"

inline constexpr int kEditorNameFieldId = 101;
inline constexpr int kEditorDataPathFieldId = 103;
inline constexpr int kEditorBrowseButtonId = 104;
inline constexpr int kEditorPortFieldId = 106;
inline constexpr int kEditorDetectButtonId = 107;
inline constexpr int kEditorSaveButtonId = 108;
inline constexpr int kEditorCancelButtonId = 109;
inline constexpr int kEditorChannelsFieldId = 111;

// Opens the editor over `owner` for the profile called `name`; an empty name
// makes a new profile. The window is created visible.
HWND OpenProfileEditorWindow(HWND owner, const char* name);

LRESULT ProfileEditorHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
