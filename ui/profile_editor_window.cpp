// The profile editor window: its layout, filling the fields from the store,
// the folder browser, port detection, and "Save" with its checks.
#include "ui/profile_editor_window.h"

#include <cstdio>
#include <cstring>

#include "buslink/bus_port.h"
#include "settings/profile_store.h"
#include "ui/control_table.h"
#include "ui/owner_window.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace {

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kField = ES_AUTOHSCROLL;
constexpr DWORD kButton = BS_PUSHBUTTON;

constexpr ControlRow kEditorControls[] = {
    {"STATIC", "Profile name:", 100, 5, 10, 70, 15, kLabel, &NormalFont, nullptr},
    {"EDIT", "", kEditorNameFieldId, 75, 8, 200, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"STATIC", "Data path:", 102, 5, 55, 70, 15, kLabel, &NormalFont, nullptr},
    {"EDIT", "", kEditorDataPathFieldId, 75, 53, 200, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"BUTTON", "Browse", kEditorBrowseButtonId, 280, 53, 60, 20, kButton, &NormalFont, nullptr},
    {"STATIC", "COM-port:", 105, 5, 80, 70, 15, kLabel, &NormalFont, nullptr},
    {"EDIT", "", kEditorPortFieldId, 75, 78, 60, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"BUTTON", "Detect", kEditorDetectButtonId, 140, 78, 60, 20, kButton, &NormalFont, nullptr},
    {"STATIC", "Channels:", 110, 5, 105, 70, 15, kLabel, &NormalFont, nullptr},
    {"EDIT", "", kEditorChannelsFieldId, 75, 103, 60, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"BUTTON", "Save", kEditorSaveButtonId, 200, 145, 60, 20, kButton, &NormalFont, nullptr},
    {"BUTTON", "Cancel", kEditorCancelButtonId, 275, 145, 60, 20, kButton, &NormalFont, nullptr},
};

constexpr UINT kWarning = MB_ICONWARNING;
constexpr char kErrorTitle[] = "Error!";
constexpr char kNoNameMessage[] = "You should provide the profile name";
constexpr char kLongNameMessage[] = "The profile name may have at most 79 characters";
constexpr char kBadChannelsMessage[] = "Enter correct number of channels";
constexpr char kNoCardMessage[] = "TQ-Inteface card not detected";
constexpr char kBrowsePrompt[] = "Choose DATA folder";
constexpr char kLongFolderMessage[] = "The folder's path is longer than 4095 bytes";

constexpr UINT kHighestChannelCount = 10;
// Room for a profile name of 79 characters and one more, which tells a name
// too long to be listed; for each of the other texts of 279, zero included.
constexpr int kNameFieldCapacity = 81;
constexpr size_t kLongestName = kListedNameCapacity - 1;
constexpr int kTextFieldCapacity = 280;

// A value absent from the store leaves its field as created, which is empty.
void ShowStoredText(HWND window, int fieldId, const ProfileText& text) {
  if (text.present) {
    SetDlgItemTextA(window, fieldId, text.text);
  }
}

void ShowStoredProfile(HWND window, const char* name) {
  const ProfileValues values = ReadProfileValues(name);
  ShowStoredText(window, kEditorNameFieldId, values.name);
  ShowStoredText(window, kEditorChannelsFieldId, values.channels);
  ShowStoredText(window, kEditorPortFieldId, values.port);
  ShowStoredText(window, kEditorDataPathFieldId, values.dataPath);
}

void BrowseForDataFolder(HWND window) {
  char displayName[MAX_PATH] = "";
  BROWSEINFOA browse{};
  browse.hwndOwner = window;
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = displayName;
  browse.lpszTitle = kBrowsePrompt;
  browse.ulFlags = 0;
  browse.lpfn = nullptr;
  const LPITEMIDLIST folder = SHBrowseForFolder(&browse);
  if (folder == nullptr) {
    return;
  }
  char path[kShellPathCapacity];
  if (SHGetPathFromIDList(folder, path)) {
    SetDlgItemTextA(window, kEditorDataPathFieldId, path);
  } else if (displayName[0] != '\0') {
    // A folder with a name but no path the program can keep.
    MessageBoxA(window, kLongFolderMessage, kErrorTitle, kWarning);
  }
  CoTaskMemFree(folder);
}

// The scan blocks for as long as it takes (every port that opens costs a
// resynchronisation), so the operator sees the busy cursor meanwhile.
void DetectCardPort(HWND window) {
  PortText portName;
  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const bool found = DetectBusPort(portName);
  // Put back before either outcome, so the failure message does not appear under the busy cursor.
  // A port found only fills the field; Save stores it.
  SetCursor(previous);
  if (found) {
    SetDlgItemTextA(window, kEditorPortFieldId, portName);
  } else {
    MessageBoxA(window, kNoCardMessage, kErrorTitle, kWarning);
  }
}

bool ChannelCountIsValid(HWND window) {
  // The flag tells a real 0 from text that is no number. Read as unsigned, an empty field and "-1"
  // fail the translation, while "0" and "11" translate but miss the range 1 to 10. The main window
  // relies on that limit, as its label table ends at channel 10.
  BOOL translated = FALSE;
  const UINT count = GetDlgItemInt(window, kEditorChannelsFieldId, &translated, FALSE);
  return translated && count >= 1 && count <= kHighestChannelCount;
}

// The field accepts blanks after the digits, but a stored count is read back
// with nothing after its digits; without them the profile opens with the
// count that was checked instead of falling back to ten channels.
void DropTrailingBlanks(char* text) {
  // Works from the end: "8  " becomes "8", and a text of blanks only becomes empty. Testing length
  // first keeps length - 1 from wrapping below zero, as size_t is unsigned.
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') {
    text[--length] = '\0';
  }
}

void SaveProfile(HWND window) {
  char name[kNameFieldCapacity];
  GetDlgItemTextA(window, kEditorNameFieldId, name, sizeof name);
  if (std::strlen(name) > kLongestName) {
    MessageBoxA(window, kLongNameMessage, kErrorTitle, kWarning);
    return;
  }
  if (name[0] == '\0') {
    MessageBoxA(window, kNoNameMessage, kErrorTitle, kWarning);
  }
  if (!ChannelCountIsValid(window)) {
    MessageBoxA(window, kBadChannelsMessage, kErrorTitle, kWarning);
    return;
  }
  ProfileKeyPath keyPath;
  if (!OpenOrCreateProfileKey(name, keyPath)) {
    return;
  }
  char channels[kTextFieldCapacity];
  char port[kTextFieldCapacity];
  char dataPath[kDataPathCapacity];
  GetDlgItemTextA(window, kEditorChannelsFieldId, channels, sizeof channels);
  GetDlgItemTextA(window, kEditorPortFieldId, port, sizeof port);
  GetDlgItemTextA(window, kEditorDataPathFieldId, dataPath, sizeof dataPath);
  DropTrailingBlanks(channels);
  if (!WriteProfileValues(keyPath.text, name, channels, port, dataPath)) {
    return;
  }
  SendMessageA(window, WM_CLOSE, 0, 0);
}

void RunEditorCommand(HWND window, WPARAM command) {
  // Compares the whole wParam, so only messages with code 0 in the high word match. An edit
  // field's notifications, such as EN_CHANGE, carry a nonzero code and fall to the default.
  switch (command) {
    case kEditorBrowseButtonId:
      BrowseForDataFolder(window);
      break;
    case kEditorDetectButtonId:
      DetectCardPort(window);
      break;
    case kEditorSaveButtonId:
      SaveProfile(window);
      break;
    case kEditorCancelButtonId:
      SendMessageA(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT ProfileEditorHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      record->quitCode = 0;
      // Paired with the WM_CLOSE branch of HandleOwnedWindowMessage, which enables the owner
      // again; without that the profile list would stay dead to input.
      DisableOwner(window);
      CreateControlRows(window, kEditorControls, FontRedraw::Deferred);
      ShowStoredProfile(window, record->text);
      return 0;
    case WM_COMMAND:
      RunEditorCommand(window, wParam);
      return 0;
    default:
      return HandleOwnedWindowMessage(window, message, wParam, lParam, kEditorCancelButtonId);
  }
}

HWND OpenProfileEditorWindow(HWND owner, const char* name) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = ProfileEditorHandler;
  // The text ends with a zero even when the name is too long and gets cut.
  std::snprintf(recordTemplate.text, sizeof recordTemplate.text, "%s", name);
  const char* title = name[0] != '\0' ? "Edit - Profile" : "New - Profile";
  return CreateWindowExA(WS_EX_DLGMODALFRAME, kWindowClassName, title,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT,
                         CW_USEDEFAULT, 360, 205, owner, nullptr, ProgramInstance, &recordTemplate);
}
