// Windows: the window class and the extra values in the 32-bit shapes the
// program writes them in, kept in the 64-bit system's pointer-sized slots.
#include "platform/window/window.h"

namespace {

// Each started 4 bytes of the program's count is one slot of a pointer.
int SlotBytes(int programBytes) {
  return (programBytes + 3) / 4 * static_cast<int>(sizeof(LONG_PTR));
}

// Negative indexes (GWL_STYLE, GWLP_USERDATA, ...) are the system's own.
int SlotIndex(int index) {
  return index < 0 ? index : index / 4 * static_cast<int>(sizeof(LONG_PTR));
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr) return WindowsRegisterClassExA(nullptr);
  WNDCLASSEXA systemClass = *windowClass;
  systemClass.cbSize = sizeof systemClass;
  systemClass.cbClsExtra = SlotBytes(windowClass->cbClsExtra);
  systemClass.cbWndExtra = SlotBytes(windowClass->cbWndExtra);
  return WindowsRegisterClassExA(&systemClass);
}

LONG_PTR GetWindowLongA(HWND window, int index) {
  return GetWindowLongPtrA(window, SlotIndex(index));
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  return SetWindowLongPtrA(window, SlotIndex(index), value);
}
