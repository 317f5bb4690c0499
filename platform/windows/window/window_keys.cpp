// Windows: Tab, Return and Escape pressed in a control go to the program's
// window the control lies in, which moves the focus, accepts or cancels
// itself (the layer on Linux gives every key to the top-level window). The
// system would give them to the control alone, which has no use for them.
#include "platform/windows/window/operator_layer.h"

namespace {

bool IsWindowKey(const MSG& message) {
  return message.message == WM_KEYDOWN &&
         (message.wParam == VK_TAB || message.wParam == VK_RETURN || message.wParam == VK_ESCAPE);
}

}  // namespace

LRESULT DispatchMessageA(const MSG* message) {
  if (message != nullptr && message->hwnd != nullptr && IsWindowKey(*message)) {
    const HWND window = GetAncestor(message->hwnd, GA_ROOT);
    if (window != message->hwnd && IsProgramClassWindow(window)) {
      MSG toWindow = *message;
      toWindow.hwnd = window;
      return WindowsDispatchMessageA(&toWindow);
    }
  }
  return WindowsDispatchMessageA(message);
}
