// The clocks of Windows: the performance counter for the monotonic clock and
// the busy waits, the system time as a file time, and the C runtime's
// calendars. Never through the layer's clock names (win32/clock.h),
// which lead back to the clock sources.
#include "platform/clock/system_clock.h"

#include "platform/clock/clock.h"

namespace {

// File times count 100 ns from 1601-01-01; the Unix epoch is this many later.
constexpr long long kEpochInFileTime = 116444736000000000LL;

long long PerformanceFrequency() {
  static const long long frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return frequency;
}

}  // namespace

// Not GetTickCount64, which moves in steps of up to 16 ms: a sped-up wall
// clock would jump by a second at a time.
long long SystemMonotonicMilliseconds() {
  return MonotonicNanoseconds() / 1000000;
}

long long SystemWallMilliseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const long long ticks =
      static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                             now.dwLowDateTime);
  return (ticks - kEpochInFileTime) / 10000;
}

void SystemSleep(DWORD milliseconds) {
  WindowsSleep(milliseconds);
}

long long MonotonicNanoseconds() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const long long frequency = PerformanceFrequency();
  const long long seconds = now.QuadPart / frequency;
  return seconds * 1000000000LL + (now.QuadPart % frequency) * 1000000000LL / frequency;
}

void UtcFields(time_t seconds, tm& fields) {
  const __time64_t value = seconds;
  _gmtime64_s(&fields, &value);
}

void LocalFields(time_t seconds, tm& fields) {
  const __time64_t value = seconds;
  _localtime64_s(&fields, &value);
}
