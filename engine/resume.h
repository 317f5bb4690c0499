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
// Times are UTC, whatever the engine's clock read when the state was taken.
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
  // When the state was taken, a moment the run was in force (0 in a state
  // stored before it was kept: the step's start stands for it), and the
  // charge the step had moved then.
  int64_t inForceTime;  // whole epoch seconds
  int64_t stepMicroampHours;
  // A run the program halted on a safety limit: the limit (SafetyLimit, 0
  // for none), what crossed it and the bound, in thousandths.
  int64_t haltLimit;
  int64_t haltFoundMilli;
  int64_t haltBoundMilli;
  char dataFileName[kRunStateFileNameCapacity];
};

// What a saved run meets at resume, as its box and the log tell it.
struct ResumeCheck {
  bool fileGone;          // missing, or not a file
  bool cutMidRow;         // shorter than when saved and ending inside a line
  int64_t lostBytes;      // shorter than when saved by this much, at a whole line
  bool clockBehind;       // the system's clock is behind the run's last row
  HaltReason halt;        // the program halted the run on a safety limit
  int16_t step;           // where the run goes on: the step its file last shows
  int32_t cycle;
};

// The check of `state` as channel `channel`'s program would resume it.
ResumeCheck CheckResume(int16_t channel, const RunStateRecord& state);
// The check refuses the resume: the file is gone or ends in half a row, or
// the run was halted.
bool ResumeRefused(const ResumeCheck& check);

// The running channel's state now, with its data file's size (-1 when the
// file cannot be read).
RunStateRecord RunStateOf(int16_t channel);

// The data file's size in bytes, -1 when it is missing or not a file.
int64_t DataFileSize(const char* path);

// Puts a saved run back into the channel's record at `now` (engine seconds)
// and tells the sinks (the step shown, the run state); the channel goes on
// with its program as it stands, in the step the data file last shows (a
// step begun after the state was taken, the program killed before it was
// taken again, is the one resumed). Elapsed seconds go on from the run's
// original start; the outage, from the last moment the run was known in
// force (its last row, the step's start or the state's taking, whichever is
// latest) to now on the system's clock, is not counted in the step's
// duration, so the whole schedule of the step moves by it. When the system's
// clock is behind that moment the outage is unknown: elapsed seconds go on
// from it after one sample period (a second at least), and the first service
// writes a row and tests the limits. False, changing nothing, for a channel
// that runs or a state whose step is outside 1..8 or whose file name is
// empty. A saved phase Advancing is kept; any other resumes the step in
// force, a Hold step from the setting it kept (never above its start nor of
// the other sign).
bool ResumeChannel(int16_t channel, const RunStateRecord& state, int64_t now);
