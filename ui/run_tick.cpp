#include "ui/run_tick.h"

#include <string>

#include "engine/channel_table.h"
#include "engine/number_formats.h"
// ProfileSettings: the pass wraps after the channel count of the profile in
// use.
#include "settings/profile_store.h"
#include "station/station.h"
#include "ui/main_window_handle.h"
#include "ui/main_window_ids.h"
#include "ui/run_notices.h"
#include "ui/station_link.h"

namespace {

// The time of a new pass and the halt report go to parts of the status bar
// that the sinks leave to the tick.
void ShowStatus(WPARAM part, const char* text) {
  SendDlgItemMessageA(MainWindowHandle, kStatusBarId, SB_SETTEXTA, part,
                      reinterpret_cast<LPARAM>(text));
}

// The windows' table holds the program the station runs.
std::string HowTheRunEnded(int16_t channel, int32_t cycle, int16_t step, bool atStopStep) {
  const std::string where = "cycle " + std::to_string(cycle) + ", step " + std::to_string(step);
  if (atStopStep) return "at its Stop step (" + where + ")";
  const ProgramStep& ending = Channels[channel].steps[step];
  if (ending.kind == StepKind::Cycle && ending.cycleCount > 0 && cycle >= ending.cycleCount) {
    return "after its " + std::to_string(cycle) + " cycles (step " + std::to_string(step) + ")";
  }
  return "at " + where + ": its program would never rest";
}

}  // namespace

void ShowHalt(int16_t channel, int32_t cycle, int16_t step, bool atStopStep, const char* shown,
              const char* reason) {
  const HWND button = GetDlgItem(MainWindowHandle, RowControlId(channel, kStartButtonColumn));
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EnableWindow(button, TRUE);
  ShowStatus(kStatusPartMessage, shown);
  if (reason[0] != '\0') {
    NoticeSafetyHalt(channel, reason);
    return;
  }
  NoticeRunEnded(channel, HowTheRunEnded(channel, cycle, step, atStopStep));
}

void ShowPassTime(DWORD time) {
  SinkText text = EmptySinkText();
  AppendPlain(text, time);
  ShowStatus(kStatusPartTime, text.text);
}

void RunTick(HWND, UINT, UINT_PTR, DWORD time) {
  ServiceNextChannel(ProfileSettings.channelCount, time);
  DeliverStationReports();
}
