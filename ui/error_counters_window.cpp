/*
 * Shows the bus link's counters in a small window and refreshes them from a timer. Each tick asks
 * the station for the counters instead of reading them here, and the answer brings the values that
 * are printed into the controls. Creation disables the owner and starts the timer; closing stops
 * the timer before the shared owned-window handling gets the message.
 */
#include "ui/error_counters_window.h"

#include <cstdio>

#include "buslink/word_transfer.h"
#include "ui/control_table.h"
#include "ui/owner_window.h"
#include "ui/station_link.h"
#include "ui/window_record.h"

namespace {

constexpr int kOkButtonId = 102;
constexpr UINT_PTR kRefreshTimerId = 45;
constexpr UINT kRefreshMilliseconds = 200;

constexpr ControlRow kCounterControls[] = {
    {"BUTTON", "OK", kOkButtonId, 100, 120, 60, 20, 0, nullptr, nullptr},
    {"STATIC", "bus cycles", -1, 10, 30, 100, 15, 0, nullptr, nullptr},
    {"STATIC", "resyncs", -1, 10, 45, 100, 15, 0, nullptr, nullptr},
    {"STATIC", "cycles ok", -1, 10, 60, 100, 15, 0, nullptr, nullptr},
    {"STATIC", "resync ok", -1, 10, 75, 100, 15, 0, nullptr, nullptr},
    {"STATIC", "corrected", -1, 10, 90, 100, 15, 0, nullptr, nullptr},
    {"STATIC", "---", 201, 150, 30, 80, 15, 0, nullptr, nullptr},
    {"STATIC", "---", 202, 150, 45, 80, 15, 0, nullptr, nullptr},
    {"STATIC", "---", 203, 150, 60, 80, 15, 0, nullptr, nullptr},
    {"STATIC", "---", 204, 150, 75, 80, 15, 0, nullptr, nullptr},
    {"STATIC", "---", 205, 150, 90, 80, 15, 0, nullptr, nullptr},
};

// Ties a control to the counter it shows through a pointer to member, so one loop fills them all.
// Each id must also stand in a row of kCounterControls, or the text reaches no control.
struct CounterField {
  int id;
  int32_t BusCounterSet::*counter;
};

constexpr CounterField kCounterFields[] = {
    {201, &BusCounterSet::BusCycles}, {202, &BusCounterSet::Resyncs},
    {203, &BusCounterSet::CyclesOk},  {204, &BusCounterSet::ResyncOk},
    {205, &BusCounterSet::Corrected},
};

void ShowCounters(HWND window, const BusCounterSet& counters) {
  for (const CounterField& field : kCounterFields) {
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(counters.*field.counter));
    SendDlgItemMessageA(window, field.id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
}

}  // namespace

LRESULT ErrorCountersWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      record->quitCode = 0;
      CreateControlRows(window, kCounterControls);
      DisableOwner(window);
      record->timerId =
          static_cast<UINT>(SetTimer(window, kRefreshTimerId, kRefreshMilliseconds, nullptr));
      return 0;
    case WM_TIMER:
      // The counters are the station's; it sends them back to be shown.
      AskStation([window] {
        // Both lambdas capture the window handle by value, so they hold no reference to this
        // call's parameters.
        ReportBusCounters([window](const BusCounterSet& counters) {
          ShowCounters(window, counters);
        });
      });
      return 0;
    // Leaves by break, not return, so that HandleOwnedWindowMessage still gets the message.
    case WM_CLOSE:
      KillTimer(window, record->timerId);
      break;
    default:
      break;
  }
  return HandleOwnedWindowMessage(window, message, wParam, lParam, kOkButtonId);
}

void OpenErrorCountersWindow(HWND owner) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = ErrorCountersWindowHandler;
  OpenProgramWindow(
      recordTemplate,
      {WS_EX_DLGMODALFRAME, "Error Counters - Telvorant", WS_CAPTION | WS_SYSMENU, 250, 225},
      owner);
}
