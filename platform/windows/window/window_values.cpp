// Windows: the window class and the extra values in the 32-bit shapes the
// program writes them in, kept in the 64-bit system's pointer-sized slots;
// the classes registered, so that a reset of the tests can drop them.
#include <algorithm>
#include <vector>

#include "platform/windows/window/operator_layer.h"

namespace {

// Each started 4 bytes of the program's count is one slot of a pointer.
int SlotBytes(int programBytes) {
  return (programBytes + 3) / 4 * static_cast<int>(sizeof(LONG_PTR));
}

// Negative indexes (GWL_STYLE, GWLP_USERDATA, ...) are the system's own.
int SlotIndex(int index) {
  return index < 0 ? index : index / 4 * static_cast<int>(sizeof(LONG_PTR));
}

struct ProgramClass {
  ATOM atom;
  HINSTANCE instance;
};

std::vector<ProgramClass> programClasses;

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr) return WindowsRegisterClassExA(nullptr);
  WNDCLASSEXA systemClass = *windowClass;
  systemClass.cbSize = sizeof systemClass;
  systemClass.cbClsExtra = SlotBytes(windowClass->cbClsExtra);
  systemClass.cbWndExtra = SlotBytes(windowClass->cbWndExtra);
  const ATOM atom = WindowsRegisterClassExA(&systemClass);
  if (atom != 0) programClasses.push_back(ProgramClass{atom, systemClass.hInstance});
  return atom;
}

bool IsProgramClassWindow(HWND window) {
  const ATOM atom = static_cast<ATOM>(GetClassLongPtrA(window, GCW_ATOM));
  return std::any_of(programClasses.begin(), programClasses.end(),
                     [atom](const ProgramClass& known) { return known.atom == atom; });
}

void UnregisterProgramClasses() {
  for (const ProgramClass& known : programClasses) {
    UnregisterClassA(MAKEINTATOM(known.atom), known.instance);
  }
  programClasses.clear();
}

LONG_PTR GetWindowLongA(HWND window, int index) {
  return GetWindowLongPtrA(window, SlotIndex(index));
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  return SetWindowLongPtrA(window, SlotIndex(index), value);
}
