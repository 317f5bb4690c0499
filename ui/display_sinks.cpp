// The display sinks: each copies the texts it receives and hands them to the
// main window's controls by identifier; a missing window or control simply
// shows nothing.
#include "ui/display_sinks.h"

#include <cstring>

#include "engine/engine_sinks.h"
#include "engine/file_sink.h"
#include "engine/run_records.h"
#include "platform/window/window.h"
#include "settings/run_state.h"
#include "ui/main_window_handle.h"
#include "ui/main_window_ids.h"
#include "ui/run_notices.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace {

struct DisplayText {
  char text[kSinkTextCapacity + 1];
};

DisplayText CopyOf(const char* text) {
  DisplayText copy;
  const size_t length = strnlen(text, kSinkTextCapacity);
  std::memcpy(copy.text, text, length);
  copy.text[length] = '\0';
  return copy;
}

void SetCellText(int16_t channel, int column, const char* text) {
  const DisplayText copy = CopyOf(text);
  SendDlgItemMessageA(MainWindowHandle, RowControlId(channel, column), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(copy.text));
}

void SetStatusText(WPARAM part, const char* text) {
  const DisplayText copy = CopyOf(text);
  SendDlgItemMessageA(MainWindowHandle, kStatusBarId, SB_SETTEXTA, part,
                      reinterpret_cast<LPARAM>(copy.text));
}

}  // namespace

void SampleSink(int16_t channel, const char* t, const char* i, const char* uc, const char* uw) {
  SetCellText(channel, kTimeColumn, t);
  SetCellText(channel, kCurrentColumn, i);
  SetCellText(channel, kUcColumn, uc);
  SetCellText(channel, kUwColumn, uw);
}

void StepSink(int16_t channel, const char* cycle, const char* step) {
  SetCellText(channel, kCycleColumn, cycle);
  SetCellText(channel, kStepColumn, step);
}

void LinkSink(bool up, const char* portName) {
  const HICON icon =
      LoadIconA(ProgramInstance, MAKEINTRESOURCEA(up ? kLinkUpIconId : kLinkDownIconId));
  SendDlgItemMessageA(MainWindowHandle, kLinkPictureId, STM_SETICON,
                      reinterpret_cast<WPARAM>(icon), 0);
  SetStatusText(kStatusPartPort, portName);
  NoticeLinkChange(up, portName);
}

void StatusSink(const char* message) {
  SetStatusText(kStatusPartMessage, message);
  NoticeStatusText(message);
}

void InstallUserInterfaceSinks() {
  EngineSinks = {SampleSink, StepSink, LinkSink, StatusSink, FileSink};
  RunStateSink = StoreRunState;
  KeepRunRecords(true);
}
