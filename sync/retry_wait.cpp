/*
 * Doubles a retry wait up to the cap: 16, 32, 60.
 */
#include "sync/retry_wait.h"

int NextRetrySeconds(int seconds) {
  return seconds >= kLongestRetrySeconds / 2 ? kLongestRetrySeconds : seconds * 2;
}
