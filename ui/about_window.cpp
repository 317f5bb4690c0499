#include "ui/about_window.h"

#include "ui/control_table.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace {

constexpr int kOkButtonId = 102;

constexpr ControlRow kAboutControls[] = {
    {"BUTTON", "OK", kOkButtonId, 70, 70, 60, 20, BS_PUSHBUTTON, &NormalFont, nullptr},
    {"STATIC", "Telvorant 3.0beta-20050119", -1, 10, 50, 180, 15, SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "", -1, 85, 15, 32, 32, SS_ICON, nullptr, &EmblemIcon},
};

}  // namespace

LRESULT AboutWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      record->quitCode = 0;
      CreateControlRows(window, kAboutControls);
      EnableWindow(GetWindow(window, GW_OWNER), FALSE);
      return 0;
    case WM_COMMAND:
      if (wParam == kOkButtonId) {
        SendMessageA(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CLOSE:
      EnableWindow(GetWindow(window, GW_OWNER), TRUE);
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void OpenAboutWindow(HWND owner) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = AboutWindowHandler;
  const HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, kWindowClassName, "About - Telvorant",
                                      WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 200,
                                      125, owner, nullptr, ProgramInstance, &recordTemplate);
  ShowWindow(window, SW_SHOW);
}
