// The program setup window: creation from its layout table, showing a
// channel's program, collecting and applying it, and the window's commands.
#include "ui/program_setup_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/run_control.h"
#include "engine/run_records.h"
#include "platform/log/event_log.h"
#include "settings/profile_store.h"
#include "settings/program_file.h"
#include "settings/program_setup.h"
#include "settings/step_parameters.h"
#include "timebase/calendar.h"
#include "ui/owner_window.h"
#include "ui/program_setup_slips.h"
#include "ui/shared_resources.h"
#include "ui/station_link.h"
#include "ui/window_record.h"

namespace {

// Edits one channel's program in a window whose controls hold the draft, while the channel table
// stays unchanged until "Set". Opening creates the window, and its creation message builds the
// controls, sizes the frame and fills the rows from the table. Copy and Clear change only what is
// shown. "Set" runs the collection twice, first to check every entry and then, after the operator
// has accepted any likely slips, to store them, save the profile and close. The edit controls'
// modified flags, together with a changed row kind, decide which fields are processed.
constexpr char kCaptionSuffix[] = " - Program Setup - Telvorant";
// A provisional size: FitClientArea replaces it during WM_CREATE, before the window is first
// shown.
constexpr int kCreationWidth = 480;
constexpr int kCreationHeight = 320;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// A field's text is read with this capacity, so its first 253 characters count.
constexpr int kFieldReadCapacity = 254;

constexpr int kStepFieldOffsets[] = {kCurrentFieldOffset,    kLowerLimitFieldOffset,
                                     kUpperLimitFieldOffset, kDurationFieldOffset,
                                     kChargeEndFieldOffset,  kCountFieldOffset};
constexpr SafetyField kSafetyFields[] = {SafetyField::Upper, SafetyField::Lower,
                                         SafetyField::Current, SafetyField::Charge,
                                         SafetyField::Time};

constexpr char kProgramFileFilter[] = "Program Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
constexpr char kProgramFileExtension[] = "txt";
constexpr DWORD kLoadDialogFlags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
constexpr DWORD kSaveDialogFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;

// A program file's path may be as long as a data file's, its zero included.
constexpr DWORD kProgramFilePathCapacity = 4096;
constexpr char kPathTooLongText[] =
    "The program file's path is longer than 4095 bytes.\nChoose a file in a folder with a "
    "shorter path.";

constexpr char kInvalidEntryText[] = "Set valid parameter";
constexpr char kInvalidEntryTitle[] = "Error";

bool IsModified(HWND window, int id) {
  return SendDlgItemMessageA(window, id, EM_GETMODIFY, 0, 0) != 0;
}

void SetModifiedFlag(HWND window, int id, bool modified) {
  SendDlgItemMessageA(window, id, EM_SETMODIFY, modified ? TRUE : FALSE, 0);
}

// Inserts each label at an explicit position, so that an item's index equals its StepKind code.
// SelectedKind and the CB_SETCURSEL calls convert between the two by a plain cast and rely on
// this.
void FillKindList(HWND window, int step) {
  const int id = StepControlId(step, kKindListOffset);
  WPARAM position = 0;
  for (const char* label : kStepKindLabels) {
    SendDlgItemMessageA(window, id, CB_INSERTSTRING, position++, reinterpret_cast<LPARAM>(label));
  }
}

bool IsLastRowField(int id) {
  return StepOfControl(id) >= 1 && OffsetOfControl(id) == kCountFieldOffset;
}

// A row's kind list is filled as soon as the row's last field exists.
void CreateControls(HWND window) {
  for (const ControlRow& row : kProgramSetupLayout) {
    CreateControlRow(window, row, FontRedraw::Deferred);
    if (IsLastRowField(row.id)) {
      FillKindList(window, StepOfControl(row.id));
    }
  }
}

// Channel n sits at position n - 1, which CopyFromSourceChannel reverses. Channel 1 is
// preselected.
void FillSourceList(HWND window) {
  for (int channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    char item[24];
    std::snprintf(item, sizeof item, "channel %d", channel);
    SendDlgItemMessageA(window, kSourceListId, CB_INSERTSTRING, static_cast<WPARAM>(channel - 1),
                        reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageA(window, kSourceListId, CB_SETCURSEL, 0, 0);
}

// The controls were laid out for a client area of this size; the frame is
// whatever the window system adds around it.
void FitClientArea(HWND window) {
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // The frame is the outer size less the client size. If a 480 wide window had a 474 wide client
  // area, the frame would be 6 and the new outer width 335 + 6 = 341.
  const LONG frameWidth = (outer.right - outer.left) - (client.right - client.left);
  const LONG frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
  MoveWindow(window, outer.left, outer.top, kSetupClientWidth + frameWidth,
             kSetupClientHeight + frameHeight, FALSE);
}

StepKind SelectedKind(HWND window, int step) {
  return static_cast<StepKind>(
      SendDlgItemMessageA(window, StepControlId(step, kKindListOffset), CB_GETCURSEL, 0, 0));
}

bool CollectSampleRate(HWND window, int32_t& sampleRate, bool store) {
  if (!IsModified(window, kSampleRateFieldId)) {
    return true;
  }
  char text[kFieldReadCapacity];
  GetDlgItemTextA(window, kSampleRateFieldId, text, kFieldReadCapacity);
  int32_t seconds = 0;
  if (!ParseDuration(text, seconds) || seconds < 1) {
    return false;
  }
  if (store) {
    sampleRate = seconds;
  }
  return true;
}

// One field of row `step`, passed alone so that a failure names it; every
// field is processed when `processed` is set.
bool CollectStepField(HWND window, ProgramStep& target, int16_t step, bool store, StepKind kind,
                      bool processed, int offset) {
  const int id = StepControlId(step, offset);
  char text[kFieldReadCapacity];
  GetDlgItemTextA(window, id, text, kFieldReadCapacity);
  processed = processed || IsModified(window, id);
  StepFieldTexts texts{"", "", "", ""};
  StepFieldChoice chosen{false, false, false, false};
  switch (offset) {
    case kCurrentFieldOffset: texts.current = text; chosen.current = processed; break;
    case kLowerLimitFieldOffset: texts.uLow = text; chosen.uLow = processed; break;
    case kUpperLimitFieldOffset: texts.uUp = text; chosen.uUp = processed; break;
    case kDurationFieldOffset: texts.time = text; chosen.time = processed; break;
    case kChargeEndFieldOffset: return !processed || ValidateChargeEnd(target, store, kind, text);
    default: return !processed || ValidateCycleCount(target, store, kind, text);
  }
  return ValidateStepFieldsOf(target, store, kind, texts, chosen);
}

// Maps a fault to the field that gets the focus. CheckHoldRow returns before this for None, so the
// default is reached only for a real fault.
int HoldFaultOffset(HoldStepFault fault) {
  switch (fault) {
    case HoldStepFault::Current: return kCurrentFieldOffset;
    case HoldStepFault::LowerLimit: return kLowerLimitFieldOffset;
    default: return kUpperLimitFieldOffset;
  }
}

// A Hold row depends on the row above it, so it is checked whole whether or
// not it was edited, against the kinds the window shows.
bool CheckHoldRow(HWND window, int16_t step, int& failingField) {
  char texts[4][kFieldReadCapacity];
  for (int field = 0; field < 4; ++field) {
    GetDlgItemTextA(window, StepControlId(step, kStepFieldOffsets[field]), texts[field],
                    kFieldReadCapacity);
  }
  // The kind above is read from the window because during the checking pass the table still holds
  // the old kinds. Row 1 has no row above it and counts as following a Stop.
  const StepKind before = step > 1 ? SelectedKind(window, step - 1) : StepKind::Stop;
  const HoldStepFault fault =
      FindHoldStepFault({texts[0], texts[1], texts[2], texts[3]}, before);
  if (fault == HoldStepFault::None) {
    return true;
  }
  failingField = StepControlId(step, HoldFaultOffset(fault));
  return false;
}

bool CollectStepRow(HWND window, ProgramStep& stored, int16_t step, bool store, bool everyField,
                    int& failingField) {
  const StepKind kind = SelectedKind(window, step);
  const bool kindChanged = kind != stored.kind;
  if (kindChanged && store) {
    stored.kind = kind;
  }
  for (const int offset : kStepFieldOffsets) {
    failingField = StepControlId(step, offset);
    if (!CollectStepField(window, stored, step, store, kind, kindChanged || everyField, offset)) {
      return false;
    }
  }
  return kind != StepKind::Hold || CheckHoldRow(window, step, failingField);
}

bool CollectSafetyLimits(HWND window, SafetyLimits& safety, bool store, int& failingField) {
  for (std::size_t field = 0; field < std::size(kSafetyFieldIds); ++field) {
    failingField = kSafetyFieldIds[field];
    char text[kFieldReadCapacity];
    GetDlgItemTextA(window, failingField, text, kFieldReadCapacity);
    if (IsModified(window, failingField) &&
        !ValidateSafetyField(safety, store, kSafetyFields[field], text)) {
      return false;
    }
  }
  return true;
}

// Everything the window shows as a program of its own, every field checked,
// for a program file; false as CollectChannelSetup.
bool CollectShownProgram(HWND window, ChannelProgram& program, int& failingField) {
  program = ChannelProgram{};
  failingField = kSampleRateFieldId;
  if (!CollectSampleRate(window, program.sampleRate, true)) {
    return false;
  }
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (!CollectStepRow(window, program.steps[step], step, true, true, failingField)) {
      return false;
    }
  }
  return CollectSafetyLimits(window, program.safety, true, failingField);
}

void ShowInvalidEntry(HWND window, int failingField) {
  MessageBoxA(window, kInvalidEntryText, kInvalidEntryTitle, MB_ICONERROR);
  SetFocus(GetDlgItem(window, failingField));
}

void ShowProgram(HWND window, const ChannelProgram& program, bool markModified) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    const ProgramStep& shown = program.steps[step];
    SendDlgItemMessageA(window, StepControlId(step, kKindListOffset), CB_SETCURSEL,
                        static_cast<WPARAM>(static_cast<int16_t>(shown.kind)), 0);
    EnableStepRow(window, step, shown.kind);
    const char* texts[] = {shown.currentText, shown.uLowText,      shown.uUpText,
                           shown.timeText,    shown.chargeEndText, shown.cycleCountText};
    for (std::size_t field = 0; field < std::size(kStepFieldOffsets); ++field) {
      const int id = StepControlId(step, kStepFieldOffsets[field]);
      SetDlgItemTextA(window, id, texts[field]);
      SetModifiedFlag(window, id, markModified);
    }
  }
  SetDlgItemInt(window, kSampleRateFieldId, static_cast<UINT>(program.sampleRate), FALSE);
  SetModifiedFlag(window, kSampleRateFieldId, true);
  for (std::size_t field = 0; field < std::size(kSafetyFieldIds); ++field) {
    SetDlgItemTextA(window, kSafetyFieldIds[field],
                    SafetyText(program.safety, kSafetyFields[field]));
    SetModifiedFlag(window, kSafetyFieldIds[field], true);
  }
}

// The path of a program file the operator picks; false when cancelled or
// when the path was too long (which is then said).
bool ChooseProgramFile(HWND window, bool save, char (&path)[kProgramFilePathCapacity]) {
  path[0] = '\0';
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = kProgramFileFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kProgramFilePathCapacity;
  dialog.Flags = save ? kSaveDialogFlags : kLoadDialogFlags;
  dialog.lpstrDefExt = kProgramFileExtension;
  if ((save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog)) != FALSE) {
    return true;
  }
  if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
    MessageBoxA(window, kPathTooLongText, kInvalidEntryTitle, MB_ICONWARNING);
  }
  return false;
}

// A file's program is shown as a copied one is: "Set" puts it in force. A
// file with errors shows the first and changes nothing.
void LoadProgramFile(HWND window) {
  char path[kProgramFilePathCapacity];
  if (!ChooseProgramFile(window, false, path)) {
    return;
  }
  const ProgramFileReading reading = ReadProgramFile(path);
  if (!reading.ok) {
    MessageBoxA(window, reading.errors.front().c_str(), kInvalidEntryTitle, MB_ICONERROR);
    return;
  }
  ShowProgram(window, reading.program, true);
}

void SaveProgramFile(HWND window) {
  ChannelProgram program{};
  int failingField = 0;
  if (!CollectShownProgram(window, program, failingField)) {
    ShowInvalidEntry(window, failingField);
    return;
  }
  char path[kProgramFilePathCapacity];
  if (!ChooseProgramFile(window, true, path)) {
    return;
  }
  if (std::string problem; !WriteProgramFile(path, program, problem)) {
    MessageBoxA(window, problem.c_str(), kInvalidEntryTitle, MB_ICONERROR);
  }
}

bool IsGoMarked(HWND window, int step) {
  return SendDlgItemMessageA(window, StepControlId(step, kGoMarkOffset), BM_GETCHECK, 0, 0) ==
         BST_CHECKED;
}

LRESULT CreateSetupWindow(HWND window, WindowRecord& record) {
  record.quitCode = 0;
  CreateControls(window);
  FillSourceList(window);
  FitClientArea(window);
  // The flags start cleared, so step fields the operator leaves alone are not processed unless
  // their row's kind changes.
  ShowChannelSetup(window, record.channel, false);
  DisableOwner(window);
  return 0;
}

// A program Set survives a crash: it is written to the profile at once, as
// the exit writes it.
void StoreSetProgram(int16_t channel) {
  // A failed save is only logged: the program is already in the channel table and the window still
  // closes.
  if (!SaveProgramsInForce(ProfileSettings.name, channel, channel)) {
    LogEvent(LogLevel::kWarning, "setup", "channel%d: program not stored in profile \"%s\"",
             channel, ProfileSettings.name);
  }
}

void ApplySetup(HWND window, int16_t channel) {
  int failingField = 0;
  if (!CollectChannelSetup(window, channel, false, failingField)) {
    ShowInvalidEntry(window, failingField);
    return;
  }
  if (!ConfirmProgramSlips(window)) {
    return;
  }
  CollectChannelSetup(window, channel, true, failingField);
  StoreSetProgram(channel);
  AskStation([channel, program = ProgramFileText(ProgramInForce(channel))] {
    RecordProgramChange(channel, EpochSecondsNow(), program);
  });
  SendMessageA(window, WM_CLOSE, 0, 0);
}

void CopyFromSourceChannel(HWND window) {
  const LRESULT selection = SendDlgItemMessageA(window, kSourceListId, CB_GETCURSEL, 0, 0);
  // With nothing selected CB_GETCURSEL gives -1, which becomes channel 0 and is rejected by the
  // range check.
  const LRESULT source = selection + 1;
  if (source >= 1 && source <= ProfileSettings.channelCount) {
    // Shows the source's program while the window still edits its own channel. Marking the fields
    // modified makes "Set" process the copied texts even in rows whose kind is the same in both
    // channels.
    ShowChannelSetup(window, static_cast<int16_t>(source), true);
  }
}

// Sets every row to Stop in the window only; the field texts, the "Go" marks and the sample rate
// stay as they are.
void ClearProgram(HWND window) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    SendDlgItemMessageA(window, StepControlId(step, kKindListOffset), CB_SETCURSEL,
                        static_cast<WPARAM>(StepKind::Stop), 0);
    // Needed because CB_SETCURSEL sends no CBN_SELCHANGE, so HandleCommand does not update the
    // row.
    EnableStepRow(window, step, StepKind::Stop);
  }
}

// The step of a kind list's selection change, or 0 for any other command.
int16_t KindListStep(WPARAM wParam) {
  const int id = LOWORD(wParam);
  // The notification code is tested as well, since a combo box also sends commands when it opens,
  // closes or gains focus.
  if (HIWORD(wParam) != CBN_SELCHANGE || OffsetOfControl(id) != kKindListOffset) {
    return 0;
  }
  const int step = StepOfControl(id);
  return step >= 1 && step <= kStepCount ? static_cast<int16_t>(step) : 0;
}

LRESULT HandleCommand(HWND window, const WindowRecord& record, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case kSetButtonId: ApplySetup(window, record.channel); return 0;
    case kCancelButtonId: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
    case kCopyButtonId: CopyFromSourceChannel(window); return 0;
    case kClearButtonId: ClearProgram(window); return 0;
    case kLoadButtonId: LoadProgramFile(window); return 0;
    case kSaveButtonId: SaveProgramFile(window); return 0;
    default: break;
  }
  if (const int16_t step = KindListStep(wParam); step != 0) {
    EnableStepRow(window, step, SelectedKind(window, step));
  }
  return 0;
}

// Moves forward only, wrapping at the end. Disabled controls are passed over, so the search skips
// the fields a row's kind does not use.
void FocusNextTabItem(HWND window) {
  const HWND next = GetNextDlgTabItem(window, GetFocus(), FALSE);
  if (next != nullptr) {
    SetFocus(next);
  }
}

}  // namespace

void OpenProgramSetupWindow(HWND owner, int16_t channel, const char* title, HWND anchor) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = ProgramSetupWindowHandler;
  std::snprintf(recordTemplate.text, sizeof recordTemplate.text, "%s", title);
  recordTemplate.channel = channel;

  // Sized for the longest record text plus the suffix, so the caption is never cut; a longer
  // `title` is already shortened in the record.
  char caption[sizeof recordTemplate.text + sizeof kCaptionSuffix];
  std::snprintf(caption, sizeof caption, "%s%s", recordTemplate.text, kCaptionSuffix);

  RECT anchorRect{};
  GetWindowRect(anchor, &anchorRect);
  // WM_CREATE is handled inside this call, so the template on the stack is still alive when the
  // window's handler receives it.
  const HWND window =
      CreateWindowExA(0, kWindowClassName, caption, kWindowStyle, anchorRect.left, anchorRect.top,
                      kCreationWidth, kCreationHeight, owner, nullptr, ProgramInstance,
                      &recordTemplate);
  if (window == nullptr) {
    return;
  }
  RECT windowRect{};
  // Measured again because FitClientArea has changed the size. With the anchor's right edge at
  // 1000 and a width of 341, the left edge goes to 659.
  GetWindowRect(window, &windowRect);
  const LONG width = windowRect.right - windowRect.left;
  const LONG height = windowRect.bottom - windowRect.top;
  SetWindowPos(window, owner, anchorRect.right - width, anchorRect.top, width, height,
               SWP_SHOWWINDOW);
  ShowWindow(window, SW_SHOW);
}

void EnableStepRow(HWND window, int16_t step, StepKind kind) {
  const StepFieldUse use = FieldUseOf(kind);
  const BOOL current = use.usesCurrent ? TRUE : FALSE;
  const BOOL limits = use.usesLimits ? TRUE : FALSE;
  EnableWindow(GetDlgItem(window, StepControlId(step, kCurrentFieldOffset)), current);
  EnableWindow(GetDlgItem(window, StepControlId(step, kLowerLimitFieldOffset)), limits);
  EnableWindow(GetDlgItem(window, StepControlId(step, kUpperLimitFieldOffset)), limits);
  EnableWindow(GetDlgItem(window, StepControlId(step, kDurationFieldOffset)), limits);
  EnableWindow(GetDlgItem(window, StepControlId(step, kChargeEndFieldOffset)),
               use.usesChargeEnd ? TRUE : FALSE);
  EnableWindow(GetDlgItem(window, StepControlId(step, kCountFieldOffset)),
               use.usesCount ? TRUE : FALSE);
}

void ShowChannelSetup(HWND window, int16_t channel, bool markModified) {
  ShowProgram(window, ProgramInForce(channel), markModified);
}

bool CollectChannelSetup(HWND window, int16_t channel, bool store, int& failingField) {
  failingField = kSampleRateFieldId;
  if (!CollectSampleRate(window, Channels[channel].sampleRate, store)) {
    return false;
  }
  int16_t goToStep = 0;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (IsGoMarked(window, step)) {
      goToStep = step;
    }
    if (!CollectStepRow(window, Channels[channel].steps[step], step, store, false, failingField)) {
      return false;
    }
  }
  if (!CollectSafetyLimits(window, Channels[channel].safety, store, failingField)) {
    return false;
  }
  if (store) {
    SendProgramToStation(channel);
    if (goToStep > 0) {
      AskStation([channel, goToStep] { GoToStep(channel, goToStep); });
    }
  }
  return true;
}

LRESULT ProgramSetupWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: return CreateSetupWindow(window, *record);
    case WM_COMMAND: return HandleCommand(window, *record, wParam);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        FocusNextTabItem(window);
        return 0;
      }
      break;
    default: break;
  }
  // Everything not handled above ends here, including the WM_CLOSE that "Set" and "Cancel" send.
  return HandleOwnedWindowMessage(window, message, wParam, lParam, kCancelButtonId);
}
