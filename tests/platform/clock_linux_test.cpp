// The real clock's local time on Linux follows TZ as the C library reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock/clock.h"

namespace {

TEST(ClockTest, RealLocalTimeFollowsTheTimeZone) {
  const char* savedZone = std::getenv("TZ");
  const std::string saved = savedZone != nullptr ? savedZone : "";
  setenv("TZ", "XST5", 1);  // five hours behind UTC, no daylight saving
  tzset();
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  SYSTEMTIME utcAgain{};
  do {
    GetSystemTime(&utc);
    GetLocalTime(&local);
    GetSystemTime(&utcAgain);
  } while (utc.wMinute != utcAgain.wMinute);
  const int utcMinutes = utc.wHour * 60 + utc.wMinute;
  const int localMinutes = local.wHour * 60 + local.wMinute;
  EXPECT_EQ((utcMinutes - localMinutes + 1440) % 1440, 300);
  if (savedZone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
