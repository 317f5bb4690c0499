// Wake-ups one thread gives another: a count that Give raises and a take
// lowers, a take waiting while it is zero. Give takes no lock, so a sample
// may wake the windows. Each system has its own (platform/linux/process,
// platform/windows/process): the standard library's semaphores lose
// wake-ups with mingw-w64's runtime (two threads taking turns hang under
// Wine), so Windows uses the system's own semaphore.
#pragma once

#include "platform/win_types.h"

class WakeUp {
 public:
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  void Give(LONG count = 1);
  // Waits for a wake-up for as long as it takes.
  void Take();
  // False when none came within `milliseconds` (0: none was there).
  bool TakeWithin(DWORD milliseconds);

 private:
  void* system_;  // the system's semaphore
};
