/*
 * Disables an owner window and enables it again when the window over it closes.
 */
#include "ui/owner_window.h"

void DisableOwner(HWND window) { EnableWindow(GetWindow(window, GW_OWNER), FALSE); }

LRESULT HandleOwnedWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 int closeButtonId) {
  switch (message) {
    case WM_COMMAND:
      if (wParam == static_cast<WPARAM>(closeButtonId)) {
        SendMessageA(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CLOSE:
      // The owner is enabled before this window is destroyed; otherwise Windows would activate
      // some other window.
      EnableWindow(GetWindow(window, GW_OWNER), TRUE);
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
