// The operator's input as renderers and the operator driver report it. Each
// input is checked at once (a hidden or disabled window, or one inside a
// disabled window, takes none) and queued as a message; the procedures act on
// it when it is dispatched.
#include <algorithm>
#include <cstring>

#include "platform/window/window_core.h"

namespace {

// False for an unknown handle as well as for a child, so the callers below can use it as their
// existence check.
bool IsTopLevel(HWND window) { return WindowOf(window) != nullptr && TopLevelOf(window) == window; }

// Also false when the handle names no window, which lets InputChoose read the item list straight
// after this check.
bool IsList(HWND window) {
  const Window* target = WindowOf(window);
  return target != nullptr &&
         (target->kind == WindowKind::ComboBox || target->kind == WindowKind::ListBox);
}

}  // namespace

bool InputClick(HWND control) {
  if (!TakesInput(control)) {
    return false;
  }
  PostToQueue(control, kInputClickMessage, 0, 0);
  return true;
}

// The text changes here, before the message is dispatched, so two calls in a row leave both queued
// messages seeing the second text. Null text empties the edit; read-only edits refuse.
bool InputTyped(HWND edit, const char* text) {
  Window* target = WindowOf(edit);
  if (target == nullptr || target->kind != WindowKind::Edit || !TakesInput(edit) ||
      (target->style & ES_READONLY) != 0) {
    return false;
  }
  const char* typed = text != nullptr ? text : "";
  // Text beyond the edit's limit is cut off, not refused: with a limit of 5, "abcdefg" is stored
  // as "abcde".
  target->text.assign(typed, std::min(std::strlen(typed),
                                      static_cast<std::size_t>(EditTextLimit(*target))));
  // Only the change from unmodified to modified is reported to the renderer; further typing leaves
  // the flag as it is.
  if (!target->modified) {
    target->modified = true;
    Renderer().StateChanged(edit);
  }
  PostToQueue(edit, kInputTypedMessage, 0, 0);
  return true;
}

bool InputChoose(HWND control, int index, bool doubleClick) {
  // The order matters: IsList proves the window exists before its items are read, and negative
  // indexes are turned away before the unsigned comparison.
  if (!IsList(control) || !TakesInput(control) || index < 0 ||
      static_cast<std::size_t>(index) >= WindowOf(control)->items.size()) {
    return false;
  }
  PostToQueue(control, kInputChooseMessage, static_cast<WPARAM>(index), doubleClick ? 1 : 0);
  return true;
}

bool InputFocus(HWND control) {
  if (!TakesInput(control)) {
    return false;
  }
  PostToQueue(control, kInputFocusMessage, 0, 0);
  return true;
}

bool InputKey(HWND window, UINT virtualKey) {
  if (!TakesInput(window)) {
    return false;
  }
  // The key goes to the top-level window even when a control was named; the final 1 is the repeat
  // count.
  PostToQueue(TopLevelOf(window), WM_KEYDOWN, virtualKey, 1);
  return true;
}

bool InputCloseBox(HWND window) {
  if (!IsTopLevel(window) || !TakesInput(window)) {
    return false;
  }
  PostToQueue(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return true;
}

bool InputMinimized(HWND window, bool minimized) {
  if (!IsTopLevel(window) || !TakesInput(window)) {
    return false;
  }
  PostToQueue(window, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
  return true;
}

// Only the position changes: a window at (100, 50, 500, 350) moved to 10, 20 becomes (10, 20, 410,
// 320).
bool InputMoved(HWND window, int left, int top) {
  Window* target = WindowOf(window);
  if (target == nullptr || !IsTopLevel(window)) {
    return false;
  }
  const LONG width = target->placement.right - target->placement.left;
  const LONG height = target->placement.bottom - target->placement.top;
  target->placement = RECT{left, top, left + width, top + height};
  return true;
}

bool InputResized(HWND window, int clientWidth, int clientHeight) {
  Window* target = WindowOf(window);
  if (target == nullptr || !IsTopLevel(window) || (target->style & WS_THICKFRAME) == 0 ||
      clientWidth <= 0 || clientHeight <= 0) {
    return false;
  }
  // The placement is the outer rectangle, so the frame is added around the client size. With a
  // sizing frame and caption, a 400 by 300 client gives 408 by 327 outside; left and top stay put.
  const RECT frame = FrameOf(*target);
  target->placement.right = target->placement.left + frame.left + clientWidth + frame.right;
  target->placement.bottom = target->placement.top + frame.top + clientHeight + frame.bottom;
  PostToQueue(window, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(static_cast<WORD>(clientWidth), static_cast<WORD>(clientHeight)));
  return true;
}

namespace {

// Each coordinate is kept as a signed 16-bit value, so a point left of or above the client area
// survives: -5 is packed as 0xFFFB and reads back as -5 when taken as a short.
LPARAM PointParameter(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Reads the window without a null check, so call it only after TakesInput has accepted the handle.
bool WantsDoubleClicks(HWND window) {
  const Window* target = WindowOf(window);
  return target->windowClass != nullptr && (target->windowClass->style & CS_DBLCLKS) != 0;
}

}  // namespace

bool InputMouseButton(HWND window, int x, int y, bool down, bool doubleClick) {
  if (!TakesInput(window)) {
    return false;
  }
  // A release is WM_LBUTTONUP whatever doubleClick says; that flag counts only for a press.
  const UINT message = !down ? WM_LBUTTONUP
                             : doubleClick && WantsDoubleClicks(window) ? WM_LBUTTONDBLCLK
                                                                        : WM_LBUTTONDOWN;
  PostToQueue(window, message, down ? MK_LBUTTON : 0, PointParameter(x, y));
  return true;
}

bool InputMouseMove(HWND window, int x, int y, bool buttonDown) {
  if (!TakesInput(window)) {
    return false;
  }
  PostToQueue(window, WM_MOUSEMOVE, buttonDown ? MK_LBUTTON : 0, PointParameter(x, y));
  return true;
}

bool InputMouseWheel(HWND window, int x, int y, int delta) {
  if (!TakesInput(window)) {
    return false;
  }
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages here. With the
  // client origin at (44, 63), the point (10, 5) is sent as (54, 68).
  const POINT origin = ClientOriginOnScreen(*WindowOf(window));
  // The turn sits in the high word as a signed value: -120 becomes 0xFF88.
  PostToQueue(window, WM_MOUSEWHEEL,
              MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
              PointParameter(origin.x + x, origin.y + y));
  return true;
}
