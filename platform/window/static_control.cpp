// The STATIC class: text with its alignment, sunken frames, and icons.
#include "platform/window/window_core.h"

namespace {

LRESULT SetImage(HWND handle, Window& control, HICON image) {
  const HICON previous = control.image;
  control.image = image;
  Renderer().StateChanged(handle);
  return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* control = WindowOf(window);
  if (control == nullptr) {
    return 0;
  }
  switch (message) {
    case STM_SETICON: return SetImage(window, *control, reinterpret_cast<HICON>(wParam));
    case STM_GETICON: return reinterpret_cast<LRESULT>(control->image);
    case STM_SETIMAGE:
      if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP) {
        return 0;
      }
      return SetImage(window, *control, reinterpret_cast<HICON>(lParam));
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(control->image);
    case kInputClickMessage:
      if ((control->style & SS_NOTIFY) != 0 && TakesInput(window)) {
        SendMessageA(control->parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(control->id), STN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
