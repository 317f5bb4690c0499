// Window timers and thread timers. A due timer becomes a WM_TIMER only when
// the queue has nothing posted, and its next period starts when that message
// is taken, so a slow handler delays the next tick instead of piling ticks up.
#include <algorithm>
#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/window/window_core.h"

namespace {

constexpr UINT kMinimumElapse = 10;
// The largest period whose distance from now still fits the signed 32-bit result of Remaining.
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  TIMERPROC procedure;
  // The tick count at which the timer is due; it may have wrapped, so compare it through Remaining
  // only.
  DWORD due;
};

std::vector<Timer> Timers;
UINT_PTR NextThreadTimerId = 1;

// Milliseconds from `now` to `due`, negative once it has passed (the tick
// count wraps, so only the difference counts).
std::int32_t Remaining(DWORD due, DWORD now) { return static_cast<std::int32_t>(due - now); }

// Window and identifier together are the key, with a null window for thread timers. The pointer
// leads into `Timers` and holds only until a timer is added or erased.
Timer* Find(HWND window, UINT_PTR id) {
  for (Timer& timer : Timers) {
    if (timer.window == window && timer.id == id) {
      return &timer;
    }
  }
  return nullptr;
}

// Skips 0, which SetTimer returns for failure, and identifiers still in use.
UINT_PTR FreeThreadTimerId() {
  while (NextThreadTimerId == 0 || Find(nullptr, NextThreadTimerId) != nullptr) {
    ++NextThreadTimerId;
  }
  return NextThreadTimerId++;
}

// A null filter also accepts thread timers, while a given window excludes them. A message range of
// 0 to 0 means no range at all.
bool FilterAccepts(const Timer& timer, HWND filter, UINT first, UINT last) {
  return (filter == nullptr || timer.window == filter) &&
         ((first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last));
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window != nullptr && WindowOf(window) == nullptr) {
    return 0;
  }
  const UINT period = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
  // The sum may wrap: 0xFFFFFFF0 plus 100 is 0x54, and Remaining still gives 100.
  const DWORD due = GetTickCount() + period;
  // A thread timer keeps the caller's identifier only when it restarts a living one; otherwise the
  // caller must use the returned value.
  if (window == nullptr && (id == 0 || Find(nullptr, id) == nullptr)) {
    id = FreeThreadTimerId();
  }
  // Setting a timer again replaces its period, procedure and due time instead of adding a second
  // one.
  if (Timer* existing = Find(window, id)) {
    *existing = Timer{window, id, period, procedure, due};
  } else {
    Timers.push_back(Timer{window, id, period, procedure, due});
  }
  // A window timer may have identifier 0; returning 1 then keeps success apart from failure.
  // KillTimer still needs the 0.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  const auto at = std::find_if(Timers.begin(), Timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (at == Timers.end()) {
    return FALSE;
  }
  Timers.erase(at);
  return TRUE;
}

void KillWindowTimers(HWND window) {
  std::erase_if(Timers, [&](const Timer& timer) { return timer.window == window; });
}

// Turns false once the timer is killed or set again with another procedure, even if a WM_TIMER
// already taken still carries the old one.
bool TimerProcedureMatches(HWND window, UINT_PTR id, TIMERPROC procedure) {
  const Timer* timer = Find(window, id);
  return timer != nullptr && timer->procedure == procedure;
}

DWORD TimeToNextTimer() {
  if (Timers.empty()) {
    return kWaitForever;
  }
  const DWORD now = GetTickCount();
  std::int32_t soonest = INT32_MAX;
  for (const Timer& timer : Timers) {
    soonest = std::min(soonest, Remaining(timer.due, now));
  }
  // An overdue timer gives 0, so the wait does not take a negative number for a huge one.
  return static_cast<DWORD>(std::max<std::int32_t>(0, soonest));
}

bool TakeDueTimer(MSG* message, HWND filter, UINT first, UINT last, bool remove) {
  const DWORD now = GetTickCount();
  Timer* chosen = nullptr;
  for (Timer& timer : Timers) {
    // The timer overdue longest wins, and on a tie the one earlier in the list, so a short period
    // cannot starve the others.
    if (Remaining(timer.due, now) <= 0 && FilterAccepts(timer, filter, first, last) &&
        (chosen == nullptr || Remaining(timer.due, chosen->due) < 0)) {
      chosen = &timer;
    }
  }
  if (chosen == nullptr) {
    return false;
  }
  *message = MSG{chosen->window, WM_TIMER, chosen->id,
                 reinterpret_cast<LPARAM>(chosen->procedure), now, {0, 0}};
  // Counts from now, not from the old due time: a 100 ms timer due at 1000 but taken at 1350 is
  // next due at 1450. Without `remove` it stays due and is found again.
  if (remove) {
    chosen->due = now + chosen->period;
  }
  return true;
}

void ResetTimers() {
  Timers.clear();
  NextThreadTimerId = 1;
}
