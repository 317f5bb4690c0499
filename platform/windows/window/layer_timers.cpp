// Windows: the window and thread timers. Under the real clock they are the
// system's; while a test holds the test clock the layer keeps them itself,
// due by the test clock's tick counter, and the operator driver runs the due
// ones when the queue is empty, as the system makes WM_TIMER then.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/windows/window/operator_layer.h"

namespace {

constexpr UINT kMinimumElapse = USER_TIMER_MINIMUM;
constexpr UINT kMaximumElapse = USER_TIMER_MAXIMUM;
// Thread timers of the layer's own get numbers the system does not give out.
constexpr UINT_PTR kFirstThreadTimerId = 0x7F000000;

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  TIMERPROC procedure;
  DWORD due;
};

std::vector<Timer> timers;
// The system's thread timers, killed at a reset: no window takes them along.
std::vector<UINT_PTR> systemThreadTimers;
UINT_PTR nextThreadTimerId = kFirstThreadTimerId;

std::int32_t Remaining(DWORD due, DWORD now) { return static_cast<std::int32_t>(due - now); }

Timer* Find(HWND window, UINT_PTR id) {
  for (Timer& timer : timers) {
    if (timer.window == window && timer.id == id) return &timer;
  }
  return nullptr;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (!TestClockInUse() && Find(window, id) == nullptr) {
    const UINT_PTR set = WindowsSetTimer(window, id, elapse, procedure);
    if (window == nullptr && set != 0) systemThreadTimers.push_back(set);
    return set;
  }
  if (window != nullptr && !IsWindow(window)) return 0;
  const UINT period = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
  if (window == nullptr && (id == 0 || Find(nullptr, id) == nullptr)) id = nextThreadTimerId++;
  const Timer timer{window, id, period, procedure, GetTickCount() + period};
  if (Timer* existing = Find(window, id)) {
    *existing = timer;
  } else {
    timers.push_back(timer);
  }
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  const auto kept = std::find_if(timers.begin(), timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (kept == timers.end()) {
    std::erase(systemThreadTimers, window == nullptr ? id : 0);
    return WindowsKillTimer(window, id);
  }
  timers.erase(kept);
  return TRUE;
}

bool DispatchDueLayerTimer() {
  // A destroyed window's timers end with it, as the system's do.
  std::erase_if(timers, [](const Timer& timer) {
    return timer.window != nullptr && !IsWindow(timer.window);
  });
  const DWORD now = GetTickCount();
  Timer* chosen = nullptr;
  for (Timer& timer : timers) {
    if (Remaining(timer.due, now) <= 0 &&
        (chosen == nullptr || Remaining(timer.due, chosen->due) < 0)) {
      chosen = &timer;
    }
  }
  if (chosen == nullptr) return false;
  // The next period starts when this one is taken, as the system's do.
  chosen->due = now + chosen->period;
  const Timer due = *chosen;
  if (due.procedure != nullptr) {
    due.procedure(due.window, WM_TIMER, due.id, now);
  } else {
    SendMessageA(due.window, WM_TIMER, due.id, 0);
  }
  return true;
}

void ResetLayerTimers() {
  timers.clear();
  for (const UINT_PTR id : systemThreadTimers) WindowsKillTimer(nullptr, id);
  systemThreadTimers.clear();
  nextThreadTimerId = kFirstThreadTimerId;
}
