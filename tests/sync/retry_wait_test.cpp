// The waits between tries of a connection that stays away.
#include "sync/retry_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RetryWaitTest, WaitsDoubleFromOneSecondAndStayAtAMinute) {
  std::vector<int> waits;
  for (int seconds = kFirstRetrySeconds; waits.size() < 12; seconds = NextRetrySeconds(seconds)) {
    waits.push_back(seconds);
  }
  EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 60, 60, 60, 60, 60, 60}));
}

}  // namespace
