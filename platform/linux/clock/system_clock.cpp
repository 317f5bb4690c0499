// The clocks of Linux: CLOCK_MONOTONIC and CLOCK_REALTIME, an absolute sleep,
// and the C library's calendars.
#include "platform/clock/system_clock.h"

#include <cerrno>

#include "platform/clock/clock.h"

namespace {

long long MillisecondsOf(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

long long SystemMonotonicMilliseconds() {
  return MillisecondsOf(CLOCK_MONOTONIC);
}

long long SystemWallMilliseconds() {
  return MillisecondsOf(CLOCK_REALTIME);
}

void SystemSleep(DWORD milliseconds) {
  // An absolute deadline, so a signal that interrupts the sleep never
  // shortens it.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void UtcFields(time_t seconds, tm& fields) {
  gmtime_r(&seconds, &fields);
}

void LocalFields(time_t seconds, tm& fields) {
  localtime_r(&seconds, &fields);
}
