// Taking a channel's run state from its record and putting it back on resume.
// The time the program was away runs from the data file's last row and is
// moved out of the step, which then still has all the time it had left; a
// Hold step's setting is kept in micro-units, as the state holds integers.
#include "engine/resume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/data_file.h"
#include "engine/engine_sinks.h"
#include "engine/hold_step.h"
#include "engine/number_formats.h"
#include "engine/run_control.h"
#include "engine/run_records.h"
#include "platform/log/event_log.h"

namespace {

constexpr double kMicroPerMilli = 1e3;
constexpr double kMicroPerUnit = 1e6;

}  // namespace

RunStateRecord RunStateOf(int16_t channel) {
  const ChannelRecord& record = Channels[channel];
  RunStateRecord state{};
  state.phase = static_cast<int64_t>(record.phase);
  state.currentStep = record.currentStep;
  state.cycle = record.cycle;
  state.runStartTime = record.runStartTime;
  state.stepStartTime = record.stepStartTime;
  state.nextSampleTime = record.nextSampleTime;
  if (record.steps[record.currentStep].kind == StepKind::Hold) {
    state.holdMicroamps = std::llround(record.hold.magnitude * kMicroPerMilli);
    state.holdMicroohms = std::llround(record.hold.resistance * kMicroPerUnit);
  }
  const char* fileName = record.dataFileName ? record.dataFileName.get() : "";
  std::snprintf(state.dataFileName, sizeof state.dataFileName, "%s", fileName);
  state.fileSize = DataFileSize(state.dataFileName);
  return state;
}

int64_t DataFileSize(const char* path) {
  std::error_code error;
  if (path[0] == '\0' || !std::filesystem::is_regular_file(path, error)) {
    return -1;
  }
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

namespace {

// The last moment the run is known to have been in force: its last row, or
// the beginning of the step in force when that came later.
int64_t LastMomentInForce(const RunStateRecord& state, int64_t& lastRowTime) {
  int64_t elapsed = 0;
  lastRowTime = -1;
  if (LastRowElapsed(state.dataFileName, elapsed)) {
    lastRowTime = state.runStartTime + elapsed;
  }
  return std::max(lastRowTime, state.stepStartTime);
}

void ShowStep(int16_t channel, const ChannelRecord& record) {
  SinkText cycle = EmptySinkText();
  AppendPlain(cycle, record.cycle);
  SinkText step = EmptySinkText();
  AppendPlain(step, record.currentStep);
  EngineSinks.StepSink(channel, cycle.text, step.text);
}

}  // namespace

bool ResumeChannel(int16_t channel, const RunStateRecord& state, int64_t now) {
  ChannelRecord& record = Channels[channel];
  if (record.running || state.currentStep < 1 || state.currentStep > kStepCount ||
      state.dataFileName[0] == '\0') {
    return false;
  }
  int64_t lastRowTime = -1;
  const int64_t lastInForce = LastMomentInForce(state, lastRowTime);
  const int64_t outage = std::max<int64_t>(now - lastInForce, 0);
  // The next row is due where it was after the last row, the whole
  // schedule moved on by the outage.
  const int64_t nextSample = lastRowTime >= state.stepStartTime
                                 ? lastRowTime + record.sampleRate
                                 : state.nextSampleTime;
  record.running = true;
  record.phase = state.phase == static_cast<int64_t>(RunPhase::Advancing) ? RunPhase::Advancing
                                                                           : RunPhase::Stepping;
  record.currentStep = static_cast<int16_t>(state.currentStep);
  record.cycle = static_cast<int32_t>(state.cycle);
  record.runStartTime = state.runStartTime;
  record.stepStartTime = state.stepStartTime + outage;
  record.nextSampleTime = nextSample + outage;
  if (record.steps[record.currentStep].kind == StepKind::Hold) {
    const double milliamps = static_cast<double>(state.holdMicroamps) / kMicroPerMilli;
    const double ohms = static_cast<double>(state.holdMicroohms) / kMicroPerUnit;
    record.hold = ResumeHoldOfStep(record, milliamps, ohms);
  }
  TakeDataFileName(record, state.dataFileName);
  RecordRunResumed(channel, now, outage);
  ShowStep(channel, record);
  RunStateSink(channel);
  LogEvent(LogLevel::kInfo, "run",
           "channel%d resumed into %s at cycle %d, step %d; %lld s not counted in the step",
           channel, state.dataFileName, record.cycle, record.currentStep,
           static_cast<long long>(outage));
  return true;
}
