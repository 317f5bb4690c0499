// The default handling every window procedure falls back on, sending and
// posting messages, and the window text operations built on them.
#include "platform/window/window_core.h"

namespace {

LRESULT SystemCommand(HWND window, WPARAM command) {
  // The system uses the low four bits of the command for itself, so they are masked off: 0xF063
  // still counts as SC_CLOSE, 0xF060.
  switch (command & 0xFFF0) {
    // Goes through the window's own procedure, which can keep the window open by handling WM_CLOSE
    // itself; passed on to DefWindowProcA, the message destroys the window.
    case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

LRESULT SetText(HWND window, LPARAM text) {
  Window* target = WindowOf(window);
  if (target == nullptr) {
    return FALSE;
  }
  const char* newText = reinterpret_cast<const char*>(text);
  // The window keeps its own copy, so the caller's buffer may go afterwards. A null text empties
  // it.
  target->text.assign(newText != nullptr ? newText : "");
  Renderer().TextChanged(window);
  return TRUE;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* target = WindowOf(window);
  if (target == nullptr) {
    return 0;
  }
  switch (message) {
    // A zero answer to this message would mean that the window must not be created.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND: return SystemCommand(window, wParam);
    case WM_SETTEXT: return SetText(window, lParam);
    case WM_GETTEXT:
      return CopyText(target->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(target->text.size());
    case WM_SETFONT:
      target->font = reinterpret_cast<HFONT>(wParam);
      Renderer().FontChanged(window);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(target->font);
    // A window that takes no input leaves the focus where it is.
    case kInputClickMessage:
    case kInputFocusMessage:
      if (TakesInput(window)) {
        SetFocus(window);
      }
      return 0;
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

// A direct call that returns when the procedure does, without passing through the queue. A window
// that is gone gives 0, which the sender cannot tell from a procedure's own 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* target = WindowOf(window);
  if (target == nullptr || target->procedure == nullptr) {
    return 0;
  }
  return target->procedure(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Another thread cannot look at the windows; a message for one gone by
  // then is dropped when the queue takes it.
  if (!OnWindowsThread()) {
    // TRUE here says only that the message was handed over, not that its window exists.
    PostFromOtherThread(window, message, wParam, lParam);
    return TRUE;
  }
  // A null window is let through, as a message for the thread rather than for a window; any other
  // handle must be live.
  if (window != nullptr && WindowOf(window) == nullptr) {
    return FALSE;
  }
  PostToQueue(window, message, wParam, lParam);
  return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (WindowOf(window) == nullptr) {
    return FALSE;
  }
  // Sent as a message rather than stored directly, so a window procedure that handles WM_SETTEXT
  // itself sees the change.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int capacity) {
  if (WindowOf(window) == nullptr) {
    // Leaves an empty string, so a caller that ignores the result does not read old buffer
    // contents.
    if (buffer != nullptr && capacity > 0) {
      buffer[0] = '\0';
    }
    return 0;
  }
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window) {
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}
