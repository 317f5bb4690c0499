// The main window: one row per channel of the loaded profile with its live
// values and its run buttons, the link picture and the status bar. Opening it
// loads the profile, opens the card's port and starts the run tick; closing
// it switches the currents off, closes the port and saves the programs.
#pragma once

#include <array>
#include <cstdint>

#include "platform/window/window.h"
#include "ui/control_table.h"
#include "ui/display_sinks.h"
#include "ui/main_window_handle.h"
#include "ui/main_window_ids.h"
#include "ui/shared_resources.h"

// The run tick's thread timer, while the main window exists.
extern UINT_PTR RunTimerId;

inline constexpr char kMainWindowTitleSuffix[] = " - Telvorant";
inline constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr int kMainWindowWidth = 590;
constexpr int MainWindowHeight(int channelCount) { return 25 * channelCount + 105; }

constexpr int RowY(int channel) { return 50 + 25 * (channel - 1); }

// The status bar's parts end at these right edges; -1 is the window's edge.
inline constexpr int kStatusPartEdges[] = {80, 126, -1};
inline constexpr char kStatusWaitText[] = "wait..";

namespace main_window_layout {

// x of the row label, the seven cells and the five buttons, for captions and
// cells alike.
inline constexpr int kColumnX[13] = {5, 70, 115, 160, 205, 250, 295, 340, 415, 462, 482, 502, 530};

inline constexpr DWORD kCentredCell = SS_SUNKEN | SS_CENTER;
inline constexpr DWORD kRightCell = SS_SUNKEN | SS_RIGHT;
inline constexpr DWORD kIconButton = BS_PUSHBUTTON | BS_ICON;

inline constexpr const char* kRowLabels[11] = {
    "",         "channel1", "channel2", "channel3", "channel4", "channel5",
    "channel6", "channel7", "channel8", "channel9", "channel10"};

// The link picture, the two buttons and the column captions, in creation
// order.
inline constexpr ControlRow kWindowControls[] = {
    {"STATIC", "", kLinkPictureId, 20, 10, 32, 32, SS_ICON, nullptr, &LinkDownIcon},
    {"BUTTON", "About", kAboutButtonId, 510, 15, 60, 20, BS_PUSHBUTTON, &NormalFont, nullptr},
    {"BUTTON", "Errors", kErrorsButtonId, 440, 15, 60, 20, BS_PUSHBUTTON, &NormalFont, nullptr},
    {"STATIC", "Cycle", -1, kColumnX[1], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "t, h", -1, kColumnX[2], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "i, mA", -1, kColumnX[3], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "Uc,mV", -1, kColumnX[4], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "Uw,mV", -1, kColumnX[5], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "Step", -1, kColumnX[6], 30, 40, 15, SS_CENTER, &BoldFont, nullptr},
    {"STATIC", "File", -1, kColumnX[7], 30, 70, 15, SS_CENTER, &BoldFont, nullptr},
};

// Row `channel` (1..10): its label, the seven cells, the five buttons.
constexpr std::array<ControlRow, 13> ChannelRowControls(int channel) {
  const int y = RowY(channel);
  const auto id = [channel](int column) { return RowControlId(channel, column); };
  return {{
      {"STATIC", kRowLabels[channel], -1, kColumnX[0], y, 59, 15, SS_CENTER, &BoldFont, nullptr},
      {"STATIC", "xxx", id(1), kColumnX[1], y, 40, 15, kCentredCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(2), kColumnX[2], y, 40, 15, kRightCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(3), kColumnX[3], y, 40, 15, kRightCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(4), kColumnX[4], y, 40, 15, kRightCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(5), kColumnX[5], y, 40, 15, kRightCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(6), kColumnX[6], y, 40, 15, kCentredCell, &NormalFont, nullptr},
      {"STATIC", "xxx", id(7), kColumnX[7], y, 70, 15, kCentredCell, &NormalFont, nullptr},
      {"BUTTON", "Setup", id(8), kColumnX[8], y - 2, 40, 20, BS_PUSHBUTTON, &NormalFont, nullptr},
      {"BUTTON", "|>", id(9), kColumnX[9], y - 2, 20, 20, kIconButton, &NormalFont, nullptr},
      {"BUTTON", "[]", id(10), kColumnX[10], y - 2, 20, 20, kIconButton, &NormalFont, nullptr},
      {"BUTTON", ">>", id(11), kColumnX[11], y - 2, 20, 20, kIconButton, &NormalFont, nullptr},
      {"BUTTON", "View", id(12), kColumnX[12], y - 2, 40, 20, BS_PUSHBUTTON, &NormalFont, nullptr},
  }};
}

// The pictures on a row's icon buttons, set with BM_SETIMAGE.
struct ButtonImage {
  int column;
  const HICON* icon;
};
inline constexpr ButtonImage kRowButtonImages[] = {
    {kStartButtonColumn, &PlayIcon}, {kStopButtonColumn, &StopIcon}, {kNextButtonColumn, &NextIcon}};

// It places itself along the bottom edge.
inline constexpr ControlRow kStatusBar = {
    STATUSCLASSNAMEA, "", kStatusBarId, 0, 0, 0, 0, 0, nullptr, nullptr};

}  // namespace main_window_layout

// Opens the main window for the profile `profileName` (owner NULL from the
// profile list) and shows it; NULL when it could not be created.
HWND OpenMainWindow(HWND owner, const char* profileName);

LRESULT MainWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
