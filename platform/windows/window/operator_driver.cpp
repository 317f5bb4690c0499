// Windows: the operator driver on the system's own windows. Input goes in as
// the system's messages for it (a click as BM_CLICK, typing as the edit's
// replaced selection, a user's choice as the selection and the notification
// the control sends, keys and the close box as their messages), posted where
// the system would post them; reading asks each control as the system lets a
// program ask it.
#include "platform/window/operator_driver.h"

#include <cstdio>
#include <cstdlib>

#include "platform/windows/window/operator_layer.h"

namespace {

// Works on windows of the calling thread, since SetFocus, GetFocus and the message queue belong to
// one thread. Clicks, keys, mouse input and notifications are only queued: a true result means
// posted, and the program reacts once ProcessPendingMessages dispatches them. Text, selections and
// sizes change at once, and the reading functions also ask directly, so they can see a state from
// before the queued messages ran. ResetWindowSystem comes first in a test, because it changes the
// thread's desktop and empties what an earlier test left.
constexpr int kMaxPendingMessages = 1000000;

bool ClassIs(HWND window, const char* name) {
  char className[64] = "";
  GetClassNameA(window, className, sizeof className);
  return lstrcmpiA(className, name) == 0;
}

bool IsComboBox(HWND window) { return ClassIs(window, WC_COMBOBOXA); }
bool IsListBox(HWND window) { return ClassIs(window, WC_LISTBOXA); }

// It and every window it lies in enabled and visible.
bool TakesInput(HWND window) {
  if (!IsWindow(window) || !IsWindowVisible(window)) return false;
  // IsWindowVisible already takes the parents into account, but IsWindowEnabled looks at one
  // window only, hence the walk. GA_PARENT ignores owners, so a dialog still takes input while its
  // owner is disabled.
  for (HWND inside = window; inside != nullptr; inside = GetAncestor(inside, GA_PARENT)) {
    if (inside == GetDesktopWindow()) break;
    if (!IsWindowEnabled(inside)) return false;
  }
  return true;
}

// GA_ROOT follows parents, not owners, so an owned dialog counts as top-level and a child control
// does not.
bool IsTopLevel(HWND window) {
  return IsWindow(window) && GetAncestor(window, GA_ROOT) == window;
}

// Setting a selection by message makes the control send no notification, so Choose supplies it
// here. Being posted, it reaches the parent after the selection is already in place.
void Notify(HWND control, WORD code) {
  PostMessageA(GetParent(control), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

// Each coordinate travels as a signed 16-bit half: -5 becomes 0xFFFB and is read back as -5 by a
// receiver that sign-extends it. Values outside -32768 to 32767 wrap.
LPARAM PointParameter(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                    static_cast<WORD>(static_cast<short>(y)));
}

bool PostMouse(HWND window, UINT message, WPARAM keys, int x, int y) {
  if (!TakesInput(window)) return false;
  PostMessageA(window, message, keys, PointParameter(x, y));
  return true;
}

// The reported length leaves out the terminating null that the control also writes, so the buffer
// is one byte longer and is cut back afterwards. A bad index gives a negative length and an empty
// result.
std::string ItemText(HWND control, int index) {
  const bool combo = IsComboBox(control);
  const LRESULT length =
      SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int ItemCount(HWND control) {
  if (IsComboBox(control)) return static_cast<int>(SendMessageA(control, CB_GETCOUNT, 0, 0));
  if (IsListBox(control)) return static_cast<int>(SendMessageA(control, LB_GETCOUNT, 0, 0));
  // Zero for any other class makes Choose refuse every index and ControlItems return an empty
  // list.
  return 0;
}

BOOL CALLBACK CollectProgramWindow(HWND window, LPARAM list) {
  if (IsProgramClassWindow(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Destroyed without a message to the program: its procedures are taken away
// first, as the layer on Linux drops its windows.
BOOL CALLBACK Silence(HWND window, LPARAM) {
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
  return TRUE;
}

// The test program's windows on a desktop of its own: test programs run at
// once would otherwise take each other's activation and keyboard focus.
void UseOwnDesktop() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string name = "Telvorant tests " + std::to_string(GetCurrentProcessId());
  const HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  // SetThreadDesktop fails once the thread has windows or hooks, so this must run before the first
  // window is created. On failure the thread stays on its current desktop. The handle is kept open
  // because the thread goes on using it.
  if (desktop != nullptr) SetThreadDesktop(desktop);
}

}  // namespace

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // GetWindowTextLengthA may report more than the text needs; the count actually copied decides
  // the final size.
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

void FailLoudly(const char* what, const char* detail) {
  std::fprintf(stderr, "operator driver: %s: %s\n", what, detail);
  std::fflush(stderr);
  std::abort();
}

void ResetWindowSystem() {
  UseOwnDesktop();
  // The order matters: a class cannot be unregistered while a window of it exists, so the windows
  // go first.
  for (const HWND window : TopLevelWindows()) {
    // Destroying an owner destroys its owned windows too, so a later handle in this list may
    // already be dead.
    if (!IsWindow(window)) continue;
    // DestroyWindow also sends WM_DESTROY to the children, so their procedures must be replaced
    // before the parent goes.
    EnumChildWindows(window, Silence, 0);
    Silence(window, 0);
    DestroyWindow(window);
  }
  UnregisterProgramClasses();
  ResetLayerTimers();
  ResetModalAnswers();
  MSG message{};
  // Drops leftover messages, a pending WM_QUIT included, so that the next test does not receive
  // them.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

bool ClickControl(HWND control) {
  if (!TakesInput(control)) return false;
  PostMessageA(control, BM_CLICK, 0, 0);
  return true;
}

// A missing item gives a null handle, which TakesInput refuses.
bool ClickDialogItem(HWND window, int id) { return ClickControl(GetDlgItem(window, id)); }

bool TypeText(HWND edit, const char* text) {
  // EM_REPLACESEL changes even a read-only edit, so the style has to be checked here.
  if (!ClassIs(edit, WC_EDITA) || (GetWindowLongPtrA(edit, GWL_STYLE) & ES_READONLY) != 0 ||
      !TakesInput(edit)) {
    return false;
  }
  SetFocus(edit);
  // From 0 to -1 selects everything, so the new text replaces the old instead of being added to
  // it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  return true;
}

namespace {

bool Choose(HWND control, int index, bool doubleClick) {
  // With three items, 0 to 2 are accepted; -1 and 3 are refused before the focus moves.
  if (!TakesInput(control) || index < 0 || index >= ItemCount(control)) return false;
  SetFocus(control);
  if (IsComboBox(control)) {
    SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(control, CBN_SELCHANGE);
    // A combo box ends here, so a double click on its item counts as a plain choice.
    return true;
  }
  SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // A list box tells its parent only when made to (LBS_NOTIFY).
  if ((GetWindowLongPtrA(control, GWL_STYLE) & LBS_NOTIFY) != 0) {
    Notify(control, LBN_SELCHANGE);
    // Queued after the selection change, so the parent handles the two in that order.
    if (doubleClick) Notify(control, LBN_DBLCLK);
  }
  return true;
}

}  // namespace

bool ChooseItem(HWND control, int index) { return Choose(control, index, false); }

bool DoubleClickItem(HWND control, int index) { return Choose(control, index, true); }

bool FocusControl(HWND control) {
  if (!TakesInput(control)) return false;
  SetFocus(control);
  return true;
}

bool PressKey(HWND window, UINT virtualKey) {
  if (!TakesInput(window)) return false;
  // The key goes where the keyboard's focus is, when that is in the window.
  const HWND focus = GetFocus();
  const HWND target =
      focus != nullptr && GetAncestor(focus, GA_ROOT) == GetAncestor(window, GA_ROOT) ? focus
                                                                                       : window;
  const UINT scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and bits 16 to 23 the scan code; the release also sets bits
  // 30 and 31. With scan code 0x0F, the press carries 0x000F0001 and the release 0xC00F0001.
  PostMessageA(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scanCode << 16)));
  PostMessageA(target, WM_KEYUP, virtualKey,
               static_cast<LPARAM>(1 | (scanCode << 16) | (3u << 30)));
  return true;
}

bool PressTab(HWND window) { return PressKey(window, VK_TAB); }

namespace {

// DefWindowProc turns SC_CLOSE into WM_CLOSE, so the program can still decline to close; true does
// not mean the window is gone.
bool PostSystemCommand(HWND window, WPARAM command) {
  if (!IsTopLevel(window) || !TakesInput(window)) return false;
  PostMessageA(window, WM_SYSCOMMAND, command, 0);
  return true;
}

}  // namespace

bool CloseWithCloseBox(HWND window) { return PostSystemCommand(window, SC_CLOSE); }

bool MinimizeWindow(HWND window) { return PostSystemCommand(window, SC_MINIMIZE); }

// A minimized window still counts as visible, so it passes the input check.
bool RestoreWindow(HWND window) { return PostSystemCommand(window, SC_RESTORE); }

bool ResizeWindow(HWND window, int clientWidth, int clientHeight) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  if (!IsTopLevel(window) || (style & WS_THICKFRAME) == 0 || clientWidth <= 0 ||
      clientHeight <= 0) {
    return false;
  }
  RECT frame{0, 0, clientWidth, clientHeight};
  // The rectangle grows outward from the client area, so left and top can become negative. With
  // 8-pixel side borders, a width of 300 becomes -8 to 308, hence the subtraction giving 316.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(style), GetMenu(window) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  return SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool PressMouse(HWND window, int x, int y) {
  return PostMouse(window, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
}

bool ReleaseMouse(HWND window, int x, int y) { return PostMouse(window, WM_LBUTTONUP, 0, x, y); }

bool MoveMouse(HWND window, int x, int y, bool buttonDown) {
  return PostMouse(window, WM_MOUSEMOVE, buttonDown ? MK_LBUTTON : 0, x, y);
}

// A single move goes straight to the end point, with no positions between.
bool DragMouse(HWND window, int fromX, int fromY, int toX, int toY) {
  return PressMouse(window, fromX, fromY) && MoveMouse(window, toX, toY, true) &&
         ReleaseMouse(window, toX, toY);
}

bool DoubleClickMouse(HWND window, int x, int y) {
  // The second press is a double click only for a class that asks for them.
  const bool wants = (GetClassLongPtrA(window, GCL_STYLE) & CS_DBLCLKS) != 0;
  // The system makes double clicks from real input, not from posted presses, so the whole sequence
  // of press, release, second press and release is spelled out.
  return PressMouse(window, x, y) && ReleaseMouse(window, x, y) &&
         PostMouse(window, wants ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, x, y) &&
         ReleaseMouse(window, x, y);
}

bool TurnWheel(HWND window, int x, int y, int notches) {
  if (!TakesInput(window)) return false;
  POINT point{x, y};
  // Wheel messages carry screen coordinates, unlike the button and move messages, which carry
  // client ones.
  ClientToScreen(window, &point);
  PostMessageA(window, WM_MOUSEWHEEL,
               MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))),
               PointParameter(point.x, point.y));
  return true;
}

int ProcessPendingMessages() {
  int count = 0;
  MSG message{};
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Taken only to see it: it stays for the program's own loop.
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      TranslateMessage(&message);
      // A key press dispatched here has first had its WM_CHAR queued by TranslateMessage, which a
      // later turn takes.
      DispatchMessageA(&message);
    } else if (!DispatchDueLayerTimer()) {
      break;
    }
    // Catches a loop that feeds itself, such as a window that never validates its paint area.
    if (++count > kMaxPendingMessages) {
      FailLoudly("messages keep coming", "more than a million without a pause");
    }
  }
  return count;
}

std::string ControlText(HWND control) {
  if (IsComboBox(control)) {
    const int selection = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
    return selection >= 0 ? ItemText(control, selection) : std::string();
  }
  return WindowText(control);
}

std::string ControlClassName(HWND control) {
  char name[256] = "";
  GetClassNameA(control, name, sizeof name);
  // Upper case lets callers compare names however the class was registered: "Button" reads as
  // "BUTTON".
  CharUpperA(name);
  return name;
}

// 0 is unchecked, 1 checked and 2 indeterminate.
int ControlCheck(HWND control) {
  return static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
}

bool ControlPushed(HWND control) {
  return (SendMessageA(control, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

bool ControlModified(HWND control) { return SendMessageA(control, EM_GETMODIFY, 0, 0) != 0; }

RECT ControlRect(HWND control) {
  RECT placement{};
  GetWindowRect(control, &placement);
  if ((GetWindowLongPtrA(control, GWL_STYLE) & WS_CHILD) != 0) {
    // Both corners are mapped together from screen to parent client coordinates: with the parent's
    // client origin at (100, 50), a corner at (110, 70) becomes (10, 20). Top-level windows keep
    // screen coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&placement), 2);
  }
  return placement;
}

// Looks at the control's own state only: a button in a disabled dialog is enabled here, yet
// ControlTakesInput is false.
bool ControlEnabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

bool ControlTakesInput(HWND control) { return TakesInput(control); }

bool ControlVisible(HWND control) { return IsWindowVisible(control) != FALSE; }

HICON ControlImage(HWND control) {
  if (ClassIs(control, WC_BUTTONA)) {
    return reinterpret_cast<HICON>(SendMessageA(control, BM_GETIMAGE, IMAGE_ICON, 0));
  }
  return reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
}

HBITMAP ControlBitmap(HWND control) {
  if (!ClassIs(control, WC_STATICA)) return nullptr;
  return reinterpret_cast<HBITMAP>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

// Null means the control draws with the system font.
HFONT ControlFont(HWND control) {
  return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
}

int ControlSelection(HWND control) {
  if (IsComboBox(control)) return static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
  if (IsListBox(control)) return static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
  // The same value as CB_ERR and LB_ERR, so "nothing selected" and "not a list" look alike.
  return -1;
}

std::vector<std::string> ControlItems(HWND control) {
  std::vector<std::string> items;
  for (int i = 0, count = ItemCount(control); i < count; ++i) items.push_back(ItemText(control, i));
  return items;
}

std::vector<int> StatusBarParts(HWND statusBar) {
  // With a zero count the bar only returns how many parts it has; the second call fills in their
  // right edges, where -1 means up to the bar's end.
  const int count = static_cast<int>(SendMessageA(statusBar, SB_GETPARTS, 0, 0));
  std::vector<int> parts(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0) {
    SendMessageA(statusBar, SB_GETPARTS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(parts.data()));
  }
  return parts;
}

std::vector<std::string> StatusBarTexts(HWND statusBar) {
  std::vector<std::string> texts;
  const size_t count = StatusBarParts(statusBar).size();
  for (size_t part = 0; part < count; ++part) {
    // The high word holds the drawing style, so only the low word is the length.
    const WORD length = LOWORD(SendMessageA(statusBar, SB_GETTEXTLENGTHA, part, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(statusBar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    texts.push_back(text);
  }
  return texts;
}

HWND FindTopLevelWindow(const char* title) {
  for (const HWND window : TopLevelWindows()) {
    // The title must match exactly, case included; the first match wins.
    if (WindowText(window) == title) return window;
  }
  return nullptr;
}

// The program's own: windows of the classes it registered, not the system's
// helpers on the thread.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  // The callback finishes before this returns, so passing the local list's address is enough. The
  // result is a snapshot whose handles can go stale.
  EnumThreadWindows(GetCurrentThreadId(), CollectProgramWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}
