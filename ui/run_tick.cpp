#include "ui/run_tick.h"

#include <string>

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

}  // namespace

void ShowHalt(int16_t channel, int32_t cycle, int16_t step, bool atStopStep) {
  const HWND button = GetDlgItem(MainWindowHandle, RowControlId(channel, kStartButtonColumn));
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EnableWindow(button, TRUE);
  SinkText halted = EmptySinkText();
  AppendWord(halted, "channel");
  AppendPlain(halted, channel);
  AppendWord(halted, " halted");
  ShowStatus(kStatusPartMessage, halted.text);
  const std::string where = "cycle " + std::to_string(cycle) + ", step " + std::to_string(step);
  NoticeRunEnded(channel, atStopStep ? "at its Stop step (" + where + ")"
                                     : "at " + where + ": its program would never rest");
}

void ShowPassTime(DWORD time) {
  SinkText text = EmptySinkText();
  AppendPlain(text, static_cast<int32_t>(time));
  ShowStatus(kStatusPartTime, text.text);
}

void RunTick(HWND, UINT, UINT_PTR, DWORD time) {
  ServiceNextChannel(ProfileSettings.channelCount, time);
  DeliverStationReports();
}
