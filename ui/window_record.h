// The one window class that every top-level window of the program belongs
// to, and the per-window record whose handler gives each window its kind.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

struct WindowRecord {
  WNDPROC handler;  // the window kind's message handler
  UINT timerId;     // a window timer the window keeps for itself
  int16_t quitCode; // posted as the quit code when the window is destroyed, unless 0
  char text[256];   // the profile name or channel title the creator gives
  int16_t channel;  // the channel a program setup window edits
};

inline constexpr char kWindowClassName[] = "TELVORANTDIALOG";

// The program's module instance.
extern HINSTANCE ProgramInstance;

// During WM_CREATE (first call): copies the creator's template from the
// CREATESTRUCTA into a new record owned by the window, quitCode 1. Otherwise
// the window's record, or NULL before WM_CREATE and after WM_DESTROY.
WindowRecord* GetWindowRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The class procedure: forwards every message to the record's handler and
// frees the record at WM_DESTROY, posting its quit code if not 0.
LRESULT ProgramWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How a top-level window of the program's class is created.
struct ProgramWindowFrame {
  DWORD exStyle;
  const char* title;
  DWORD style;
  int width;
  int height;
};

// Creates a window of the program's class over `owner` at the window
// system's default place, its record copied from `recordTemplate`, and shows
// it; NULL when it could not be created.
HWND OpenProgramWindow(WindowRecord recordTemplate, const ProgramWindowFrame& frame, HWND owner);

// Registers "TELVORANTDIALOG" (icons 2003/2004 must be registered pictures);
// false when RegisterClassExA fails.
bool RegisterProgramWindowClass();
void UnregisterProgramWindowClass();
