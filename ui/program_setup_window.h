// The program setup window: one channel's eight steps and sample rate, shown
// from the channel table, edited, checked and applied on "Set". Its owner, the
// main window, stays disabled while it is open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/channel_table.h"
#include "platform/window/window.h"
#include "settings/step_parameters.h"
#include "ui/control_table.h"
#include "ui/shared_resources.h"

// The steps' own columns and the footer span the first 335 pixels; the
// charge end and count columns and the safety limits lie to their right.
inline constexpr int kStepAreaWidth = 335;
inline constexpr int kSetupClientWidth = 550;
inline constexpr int kSetupClientHeight = 325;

inline constexpr int kSetButtonId = 104;
inline constexpr int kCancelButtonId = 105;
inline constexpr int kCopyButtonId = 112;
inline constexpr int kSourceListId = 113;
inline constexpr int kClearButtonId = 114;
inline constexpr int kSampleRateFieldId = 120;
inline constexpr int kLoadButtonId = 116;
inline constexpr int kSaveButtonId = 117;
// The safety limits' fields: upper, lower, current, charge, time.
inline constexpr int kSafetyFieldIds[] = {121, 122, 123, 124, 125};

// A step row's controls are the step times the stride plus one of these.
inline constexpr int kStepIdStride = 200;
inline constexpr int kStepNumberOffset = 0;
inline constexpr int kGoMarkOffset = 1;
inline constexpr int kKindListOffset = 2;
inline constexpr int kCurrentFieldOffset = 3;
inline constexpr int kLowerLimitFieldOffset = 4;
inline constexpr int kUpperLimitFieldOffset = 5;
inline constexpr int kDurationFieldOffset = 6;
inline constexpr int kChargeEndFieldOffset = 7;
inline constexpr int kCountFieldOffset = 8;

constexpr int StepControlId(int step, int offset) { return kStepIdStride * step + offset; }
constexpr int StepOfControl(int id) { return id / kStepIdStride; }
constexpr int OffsetOfControl(int id) { return id % kStepIdStride; }
constexpr int StepRowY(int step) { return 50 + 25 * (step - 1); }

namespace program_setup_layout {

// In every style, so that a row shows the control's whole style.
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kFieldStyle = kChild | ES_AUTOHSCROLL | WS_TABSTOP;
inline constexpr DWORD kListStyle = kChild | CBS_DROPDOWNLIST;

inline constexpr const char* kStepNumberTexts[kStepCount] = {"1", "2", "3", "4",
                                                             "5", "6", "7", "8"};

inline constexpr ControlRow kHeaderControls[] = {
    {"STATIC", "N", -1, 10, 20, 20, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Go", -1, 30, 20, 20, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Label", -1, 50, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "I, mA", -1, 125, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Ulow, mV", -1, 175, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Uup, mV", -1, 225, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Time, s", -1, 275, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "", -1, 5, 40, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
    {"STATIC", "End, mAh", -1, 325, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"STATIC", "Count", -1, 375, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
};

// Row `step` without its "Go" mark, which is created after all rows.
constexpr std::array<ControlRow, 8> StepRowControls(int step) {
  const int y = StepRowY(step);
  const int id = StepControlId(step, 0);
  return {{
      {"STATIC", kStepNumberTexts[step - 1], id + kStepNumberOffset, 10, y, 20, 15,
       kChild | SS_CENTER, &NormalFont, nullptr},
      {"COMBOBOX", "", id + kKindListOffset, 50, y - 3, 70, 120, kListStyle | WS_TABSTOP,
       &NormalFont, nullptr},
      {"EDIT", "", id + kCurrentFieldOffset, 125, y - 3, 45, 20, kFieldStyle, &NormalFont, nullptr,
       WS_EX_CLIENTEDGE},
      {"EDIT", "", id + kLowerLimitFieldOffset, 175, y - 3, 45, 20, kFieldStyle, &NormalFont,
       nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", id + kUpperLimitFieldOffset, 225, y - 3, 45, 20, kFieldStyle, &NormalFont,
       nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", id + kDurationFieldOffset, 275, y - 3, 45, 20, kFieldStyle, &NormalFont, nullptr,
       WS_EX_CLIENTEDGE},
      {"EDIT", "", id + kChargeEndFieldOffset, 325, y - 3, 45, 20, kFieldStyle, &NormalFont,
       nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", id + kCountFieldOffset, 375, y - 3, 45, 20, kFieldStyle, &NormalFont, nullptr,
       WS_EX_CLIENTEDGE},
  }};
}

// The eight marks are one radio group, opened by row 1's.
constexpr ControlRow GoMark(int step) {
  return {"BUTTON", "", StepControlId(step, kGoMarkOffset), 30, StepRowY(step), 20, 15,
          kChild | BS_AUTORADIOBUTTON | (step == 1 ? WS_GROUP : 0), nullptr, nullptr};
}

inline constexpr ControlRow kFooterControls[] = {
    {"STATIC", "", -1, 5, 250, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
    {"STATIC", "Sample rate, s", -1, 5, 260, 112, 15, kChild | SS_CENTER, &NormalFont, nullptr},
    {"EDIT", "", kSampleRateFieldId, 115, 257, 60, 20, kFieldStyle | WS_GROUP, &NormalFont, nullptr,
     WS_EX_CLIENTEDGE},
    {"STATIC", "", -1, 5, 285, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
    {"BUTTON", "Copy", kCopyButtonId, 5, 295, 40, 20, kChild | BS_PUSHBUTTON | WS_GROUP,
     &NormalFont, nullptr},
    {"COMBOBOX", "From", kSourceListId, 47, 294, 80, 120, kListStyle | WS_VSCROLL, &NormalFont,
     nullptr},
    {"BUTTON", "Clear", kClearButtonId, 139, 295, 40, 20, kChild | BS_PUSHBUTTON, &NormalFont,
     nullptr},
    {"BUTTON", "Set", kSetButtonId, kStepAreaWidth - 130, 295, 60, 20, kChild | BS_PUSHBUTTON,
     &NormalFont, nullptr},
    {"BUTTON", "Cancel", kCancelButtonId, kStepAreaWidth - 65, 295, 60, 20,
     kChild | BS_PUSHBUTTON, &NormalFont, nullptr},
};

// The safety limits beside the rows, one a row from row 1 down, and the
// program file's buttons beside the footer's.
inline constexpr int kSafetyLabelX = 435;
inline constexpr int kSafetyFieldX = 495;
inline constexpr const char* kSafetyLabels[] = {"Uup, mV", "Ulow, mV", "I, mA", "Q, mAh",
                                                "Time, s"};

constexpr std::array<ControlRow, 2> SafetyRow(int row) {
  const int y = StepRowY(row + 1);
  return {{
      {"STATIC", kSafetyLabels[row], -1, kSafetyLabelX, y, 58, 15, kChild | SS_LEFT, &NormalFont,
       nullptr},
      {"EDIT", "", kSafetyFieldIds[row], kSafetyFieldX, y - 3, 50, 20,
       kFieldStyle | (row == 0 ? WS_GROUP : 0), &NormalFont, nullptr, WS_EX_CLIENTEDGE},
  }};
}

inline constexpr ControlRow kSafetyCaption = {"STATIC", "Safety limits", -1, kSafetyLabelX, 20, 110,
                                              15, kChild | SS_CENTER, &NormalFont, nullptr};

inline constexpr ControlRow kProgramFileButtons[] = {
    {"BUTTON", "Load...", kLoadButtonId, kSafetyLabelX, 295, 52, 20,
     kChild | BS_PUSHBUTTON | WS_GROUP, &NormalFont, nullptr},
    {"BUTTON", "Save...", kSaveButtonId, kSafetyFieldX - 2, 295, 52, 20, kChild | BS_PUSHBUTTON,
     &NormalFont, nullptr},
};

inline constexpr std::size_t kSafetyFieldCount = std::size(kSafetyFieldIds);
inline constexpr std::size_t kControlCount = std::size(kHeaderControls) + 9 * kStepCount +
                                             std::size(kFooterControls) + 1 +
                                             2 * kSafetyFieldCount + std::size(kProgramFileButtons);

// Every control in creation order, which is also the tab order.
constexpr std::array<ControlRow, kControlCount> BuildLayout() {
  std::array<ControlRow, kControlCount> layout{};
  std::size_t at = 0;
  for (const ControlRow& control : kHeaderControls) {
    layout[at++] = control;
  }
  for (int step = 1; step <= kStepCount; ++step) {
    for (const ControlRow& control : StepRowControls(step)) {
      layout[at++] = control;
    }
  }
  for (int step = 1; step <= kStepCount; ++step) {
    layout[at++] = GoMark(step);
  }
  for (const ControlRow& control : kFooterControls) {
    layout[at++] = control;
  }
  layout[at++] = kSafetyCaption;
  for (int row = 0; row < static_cast<int>(kSafetyFieldCount); ++row) {
    for (const ControlRow& control : SafetyRow(row)) {
      layout[at++] = control;
    }
  }
  for (const ControlRow& control : kProgramFileButtons) {
    layout[at++] = control;
  }
  return layout;
}

}  // namespace program_setup_layout

inline constexpr std::array<ControlRow, program_setup_layout::kControlCount> kProgramSetupLayout =
    program_setup_layout::BuildLayout();

// Opens the window for `channel` over `owner`, captioned `title` +
// " - Program Setup - Telvorant", its top right corner at that of `anchor`.
void OpenProgramSetupWindow(HWND owner, int16_t channel, const char* title, HWND anchor);

// Enables row `step`'s current field for the kinds that take a current, its
// limit and duration fields for those that take limits, its charge end for
// those that take one and its count for a Cycle step.
void EnableStepRow(HWND window, int16_t step, StepKind kind);
// Fills every row, the sample rate and the safety limits from `channel`; the
// step fields' modified flags become `markModified`, the sample rate's and
// the safety limits' are always set.
void ShowChannelSetup(HWND window, int16_t channel, bool markModified);
// Checks (and with `store`, applies to `channel`) what the window shows:
// the sample rate when modified, then per row the fields whose row kind
// changed or that were modified, and every Hold row as a whole, then the
// safety limits. False on the first invalid entry, with `failingField` its
// control id.
bool CollectChannelSetup(HWND window, int16_t channel, bool store, int& failingField);

LRESULT ProgramSetupWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
