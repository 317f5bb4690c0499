// What of a channel's record a run needs to go on after the program ended
// while it ran (a crash, a power cut, an exit while channels ran): taken at
// its start, at each new cycle and step and kept in the profile, and put back
// into the record when the operator resumes it.
#pragma once

#include <cstdint>

#include "engine/channel_table.h"

// Bytes of a data-file path a run state holds, its zero included.
inline constexpr int kRunStateFileNameCapacity = 4096;

// Every number is held in 64 bits, so the store's reader and writer handle
// all of them alike; a field added here needs one line in the store's table
// (settings/run_state.cpp) and its place in RunStateOf and ResumeChannel.
struct RunStateRecord {
  int64_t phase;           // RunPhase
  int64_t currentStep;     // 1..8
  int64_t cycle;
  int64_t runStartTime;    // whole epoch seconds
  int64_t stepStartTime;   // whole epoch seconds
  int64_t nextSampleTime;  // whole epoch seconds
  int64_t fileSize;        // bytes of the data file when the state was taken
  // A Hold step's controller: its setting and the cell's estimated
  // resistance, 0 for any other step.
  int64_t holdMicroamps;
  int64_t holdMicroohms;
  char dataFileName[kRunStateFileNameCapacity];
};

// The running channel's state now, with its data file's size (-1 when the
// file cannot be read).
RunStateRecord RunStateOf(int16_t channel);

// The data file's size in bytes, -1 when it is missing or not a file.
int64_t DataFileSize(const char* path);

// Puts a saved run back into the channel's record at `now` and tells the
// sinks (the step shown, the run state); the channel goes on with its
// program as it stands. Elapsed seconds go on from the run's original start;
// the time from the data file's last row (or the step's start, if later) to
// `now` is not counted in the step's duration, so the whole schedule of the
// step moves by it. False, changing nothing, for a channel that runs or a
// state whose step is outside 1..8 or whose file name is empty. A saved phase
// Advancing is kept; any other resumes the step in force, a Hold step from the
// setting it kept (never above its start).
bool ResumeChannel(int16_t channel, const RunStateRecord& state, int64_t now);
