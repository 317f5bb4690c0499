// Windows: the system's window operations, common controls, common dialogs
// and folder browser, with the layer's in front of a few: LoadIconA, so that
// the pictures compiled into the program (RegisterIconResource) load by
// number; the window class and extra values as the program writes them for
// 32-bit Windows (a class structure of 48 bytes, an address in 4 extra
// bytes): as on Linux, each started 4 extra bytes hold one pointer-sized
// value; the timers, which wait for the test clock while a test holds it;
// DispatchMessageA, so that the keys the program's windows act on reach
// them from the control with the focus, as the layer on Linux gives every
// key to the top-level window; GetMessageA, the boxes and the dialogs, so that the operator driver sees
// what they are opened with and answers them. The names lead to the layer's
// functions as in win32/clock.h.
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

inline UINT_PTR WindowsSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  return SetTimer(window, id, elapse, procedure);
}
inline BOOL WindowsKillTimer(HWND window, UINT_PTR id) { return KillTimer(window, id); }
inline BOOL WindowsGetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
  return GetMessageA(message, window, first, last);
}
inline LRESULT WindowsDispatchMessageA(const MSG* message) { return DispatchMessageA(message); }
inline int WindowsMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
inline BOOL WindowsGetSaveFileNameA(LPOPENFILENAMEA dialog) { return GetSaveFileNameA(dialog); }
inline BOOL WindowsGetOpenFileNameA(LPOPENFILENAMEA dialog) { return GetOpenFileNameA(dialog); }
inline LPITEMIDLIST WindowsSHBrowseForFolderA(LPBROWSEINFOA browse) {
  return SHBrowseForFolderA(browse);
}

HICON LayerLoadIconA(HINSTANCE instance, LPCSTR name);
ATOM LayerRegisterClassExA(const WNDCLASSEXA* windowClass);
LONG_PTR LayerGetWindowLongA(HWND window, int index);
LONG_PTR LayerSetWindowLongA(HWND window, int index, LONG_PTR value);
UINT_PTR LayerSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL LayerKillTimer(HWND window, UINT_PTR id);
BOOL LayerGetMessageA(LPMSG message, HWND window, UINT first, UINT last);
LRESULT LayerDispatchMessageA(const MSG* message);
int LayerMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL LayerGetSaveFileNameA(LPOPENFILENAMEA dialog);
BOOL LayerGetOpenFileNameA(LPOPENFILENAMEA dialog);
LPITEMIDLIST LayerSHBrowseForFolderA(LPBROWSEINFOA browse);

#define LoadIconA LayerLoadIconA
#define RegisterClassExA LayerRegisterClassExA
#define GetWindowLongA LayerGetWindowLongA
#define SetWindowLongA LayerSetWindowLongA
#define SetTimer LayerSetTimer
#define KillTimer LayerKillTimer
#define GetMessageA LayerGetMessageA
#define DispatchMessageA LayerDispatchMessageA
#define MessageBoxA LayerMessageBoxA
#define GetSaveFileNameA LayerGetSaveFileNameA
#define GetOpenFileNameA LayerGetOpenFileNameA
#define SHBrowseForFolderA LayerSHBrowseForFolderA
