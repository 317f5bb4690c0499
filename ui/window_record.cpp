// The window class that all of the program's top-level windows share, and the
// record each one keeps in its window extra bytes from WM_CREATE to
// WM_DESTROY. The class's sizes are given as 32-bit Windows has them.
#include "ui/window_record.h"

#include "ui/shared_resources.h"

HINSTANCE ProgramInstance = GetModuleHandleA(nullptr);

namespace {

constexpr int kRecordIndex = 0;
// Room for one address; a window's extra values are pointer-sized here.
constexpr int kWindowExtraBytes = 4;
// COLOR_MENU + 1, the class background as a colour number.
constexpr std::intptr_t kBackgroundColour = COLOR_MENU + 1;
// The structure size as written for 32-bit Windows.
constexpr UINT kWindowClassSize = 48;

WindowRecord* StoredRecord(HWND window) {
  return reinterpret_cast<WindowRecord*>(GetWindowLongA(window, kRecordIndex));
}

// A window created without a template keeps no record and gets the default
// handling throughout.
WindowRecord* AdoptTemplate(HWND window, LPARAM lParam) {
  const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  const auto* recordTemplate = static_cast<const WindowRecord*>(creation->lpCreateParams);
  if (recordTemplate == nullptr) {
    return nullptr;
  }
  auto* record = new WindowRecord(*recordTemplate);
  record->quitCode = 1;
  SetWindowLongA(window, kRecordIndex, reinterpret_cast<LONG_PTR>(record));
  return record;
}

}  // namespace

WindowRecord* GetWindowRecord(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_CREATE && StoredRecord(window) == nullptr) {
    return AdoptTemplate(window, lParam);
  }
  return StoredRecord(window);
}

LRESULT ProgramWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  const int16_t quitCode = record != nullptr ? record->quitCode : 0;
  const LRESULT result = record != nullptr ? record->handler(window, message, wParam, lParam)
                                           : DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_DESTROY) {
    delete record;
    SetWindowLongA(window, kRecordIndex, 0);
    if (quitCode != 0) {
      PostQuitMessage(quitCode);
    }
  }
  return result;
}

HWND OpenProgramWindow(WindowRecord recordTemplate, const ProgramWindowFrame& frame, HWND owner) {
  const HWND window = CreateWindowExA(frame.exStyle, kWindowClassName, frame.title, frame.style,
                                      CW_USEDEFAULT, CW_USEDEFAULT, frame.width, frame.height,
                                      owner, nullptr, ProgramInstance, &recordTemplate);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOW);
  }
  return window;
}

bool RegisterProgramWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = kWindowClassSize;
  windowClass.style = 0;
  windowClass.lpfnWndProc = ProgramWindowProcedure;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = kWindowExtraBytes;
  windowClass.hInstance = ProgramInstance;
  windowClass.hIcon = EmblemIcon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundColour);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  windowClass.hIconSm = SmallEmblemIcon;
  return RegisterClassExA(&windowClass) != 0;
}

void UnregisterProgramWindowClass() { UnregisterClassA(kWindowClassName, ProgramInstance); }
