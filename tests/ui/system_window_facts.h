// What the window system itself makes of the styles a window is created
// with: the layer on Linux keeps them as given; Windows gives a sunken static
// its static edge, keeps a drop-down combo box's scroll bar for the open list
// alone, and clips the siblings of windows that are not children. A drop-down
// combo box's window there is as high as the closed box shows itself, the
// height given being its open list's; a status bar draws in a font of its
// own when given none; the cursor is the one the window under the pointer
// asks for once a box has closed; and GetDlgItemInt (under Wine at least)
// reads the number a text starts with ("+3", "3x").
#pragma once

#include <cstring>

#include "platform/window/window.h"

#ifdef _WIN32
inline constexpr bool kComboBoxIsItsClosedHeight = true;
inline constexpr bool kStatusBarHasItsOwnFont = true;
inline constexpr bool kSystemSetsTheCursorAfterABox = true;
inline constexpr bool kDialogNumbersReadTheirLeadingNumber = true;
inline DWORD SystemStyle(const char* className, DWORD style) {
  if (std::strcmp(className, "COMBOBOX") == 0) return style & ~static_cast<DWORD>(WS_VSCROLL);
  if ((style & WS_CHILD) == 0) return style | WS_CLIPSIBLINGS;
  return style;
}
inline DWORD SystemExStyle(const char* className, DWORD style, DWORD exStyle) {
  if (std::strcmp(className, "STATIC") == 0 && (style & SS_SUNKEN) != 0) {
    return exStyle | WS_EX_STATICEDGE;
  }
  return exStyle;
}
#else
inline constexpr bool kComboBoxIsItsClosedHeight = false;
inline constexpr bool kStatusBarHasItsOwnFont = false;
inline constexpr bool kSystemSetsTheCursorAfterABox = false;
inline constexpr bool kDialogNumbersReadTheirLeadingNumber = false;
inline DWORD SystemStyle(const char*, DWORD style) { return style; }
inline DWORD SystemExStyle(const char*, DWORD, DWORD exStyle) { return exStyle; }
#endif
