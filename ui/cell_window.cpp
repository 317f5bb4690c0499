/*
 * Asks for a cell's id, nominal capacity, mass and note, and hands the answer for one channel to a
 * callback. OpenCellWindow stores the callback in Answered and creates the window, whose WM_CREATE
 * builds the fields, fills in the channel's previous answers and disables the owner. Accept checks
 * and remembers the input, while the other ways out pass an empty RunCell. Both paths end in
 * Finish, which gives control back to the owner before it calls the callback.
 */
#include "ui/cell_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/channel_table.h"
#include "ui/control_table.h"
#include "ui/owner_window.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace {

constexpr DWORD kField = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr int kClientWidth = 260;
constexpr int kClientHeight = 135;
// Room for 255 characters and the closing null; longer input is cut when it is read.
constexpr int kFieldCapacity = 256;
constexpr char kInvalidTitle[] = "Error";

constexpr ControlRow kCellControls[] = {
    {"STATIC", "Cell id", -1, 10, 12, 90, 15, SS_LEFT, &NormalFont, nullptr},
    {"EDIT", "", kCellIdFieldId, 105, 10, 145, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
    {"STATIC", "Nominal, mAh", -1, 10, 37, 90, 15, SS_LEFT, &NormalFont, nullptr},
    {"EDIT", "", kCellNominalFieldId, 105, 35, 70, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"STATIC", "Mass, g", -1, 10, 62, 90, 15, SS_LEFT, &NormalFont, nullptr},
    {"EDIT", "", kCellMassFieldId, 105, 60, 70, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"STATIC", "Note", -1, 10, 87, 90, 15, SS_LEFT, &NormalFont, nullptr},
    {"EDIT", "", kCellNoteFieldId, 105, 85, 145, 20, kField, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"BUTTON", "Start", kCellStartButtonId, 105, 110, 70, 20, BS_DEFPUSHBUTTON | WS_TABSTOP,
     &NormalFont, nullptr},
    {"BUTTON", "Without", kCellWithoutButtonId, 180, 110, 70, 20, BS_PUSHBUTTON | WS_TABSTOP,
     &NormalFont, nullptr},
};

// Indexed by channel number from 1. A channel's entry changes only when its input is accepted or
// when ResetCellAnswers clears it.
NumberedArray<RunCell, kChannelCount> LastAnswers;
// One cell window at a time: its owner is disabled while it is open.
CellAnsweredProc Answered = nullptr;

std::string FieldText(HWND window, int id) {
  char text[kFieldCapacity] = "";
  GetDlgItemTextA(window, id, text, kFieldCapacity);
  return text;
}

// At most six significant digits: 2500.0 shows as 2500 and 1234.567 as 1234.57. Very large values
// come out in exponent form, which ReadNumber can read back.
std::string NumberText(const std::optional<double>& value) {
  if (!value) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%g", *value);
  return text;
}

// Empty is no value; anything else must be a number above 0 (a decimal comma
// is taken as a point).
bool ReadNumber(std::string text, std::optional<double>& value) {
  // Cleared first, so blank or rejected text leaves no earlier value behind.
  value.reset();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return true;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  // A comma is never a thousands separator: 2,5 reads as 2.5 and 1,234 as 1.234.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // The number must use up the whole trimmed text, so "12 g" is refused. The negated comparison
  // also turns away NaN, which a plain test for <= 0 would let through.
  if (end != text.c_str() + text.size() || !(number > 0.0)) return false;
  value = number;
  return true;
}

// The id field is left empty, so the cell has to be named anew for each run.
void ShowLastAnswers(HWND window, int16_t channel) {
  const RunCell& last = LastAnswers[channel];
  SetDlgItemTextA(window, kCellNominalFieldId, NumberText(last.nominalMah).c_str());
  SetDlgItemTextA(window, kCellMassFieldId, NumberText(last.massG).c_str());
  SetDlgItemTextA(window, kCellNoteFieldId, last.note.c_str());
}

void FitClientArea(HWND window) {
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // Outer size minus client size is the frame and caption, which is added to the wanted client
  // size. With 16 pixels of frame across, the window becomes 276 wide.
  MoveWindow(window, outer.left, outer.top,
             kClientWidth + (outer.right - outer.left) - (client.right - client.left),
             kClientHeight + (outer.bottom - outer.top) - (client.bottom - client.top), FALSE);
}

// The window goes, the owner comes back, and then the run starts.
void Finish(HWND window, int16_t channel, const RunCell& cell) {
  // Copied and cleared before the call, so a callback that opens another cell window can store its
  // own without losing it here.
  const CellAnsweredProc answered = Answered;
  Answered = nullptr;
  // The owner has to be looked up while the window still exists.
  const HWND owner = GetWindow(window, GW_OWNER);
  // Enabled before the window is destroyed, because Windows would otherwise activate some other
  // window in place of a disabled owner.
  EnableWindow(owner, TRUE);
  DestroyWindow(window);
  if (answered != nullptr) {
    answered(owner, channel, cell);
  }
}

void Accept(HWND window, int16_t channel) {
  RunCell cell;
  cell.id = FieldText(window, kCellIdFieldId);
  cell.note = FieldText(window, kCellNoteFieldId);
  for (const auto& [id, value] : {std::pair{kCellNominalFieldId, &cell.nominalMah},
                                  std::pair{kCellMassFieldId, &cell.massG}}) {
    // The first bad field stops the loop with the window still open: nothing is remembered, the
    // callback stays in place and the focus goes to that field.
    if (!ReadNumber(FieldText(window, id), *value)) {
      MessageBoxA(window, kCellInvalidText, kInvalidTitle, MB_ICONERROR);
      SetFocus(GetDlgItem(window, id));
      return;
    }
  }
  // Reached only when both numbers are good, so a refused entry never replaces the remembered one.
  LastAnswers[channel] = cell;
  Finish(window, channel, cell);
}

void FocusNextTabItem(HWND window) {
  const HWND next = GetNextDlgTabItem(window, GetFocus(), FALSE);
  if (next != nullptr) {
    SetFocus(next);
  }
}

}  // namespace

// With Answered cleared, a cell window still open would close without calling anyone.
void ResetCellAnswers() {
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    LastAnswers[channel] = RunCell{};
  }
  Answered = nullptr;
}

LRESULT CellWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      record->quitCode = 0;
      CreateControlRows(window, kCellControls);
      FitClientArea(window);
      ShowLastAnswers(window, record->channel);
      // Undone by Finish, so a new way of closing this window must go through it or the owner
      // stays disabled.
      DisableOwner(window);
      SetFocus(GetDlgItem(window, kCellIdFieldId));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCellStartButtonId) {
        Accept(window, record->channel);
      } else if (LOWORD(wParam) == kCellWithoutButtonId) {
        // The callback still runs, with an empty cell, and the remembered answers stay as they
        // were.
        Finish(window, record->channel, RunCell{});
      }
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN: Accept(window, record->channel); return 0;
        case VK_ESCAPE: Finish(window, record->channel, RunCell{}); return 0;
        case VK_TAB: FocusNextTabItem(window); return 0;
        default: break;
      }
      break;
    case WM_CLOSE:
      Finish(window, record->channel, RunCell{});
      // Finish has already destroyed the window, so the message must not go on to DefWindowProcA,
      // which would destroy it again.
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenCellWindow(HWND owner, int16_t channel, CellAnsweredProc answered) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = CellWindowHandler;
  recordTemplate.channel = channel;
  std::snprintf(recordTemplate.text, sizeof recordTemplate.text, "channel%d", channel);
  const std::string title = std::string(recordTemplate.text) + kCellCaptionSuffix;
  // Set before the window exists, so the callback is in place for any message handled during
  // creation; a failed creation clears it again.
  Answered = answered;
  const HWND window = OpenProgramWindow(
      recordTemplate,
      {WS_EX_DLGMODALFRAME, title.c_str(), WS_CAPTION | WS_SYSMENU, kClientWidth, kClientHeight},
      owner);
  if (window == nullptr) {
    Answered = nullptr;
    return nullptr;
  }
  // The focus set in WM_CREATE can be lost when the new window is activated, so it is set once
  // more.
  SetFocus(GetDlgItem(window, kCellIdFieldId));
  return window;
}
