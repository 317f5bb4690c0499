/*
 * Opens a small window and answers its messages. The opener puts the handler into a window record
 * and passes it on with the title, style and size. On WM_CREATE the handler builds the controls
 * from the table and disables the owner, which makes the window modal; other messages, with the OK
 * button's identifier, go to the handler shared by owned windows.
 */
#include "ui/about_window.h"

#include "ui/control_table.h"
#include "ui/owner_window.h"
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
      DisableOwner(window);
      return 0;
    default:
      return HandleOwnedWindowMessage(window, message, wParam, lParam, kOkButtonId);
  }
}

void OpenAboutWindow(HWND owner) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = AboutWindowHandler;
  OpenProgramWindow(recordTemplate,
                    {WS_EX_DLGMODALFRAME, "About - Telvorant", WS_CAPTION | WS_SYSMENU, 200, 125},
                    owner);
}
