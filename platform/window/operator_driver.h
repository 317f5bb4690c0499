// Acting as the operator under the headless renderer: tests click, type,
// choose, press Tab and close windows through the same input path the screen
// uses, answer message boxes and dialogs in advance, and read back what every
// control shows.
//
// A message box or dialog that opens with no answer queued, or a wait for
// input that nothing can ever end, prints what was waiting on standard error
// and aborts: a test fails loudly instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

// Back to the start-up state: every window, registered class, timer, queued
// message, created font and icon, queued answer and record is dropped without
// any message, the focus and the quit flag are cleared and the headless
// renderer is selected. Icon pictures registered by number stay.
void ResetWindowSystem();

// --- Input (each returns false when refused: the window is missing, hidden or
// disabled, or a window it lies in is) ---

bool ClickControl(HWND control);
bool ClickDialogItem(HWND window, int id);
// Focuses the edit and replaces its whole text, as typing does.
bool TypeText(HWND edit, const char* text);
bool ChooseItem(HWND control, int index);
bool DoubleClickItem(HWND control, int index);
bool FocusControl(HWND control);
bool PressKey(HWND window, UINT virtualKey);
bool PressTab(HWND window);
bool CloseWithCloseBox(HWND window);
bool MinimizeWindow(HWND window);
bool RestoreWindow(HWND window);
// The operator drags a resizable top-level window's frame to this client size.
bool ResizeWindow(HWND window, int clientWidth, int clientHeight);

// The mouse over a window, in its client coordinates.
bool PressMouse(HWND window, int x, int y);
bool ReleaseMouse(HWND window, int x, int y);
bool MoveMouse(HWND window, int x, int y, bool buttonDown = false);
// Press at the first point, move to the second with the button held, let go.
bool DragMouse(HWND window, int fromX, int fromY, int toX, int toY);
// Two clicks in quick succession at one point.
bool DoubleClickMouse(HWND window, int x, int y);
// `notches` turns of the wheel, positive away from the operator.
bool TurnWheel(HWND window, int x, int y, int notches);

// Dispatches every queued message and due timer (also those they cause)
// without waiting; returns how many were dispatched. WM_QUIT stays queued.
int ProcessPendingMessages();

// Called whenever the program waits for input (GetMessageA with nothing to
// do, or a modal loop between passes), so a test can act while the program's
// own loop runs. Empty: no such operator.
void SetIdleOperator(std::function<void()> act);

// --- Answers, used in the order queued ---

// While a box or dialog is open, its modal loop keeps running until
// `answerWhen` (if given) returns true; it is asked once per pass, so it may
// move a test clock or act on other windows.
using AnswerCondition = std::function<bool()>;

void AnswerNextMessageBox(int button, AnswerCondition answerWhen = {});
// `path` absolute, or relative to the dialog's initial folder; `filterIndex`
// 1-based, 0 keeps the filter the dialog opened with.
void AnswerNextSaveDialog(const char* path, DWORD filterIndex = 0, AnswerCondition answerWhen = {});
void CancelNextSaveDialog(AnswerCondition answerWhen = {});
void AnswerNextOpenDialog(const char* path, AnswerCondition answerWhen = {});
void CancelNextOpenDialog(AnswerCondition answerWhen = {});
void AnswerNextFolderDialog(const char* path, AnswerCondition answerWhen = {});
// A choice with no file-system path (such as a virtual folder).
void AnswerNextFolderDialogWithoutPath();
void CancelNextFolderDialog(AnswerCondition answerWhen = {});
// Answers queued and not yet used.
int PendingAnswers();

struct ShownMessageBox {
  HWND owner;
  std::string text;
  std::string title;
  UINT style;
  int answer;
};

struct ShownDialog {
  HWND owner;
  bool chooseFolder;
  std::string title;
  std::string initialFolder;
  std::string initialName;
  std::vector<std::string> filters;  // "description|pattern" each
  int filterIndex;                   // 0-based, at the start
  bool answered;                     // false: cancelled
  std::string path;                  // as answered
  bool openExisting;                 // an open-file dialog
};

// Every box and dialog shown since the last reset, oldest first.
const std::vector<ShownMessageBox>& ShownMessageBoxes();
const std::vector<ShownDialog>& ShownDialogs();
void ClearShownRecords();

// --- Reading what the operator sees ---

std::string ControlText(HWND control);  // combo boxes: the selected item's text
// The window's class name, in capitals ("BUTTON", "EDIT", ...).
std::string ControlClassName(HWND control);
int ControlCheck(HWND control);         // BST_ value
bool ControlPushed(HWND control);
bool ControlModified(HWND control);
RECT ControlRect(HWND control);  // as placed: parent client coordinates, or screen
bool ControlEnabled(HWND control);    // its own flag
bool ControlTakesInput(HWND control); // it and every window it lies in enabled and visible
bool ControlVisible(HWND control);
HICON ControlImage(HWND control);
HBITMAP ControlBitmap(HWND control);  // statics: the bitmap shown, or NULL
HFONT ControlFont(HWND control);
int ControlSelection(HWND control);
std::vector<std::string> ControlItems(HWND control);
std::vector<std::string> StatusBarTexts(HWND statusBar);
std::vector<int> StatusBarParts(HWND statusBar);
// The first top-level window with this title, or NULL.
HWND FindTopLevelWindow(const char* title);
std::vector<HWND> TopLevelWindows();
