// The STATIC class: text with its alignment, sunken frames, icons and bitmaps.
#include "platform/window/window_core.h"

namespace {

// Stores the new icon before telling the renderer, so a renderer that reads the window at once
// finds it. The old icon is returned, not destroyed.
LRESULT SetImage(HWND handle, Window& control, HICON image) {
  const HICON previous = control.image;
  control.image = image;
  Renderer().StateChanged(handle);
  return reinterpret_cast<LRESULT>(previous);
}

// The static keeps the handle only: the caller owns the bitmap.
LRESULT SetBitmap(HWND handle, Window& control, HBITMAP bitmap) {
  // The replaced handle goes back to the caller, which can then delete that bitmap.
  const HBITMAP previous = control.bitmap;
  control.bitmap = bitmap;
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
    // Here the icon travels in wParam; in STM_SETIMAGE wParam holds the image kind and lParam the
    // handle.
    case STM_SETICON: return SetImage(window, *control, reinterpret_cast<HICON>(wParam));
    case STM_GETICON: return reinterpret_cast<LRESULT>(control->image);
    case STM_SETIMAGE:
      if (wParam == IMAGE_BITMAP) {
        return SetBitmap(window, *control, reinterpret_cast<HBITMAP>(lParam));
      }
      // Icon and bitmap are separate fields, so setting one leaves the other in place. Other
      // kinds, such as IMAGE_CURSOR, change nothing and give 0.
      return wParam == IMAGE_ICON ? SetImage(window, *control, reinterpret_cast<HICON>(lParam)) : 0;
    case STM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) {
        return reinterpret_cast<LRESULT>(control->bitmap);
      }
      return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(control->image) : 0;
    case kInputClickMessage:
      // A click reaches the parent only from a static that asked for it with SS_NOTIFY and takes
      // input. For identifier 105, wParam is 0x00000069, since STN_CLICKED is 0.
      if ((control->style & SS_NOTIFY) != 0 && TakesInput(window)) {
        SendMessageA(control->parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(control->id), STN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
