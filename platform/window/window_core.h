// The window core's own tables: every window by handle, the classes, and the
// helpers the operations share. Internal to platform/window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/renderer.h"
#include "platform/window/window.h"

// The built-in control classes; None for registered classes.
enum class ControlClass { None, Button, Static, Edit, ComboBox, ListBox, StatusBar };

struct WindowClassEntry {
  std::string name;
  ATOM atom;
  WNDPROC procedure;
  int windowExtraBytes;
  UINT style;
  HINSTANCE instance;
  HICON icon;
  HICON smallIcon;
  HCURSOR cursor;
  HBRUSH background;
  ControlClass control;
};

struct StatusPart {
  int right;  // client x of the right edge; -1 reaches the right edge
  std::string text;
};

struct Window {
  bool destroying = false;
  HWND handle = nullptr;
  WindowClassEntry* windowClass = nullptr;
  WindowKind kind = WindowKind::TopLevel;
  WNDPROC procedure = nullptr;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // creation order, which is also the tab order
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  RECT placement{};  // outer: parent client coordinates, or screen for top-level
  bool minimized = false;
  std::string text;
  HFONT font = nullptr;
  std::vector<LONG_PTR> extra;
  void* rendererData = nullptr;
  // Built-in control state.
  int check = 0;
  bool pushed = false;
  HICON image = nullptr;
  HBITMAP bitmap = nullptr;  // statics: the bitmap of STM_SETIMAGE / IMAGE_BITMAP
  bool modified = false;
  int textLimit = 0;
  std::vector<std::string> items;
  int selection = -1;
  std::vector<StatusPart> parts;
};

// --- Layer-private messages: the operator's input as it comes off the queue.
// They lie in the registered-message range, which this layer never hands out.
inline constexpr UINT kInputClickMessage = 0xFF01;
inline constexpr UINT kInputTypedMessage = 0xFF02;   // EN_CHANGE follows
inline constexpr UINT kInputChooseMessage = 0xFF03;  // wParam item, lParam double click
inline constexpr UINT kInputFocusMessage = 0xFF04;

// --- Window table ---

Window* WindowOf(HWND handle);
// Top-level windows in creation order.
const std::vector<HWND>& TopLevelWindowList();
HWND TopLevelOf(HWND handle);
bool IsDescendantOrSelf(HWND ancestor, HWND handle);
// It and every window it lies in exist, are visible and enabled.
bool TakesInput(HWND handle);
bool AnyWindowOfClass(const WindowClassEntry* windowClass);
WindowRenderer& Renderer();
void ResetWindowTable();

// --- Classes ---

WindowClassEntry* FindWindowClass(LPCSTR nameOrAtom);
void ResetWindowClasses();

// The built-in controls' procedures.
LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StatusBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// How many characters the operator may type into an edit.
int EditTextLimit(const Window& edit);

// --- Placement ---

RECT FrameOf(const Window& window);  // thickness of each side of the frame
int ClientWidth(const Window& window);
int ClientHeight(const Window& window);
// The screen position of a window's client area origin.
POINT ClientOriginOnScreen(const Window& window);
RECT DefaultTopLevelPlacement(int x, int y, int width, int height);
void ResetDefaultPlacements();
// Sets the outer rectangle, tells the renderer, and sends WM_MOVE / WM_SIZE
// for what changed.
void PlaceWindow(HWND handle, RECT placement);
// Shows a top-level window as activated: it takes the focus unless the focus
// is in it already.
void ActivateWindow(HWND handle);

// --- Focus ---

// Forgets the focus without messages when it lies in `handle` (destruction).
void DropFocusWithin(HWND handle);
void ResetFocus();

// --- Queue and timers ---

void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The next posted message, the quit message (when `takeQuit`) or due timer
// that matches the filter; false when there is none. Input is not collected.
bool TakeNextMessage(MSG* message, HWND filter, UINT first, UINT last, bool remove, bool takeQuit);
// Milliseconds until the next timer is due: 0 when one is due, kWaitForever
// when there is none.
DWORD TimeToNextTimer();
bool TakeDueTimer(MSG* message, HWND filter, UINT first, UINT last, bool remove);
bool TimerProcedureMatches(HWND window, UINT_PTR id, TIMERPROC procedure);
void KillWindowTimers(HWND window);
// How many messages have been dispatched so far (the headless renderer's
// measure of progress).
unsigned long long DispatchedMessageCount();
void ResetMessageQueue();
void ResetTimers();

// Runs the layer's own message loop until the renderer reports `dialog`
// answered, or closes it with button 0 once a termination signal came. The
// quit message is left for the program's own loop.
void RunModalLoop(DialogToken dialog, DialogAnswer* answer);
// Whether the caller is the windows' thread: the one that last reset the
// queue, or the program's first.
bool OnWindowsThread();
// What other threads posted, moved into the queue in the order posted.
void PostFromOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Termination signals ---

// Ends the windows' thread's wait (a screen renderer watches the pipe); safe
// from any thread.
void WakeWindowsThread();

bool TerminationSignalCaught();
// The first time after a termination signal: logs it and destroys every
// top-level window. Called by GetMessageA, never inside a window procedure
// that a box interrupted.
void EndOnTerminationSignal();

// --- Graphics objects and dialogs ---

void ResetGraphicsObjects();
void ResetModalDialogs();

// --- Texts ---

// Copies `text` into `buffer` of `capacity` bytes, cut to fit and
// zero-terminated; returns the characters copied.
int CopyText(const std::string& text, char* buffer, int capacity);
// Prints what was waiting on standard error and aborts.
[[noreturn]] void FailLoudly(const char* what, const char* detail);
