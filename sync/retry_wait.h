// How long telvorant-sync waits before it tries a lost or refused connection
// again: from one second, doubled at each failure, never longer than a
// minute, so that a database back after an hour is found within a minute.
#pragma once

inline constexpr int kFirstRetrySeconds = 1;
inline constexpr int kLongestRetrySeconds = 60;

// The wait after one of `seconds` has not brought the connection back.
int NextRetrySeconds(int seconds);
