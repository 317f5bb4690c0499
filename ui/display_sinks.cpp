// The display sinks: each copies the texts it receives and hands them to the
// main window's controls by identifier; a missing window or control simply
// shows nothing.
#include "ui/display_sinks.h"

#include <cstring>
#include <string>

#include "engine/channel_table.h"
#include "engine/data_backlog.h"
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

// Cuts the text at kSinkTextCapacity characters; the array's one extra place is for the
// terminator. The text must not be null.
DisplayText CopyOf(const char* text) {
  DisplayText copy;
  const size_t length = strnlen(text, kSinkTextCapacity);
  std::memcpy(copy.text, text, length);
  copy.text[length] = '\0';
  return copy;
}

// The channels whose data files are not written now, each with why (empty
// while its file is written), for the main window they were reported to.
struct FailingFiles {
  HWND window = nullptr;
  NumberedArray<std::string, kChannelCount> why;
};
FailingFiles Failing;

// "1-3, 5, 7-10".
std::string ChannelList() {
  std::string list;
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    if (Failing.why[channel].empty()) continue;
    int16_t last = channel;
    while (last < kChannelCount && !Failing.why[last + 1].empty()) ++last;
    if (!list.empty()) list += ", ";
    list += std::to_string(channel);
    // Piece by piece: GCC 12 at -O3 takes a literal plus a temporary string
    // for an overlapping copy (a false -Wrestrict).
    if (last > channel) {
      list += '-';
      list += std::to_string(last);
    }
    channel = last;
  }
  return list;
}

// A failing or recovered file's status text widened to every channel whose
// file still fails, so that one channel's text never hides another's; other
// texts as they are.
std::string StatusTextOf(const char* message) {
  if (Failing.window != MainWindowHandle) Failing = FailingFiles{MainWindowHandle, {}};
  std::string rest;
  int16_t channel = DataFileChannel(message, kDataNotWrittenWords, rest);
  if (channel != 0) {
    Failing.why[channel] = rest;
  } else if (const int16_t again = DataFileChannel(message, kDataWrittenAgainWords, rest)) {
    Failing.why[again].clear();
    for (int16_t other = 1; other <= kChannelCount && channel == 0; ++other) {
      if (!Failing.why[other].empty()) channel = other;
    }
    if (channel == 0) return message;
  } else {
    return message;
  }
  const std::string list = ChannelList();
  const bool one = list.find_first_of(",-") == std::string::npos;
  return (one ? "channel" : "channels ") + list + kDataNotWrittenWords + Failing.why[channel];
}

// SendDlgItemMessageA returns only after the message has been handled, so the copy can live on the
// stack.
void SetCellText(int16_t channel, int column, const char* text) {
  const DisplayText copy = CopyOf(text);
  SendDlgItemMessageA(MainWindowHandle, RowControlId(channel, column), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(copy.text));
}

// The part travels as wParam, where SB_SETTEXTA also takes drawing flags; a bare part number asks
// for the standard border.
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
  SetStatusText(kStatusPartMessage, StatusTextOf(message).c_str());
  NoticeStatusText(message);
}

void InstallUserInterfaceSinks() {
  EngineSinks = {SampleSink, StepSink, LinkSink, StatusSink, FileSink};
  RunStateSink = StoreRunState;
  KeepRunRecords(true);
}
