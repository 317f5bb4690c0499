// The profile list window: its layout from the client rectangle, filling the
// list from the store, and the six buttons' commands.
#include "ui/profile_list_window.h"

#include "settings/deleted_profiles.h"
#include "settings/profile_store.h"
#include "ui/about_window.h"
#include "ui/control_table.h"
#include "ui/main_window.h"
#include "ui/profile_editor_window.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace {

// Which side of the client rectangle a control's x is measured from.
enum class FromEdge { Left, Right };

// A control's row as measured in the client rectangle: x from the edge
// `xFrom`, y from the top; a width or height above 0 as given, otherwise the
// client's width or height plus it.
struct ListControl {
  ControlRow row;
  FromEdge xFrom;
};

constexpr DWORD kListBoxStyle = WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;
constexpr DWORD kButton = BS_PUSHBUTTON;

constexpr ListControl kListControls[] = {
    {{"LISTBOX", "", kListBoxId, 5, 5, -75, -10, kListBoxStyle, &NormalFont, nullptr,
      WS_EX_CLIENTEDGE},
     FromEdge::Left},
    {{"BUTTON", "Start!", kListStartButtonId, -65, 5, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
    {{"BUTTON", "New", kListNewButtonId, -65, 30, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
    {{"BUTTON", "Edit", kListEditButtonId, -65, 55, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
    {{"BUTTON", "Delete", kListDeleteButtonId, -65, 80, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
    {{"BUTTON", "Exit", kListExitButtonId, -65, 105, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
    {{"BUTTON", "About", kListAboutButtonId, -65, 130, 60, 20, kButton, &NormalFont, nullptr},
     FromEdge::Right},
};

constexpr char kNoSelectionMessage[] = "Select profile first!";
constexpr char kWarningTitle[] = "Warning";

int ExtentFrom(int given, int clientExtent) { return given > 0 ? given : clientExtent + given; }

ControlRow PlacedInClient(const ListControl& control, const RECT& client) {
  ControlRow row = control.row;
  row.x += control.xFrom == FromEdge::Left ? client.left : client.right;
  row.y += client.top;
  row.width = ExtentFrom(row.width, client.right - client.left + 1);
  row.height = ExtentFrom(row.height, client.bottom - client.top + 1);
  return row;
}

void CreateListControls(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  for (const ListControl& control : kListControls) {
    CreateControlRow(window, PlacedInClient(control, client), FontRedraw::Deferred);
  }
}

void FillProfileList(HWND window) {
  SendDlgItemMessageA(window, kListBoxId, LB_RESETCONTENT, 0, 0);
  for (const ProfileName& name : ListProfiles()) {
    SendDlgItemMessageA(window, kListBoxId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.text));
  }
}

// False, after the warning, when nothing is selected.
bool GetSelectedName(HWND window, ProfileName& name) {
  const LRESULT selected = SendDlgItemMessageA(window, kListBoxId, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) {
    MessageBoxA(window, kNoSelectionMessage, kWarningTitle, MB_ICONWARNING);
    return false;
  }
  // Every item came from ListProfiles, so it fits a listed name.
  SendDlgItemMessageA(window, kListBoxId, LB_GETTEXT, static_cast<WPARAM>(selected),
                      reinterpret_cast<LPARAM>(name.text));
  return true;
}

// The list hands over only once the main window exists: closing it with
// nothing else open would leave the program running with no window at all.
void StartSelectedProfile(HWND window, WindowRecord& record) {
  ProfileName name;
  if (!GetSelectedName(window, name)) {
    return;
  }
  if (OpenMainWindow(nullptr, name.text) == nullptr) {
    return;
  }
  record.quitCode = 0;
  SendMessageA(window, WM_CLOSE, 0, 0);
}

void EditSelectedProfile(HWND window) {
  ProfileName name;
  if (GetSelectedName(window, name)) {
    OpenProfileEditorWindow(window, name.text);
  }
}

// The profile is kept as an export file first, so that it can come back.
void DeleteSelectedProfile(HWND window) {
  ProfileName name;
  if (!GetSelectedName(window, name)) {
    return;
  }
  KeepDeletedProfile(name.text);
  if (DeleteProfile(name.text)) {
    FillProfileList(window);
  }
}

void RunListCommand(HWND window, WindowRecord& record, WPARAM command) {
  switch (command) {
    case kListStartButtonId:
      StartSelectedProfile(window, record);
      break;
    case kListNewButtonId:
      OpenProfileEditorWindow(window, "");
      break;
    case kListEditButtonId:
      EditSelectedProfile(window);
      break;
    case kListDeleteButtonId:
      DeleteSelectedProfile(window);
      break;
    case kListExitButtonId:
      SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    case kListAboutButtonId:
      OpenAboutWindow(window);
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT ProfileListHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      CreateListControls(window);
      FillProfileList(window);
      return 0;
    case WM_ENABLE:
      FillProfileList(window);
      return 0;
    case WM_COMMAND:
      RunListCommand(window, *record, wParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND OpenProfileListWindow(HWND owner) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = ProfileListHandler;
  return OpenProgramWindow(
      recordTemplate, {WS_EX_DLGMODALFRAME, "Profile - Telvorant", WS_SYSMENU, 280, 200}, owner);
}
