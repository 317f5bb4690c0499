/*
 * Defines the channel table and the engine-wide variables, and brings them to their start-up
 * state. InitEngine resets each record through ResetChannel, then the shared variables, sinks,
 * backlogs and run records.
 */
#include "engine/channel_table.h"

#include "engine/data_backlog.h"
#include "engine/engine_sinks.h"
#include "engine/run_clock.h"
#include "engine/run_records.h"

thread_local NumberedArray<ChannelRecord, kChannelCount> Channels;
int16_t TickChannel = 1;
bool LinkUp = false;

void ResetChannel(ChannelRecord& record) {
  record.running = false;
  for (int step = 1; step <= kStepCount; ++step) {
    record.steps[step].kind = StepKind::Stop;
  }
  record.currentStep = 1;
  record.sampleRate = 0;
  record.nextSampleTime = 0;
  record.runStartTime = 0;
  record.stepStartTime = 0;
  record.stepCharge = 0;
  record.pendingCurrentSum = 0;
  record.pendingCurrents = 0;
  record.lastCountTime = 0;
  record.rowCharge = 0;
  record.lastRowTime = 0;
  record.halt = HaltReason{};
  record.hold = HoldControl{};
  record.dataFileName.reset();
  record.dataFileNameSize = 0;
}

// Channels is thread-local, so only the calling thread's table is reset; TickChannel and LinkUp
// are shared by all threads.
void InitEngine() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    ResetChannel(Channels[channel]);
  }
  TickChannel = 1;
  LinkUp = false;
  InstallDefaultSinks();
  InitDataBacklogs();
  ResetRunRecords();
  ResetWallClockWatch();
}
