#include "ui/run_tick.h"

#include <string>

#include "engine/channel_table.h"
#include "engine/number_formats.h"
#include "engine/step_executor.h"
// ProfileSettings: the pass wraps after the channel count of the profile in
// use.
#include "settings/profile_store.h"
#include "timebase/calendar.h"
#include "ui/main_window_handle.h"
#include "ui/main_window_ids.h"
#include "ui/run_notices.h"

namespace {

// The time of a new pass and the halt report go to parts of the status bar
// that the sinks leave to the tick.
void ShowStatus(WPARAM part, const char* text) {
  SendDlgItemMessageA(MainWindowHandle, kStatusBarId, SB_SETTEXTA, part,
                      reinterpret_cast<LPARAM>(text));
}

// The start button comes back (not pushed, enabled) and the status bar says
// which channel halted.
void ReportHalt(int16_t channel) {
  const HWND button = GetDlgItem(MainWindowHandle, RowControlId(channel, kStartButtonColumn));
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EnableWindow(button, TRUE);
  SinkText halted = EmptySinkText();
  AppendWord(halted, "channel");
  AppendPlain(halted, channel);
  AppendWord(halted, " halted");
  ShowStatus(kStatusPartMessage, halted.text);
  const ChannelRecord& record = Channels[channel];
  const std::string where =
      "cycle " + std::to_string(record.cycle) + ", step " + std::to_string(record.currentStep);
  NoticeRunEnded(channel, record.steps[record.currentStep].kind == StepKind::Stop
                              ? "at its Stop step (" + where + ")"
                              : "at " + where + ": its program would never rest");
}

void ShowPassTime(DWORD time) {
  SinkText text = EmptySinkText();
  AppendPlain(text, static_cast<int32_t>(time));
  ShowStatus(kStatusPartTime, text.text);
}

}  // namespace

void RunTick(HWND, UINT, UINT_PTR, DWORD time) {
  const int64_t now = EpochSecondsNow();
  if (!ServiceChannel(TickChannel, now)) {
    ReportHalt(TickChannel);
  }
  ++TickChannel;
  if (ProfileSettings.channelCount < TickChannel) {
    TickChannel = 1;
  }
  if (TickChannel == 1) {
    ShowPassTime(time);
  }
}
