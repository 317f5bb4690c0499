// Windows: the system's window operations, common controls, common dialogs
// and folder browser, with the layer's in front of a few: LoadIconA, so that
// the pictures compiled into the program (RegisterIconResource) load by
// number, and the window class and extra values as the program writes them
// for 32-bit Windows (a class structure of 48 bytes, an address in 4 extra
// bytes): as on Linux, each started 4 extra bytes hold one pointer-sized
// value. The names lead to the layer's functions as in win32/clock.h.
#pragma once

#include "win32/win_types.h"

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

// The room SHGetPathFromIDListA's buffer must have: the system's path limit.
inline constexpr int kShellPathCapacity = MAX_PATH;

inline HICON WindowsLoadIconA(HINSTANCE instance, LPCSTR name) {
  return LoadIconA(instance, name);
}

inline ATOM WindowsRegisterClassExA(const WNDCLASSEXA* windowClass) {
  return RegisterClassExA(windowClass);
}

HICON LayerLoadIconA(HINSTANCE instance, LPCSTR name);
ATOM LayerRegisterClassExA(const WNDCLASSEXA* windowClass);
LONG_PTR LayerGetWindowLongA(HWND window, int index);
LONG_PTR LayerSetWindowLongA(HWND window, int index, LONG_PTR value);

#define LoadIconA LayerLoadIconA
#define RegisterClassExA LayerRegisterClassExA
#define GetWindowLongA LayerGetWindowLongA
#define SetWindowLongA LayerSetWindowLongA
