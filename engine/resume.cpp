// Taking a channel's run state from its record and putting it back on resume.
// The time the program was away runs from the last moment the run is known
// to have been in force and is moved out of the step, which then still has
// all the time it had left; the data file written after the state was taken
// says whether a later step had begun. A Hold step's setting is kept in
// micro-units, as the state holds integers.
#include "engine/resume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "engine/data_file.h"
#include "engine/engine_sinks.h"
#include "engine/hold_step.h"
#include "engine/number_formats.h"
#include "engine/run_clock.h"
#include "engine/run_control.h"
#include "engine/run_records.h"
#include "platform/files/text_path.h"
#include "platform/log/event_log.h"
#include "timebase/calendar.h"

namespace {

constexpr double kMicroPerMilli = 1e3;
constexpr double kMicroPerUnit = 1e6;
constexpr double kMilli = 1e3;
constexpr double kSecondsPerHour = 3600.0;
// Bytes read at a time from the part of a data file written after its state.
constexpr size_t kTailPieceBytes = 1 << 16;

HaltReason HaltOf(const RunStateRecord& state) {
  return {static_cast<SafetyLimit>(state.haltLimit),
          static_cast<double>(state.haltFoundMilli) / kMilli,
          static_cast<double>(state.haltBoundMilli) / kMilli};
}

}  // namespace

RunStateRecord RunStateOf(int16_t channel) {
  const ChannelRecord& record = Channels[channel];
  RunStateRecord state{};
  state.phase = static_cast<int64_t>(record.phase);
  state.currentStep = record.currentStep;
  state.cycle = record.cycle;
  state.runStartTime = UtcOfEngineSeconds(record.runStartTime);
  state.stepStartTime = UtcOfEngineSeconds(record.stepStartTime);
  state.nextSampleTime = UtcOfEngineSeconds(record.nextSampleTime);
  state.inForceTime = UtcOfEngineSeconds(std::max(record.lastCountTime, record.stepStartTime));
  state.stepMicroampHours = std::llround(record.stepCharge * kMicroPerMilli);
  if (record.steps[record.currentStep].kind == StepKind::Hold) {
    state.holdMicroamps = std::llround(record.hold.magnitude * kMicroPerMilli);
    state.holdMicroohms = std::llround(record.hold.resistance * kMicroPerUnit);
  }
  if (!record.running && record.halt.limit != SafetyLimit::None) {
    state.haltLimit = static_cast<int64_t>(record.halt.limit);
    state.haltFoundMilli = std::llround(record.halt.found * kMilli);
    state.haltBoundMilli = std::llround(record.halt.bound * kMilli);
  }
  const char* fileName = record.dataFileName ? record.dataFileName.get() : "";
  std::snprintf(state.dataFileName, sizeof state.dataFileName, "%s", fileName);
  state.fileSize = DataFileSize(state.dataFileName);
  return state;
}

int64_t DataFileSize(const char* path) {
  std::error_code error;
  const std::filesystem::path file = PathOfSystemText(path);
  if (path[0] == '\0' || !std::filesystem::is_regular_file(file, error)) {
    return -1;
  }
  const auto size = std::filesystem::file_size(file, error);
  return error ? -1 : static_cast<int64_t>(size);
}

namespace {

// What the data file holds of the run since its state was taken: its end,
// and the lines written after the saved size (a step begun, rows).
struct FileSinceState {
  DataFileEnd end;
  DataFileContents since;
};

FileSinceState ReadFileSinceState(const RunStateRecord& state) {
  FileSinceState file{ReadDataFileEnd(state.dataFileName), {}};
  if (file.end.size <= state.fileSize || state.fileSize < 0) {
    return file;
  }
  std::FILE* stream = std::fopen(state.dataFileName, "rb");
  if (stream == nullptr || std::fseek(stream, static_cast<long>(state.fileSize), SEEK_SET) != 0) {
    if (stream != nullptr) std::fclose(stream);
    return file;
  }
  std::vector<char> piece(kTailPieceBytes);
  for (size_t read = 0; (read = std::fread(piece.data(), 1, piece.size(), stream)) > 0;) {
    ParseDataBytes(file.since, std::string_view(piece.data(), read));
  }
  std::fclose(stream);
  return file;
}

bool WritesStepLine(StepKind kind, DataStepKind& word) {
  switch (kind) {
    case StepKind::Charge: word = DataStepKind::Charge; return true;
    case StepKind::Discharge: word = DataStepKind::Discharge; return true;
    case StepKind::Idle: word = DataStepKind::Idle; return true;
    case StepKind::Hold: word = DataStepKind::Hold; return true;
    default: return false;
  }
}

// The step after `from` whose beginning writes the line `word`, as the
// executor walks the program; 0 when a Stop or Cycle step or the program's
// end comes first, or the next step writes another line.
int16_t NextStepWriting(const ChannelRecord& record, int16_t from, DataStepKind word) {
  for (int16_t step = static_cast<int16_t>(from + 1); step <= kStepCount; ++step) {
    const StepKind kind = record.steps[step].kind;
    if (kind == StepKind::Stop || kind == StepKind::Cycle) {
      return 0;
    }
    DataStepKind written{};
    if (WritesStepLine(kind, written)) {
      return written == word ? step : 0;
    }
  }
  return 0;
}

// Where the run stands by its data file: the state's step, or the step whose
// line the file shows written after the state was taken (the program killed
// between a step change's lines and the state's saving).
struct RunPosition {
  int16_t step;
  int32_t cycle;
  bool moved;       // a later step than the state's
  size_t firstRow;  // its first row among those since the state
};

RunPosition PositionOf(const ChannelRecord& record, const RunStateRecord& state,
                       const DataFileContents& since) {
  RunPosition position{static_cast<int16_t>(state.currentStep),
                       static_cast<int32_t>(state.cycle), false, 0};
  int16_t step = position.step;
  int32_t cycle = position.cycle;
  size_t nextCycle = 0;
  for (size_t index = 0; index < since.steps.size(); ++index) {
    while (nextCycle < since.cycles.size() && since.cycles[nextCycle].firstStep <= index) {
      cycle = since.cycles[nextCycle].number;
      step = 0;
      ++nextCycle;
    }
    const int16_t next = NextStepWriting(record, step, since.steps[index].kind);
    if (next == 0) {
      break;
    }
    step = next;
    position = {step, cycle, true, since.steps[index].firstRow};
  }
  return position;
}

// The run's moments on the system's clock as the file and the state give
// them, all in the timeline of the state's taking.
struct RunMoments {
  int64_t stepStart;
  int64_t lastInForce;  // the last moment known in force
  int64_t nextDueInStep;  // s into the step at which the next row is due
};

RunMoments MomentsOf(const RunStateRecord& state, const FileSinceState& file,
                     const RunPosition& position, int64_t sampleRate) {
  const auto& rows = file.since.rows;
  RunMoments moments{state.stepStartTime, 0, state.nextSampleTime - state.stepStartTime};
  // A step begun since began at its first row, or with the row that ended
  // the step before it.
  if (position.moved && !rows.empty()) {
    const size_t row = std::min(position.firstRow, rows.size() - 1);
    moments.stepStart = state.runStartTime + rows[row].elapsed;
  } else if (position.moved) {
    moments.stepStart = file.end.hasRow ? state.runStartTime + file.end.lastRowElapsed
                                        : state.inForceTime;
  }
  moments.lastInForce = std::max(moments.stepStart, state.inForceTime);
  // Rows since the state are on its timeline; a state of an older program
  // (no time in force) takes the file's last row as before.
  if (file.end.hasRow && (!rows.empty() || state.inForceTime == 0)) {
    const int64_t lastRow = state.runStartTime + file.end.lastRowElapsed;
    moments.lastInForce = std::max(moments.lastInForce, lastRow);
    if (lastRow >= moments.stepStart) {
      moments.nextDueInStep = lastRow + sampleRate - moments.stepStart;
    }
  }
  return moments;
}

// The charge the resumed step has moved: a Charge's or Discharge's from its
// time in force, a Hold's as kept plus its rows since.
double ResumedStepCharge(const ProgramStep& step, const RunStateRecord& state,
                         const FileSinceState& file, const RunPosition& position,
                         int64_t inForce) {
  switch (step.kind) {
    case StepKind::Charge:
    case StepKind::Discharge:
      return std::fabs(step.current) * static_cast<double>(inForce) / kSecondsPerHour;
    case StepKind::Hold: {
      double charge =
          position.moved ? 0.0 : static_cast<double>(state.stepMicroampHours) / kMicroPerMilli;
      const auto& rows = file.since.rows;
      for (size_t row = position.firstRow + 1; row < rows.size(); ++row) {
        charge += std::fabs(Hundredths(rows[row].current)) *
                  static_cast<double>(rows[row].elapsed - rows[row - 1].elapsed) / kSecondsPerHour;
      }
      return charge;
    }
    default:
      return 0.0;
  }
}

void ShowStep(int16_t channel, const ChannelRecord& record) {
  SinkText cycle = EmptySinkText();
  AppendPlain(cycle, record.cycle);
  SinkText step = EmptySinkText();
  AppendPlain(step, record.currentStep);
  EngineSinks.StepSink(channel, cycle.text, step.text);
}

void ResumeHold(ChannelRecord& record, const RunStateRecord& state, bool moved) {
  if (record.steps[record.currentStep].kind != StepKind::Hold) {
    return;
  }
  if (moved) {
    record.hold = BeginHoldOfStep(record);
    return;
  }
  const double milliamps = static_cast<double>(state.holdMicroamps) / kMicroPerMilli;
  const double ohms = static_cast<double>(state.holdMicroohms) / kMicroPerUnit;
  record.hold = ResumeHoldOfStep(record, milliamps, ohms);
}

int64_t LostBytes(const RunStateRecord& state, const DataFileEnd& end) {
  return end.size >= 0 && end.size < state.fileSize ? state.fileSize - end.size : 0;
}

}  // namespace

ResumeCheck CheckResume(int16_t channel, const RunStateRecord& state) {
  ResumeCheck check{};
  check.halt = HaltOf(state);
  check.step = static_cast<int16_t>(state.currentStep);
  check.cycle = static_cast<int32_t>(state.cycle);
  if (DataFileSize(state.dataFileName) < 0) {
    check.fileGone = true;
    return check;
  }
  const FileSinceState file = ReadFileSinceState(state);
  check.lostBytes = LostBytes(state, file.end);
  check.cutMidRow = check.lostBytes > 0 && !file.end.endsWithLine;
  const RunPosition position = PositionOf(Channels[channel], state, file.since);
  check.step = position.step;
  check.cycle = position.cycle;
  const RunMoments moments = MomentsOf(state, file, position, 0);
  check.clockBehind = UtcOfEngineSeconds(EpochSecondsNow()) < moments.lastInForce;
  return check;
}

bool ResumeRefused(const ResumeCheck& check) {
  return check.fileGone || check.cutMidRow || check.halt.limit != SafetyLimit::None;
}

bool ResumeChannel(int16_t channel, const RunStateRecord& state, int64_t now) {
  ChannelRecord& record = Channels[channel];
  if (record.running || state.currentStep < 1 || state.currentStep > kStepCount ||
      state.dataFileName[0] == '\0') {
    return false;
  }
  const FileSinceState file = ReadFileSinceState(state);
  const RunPosition position = PositionOf(record, state, file.since);
  const RunMoments moments = MomentsOf(state, file, position, record.sampleRate);
  const int64_t wallNow = UtcOfEngineSeconds(now);
  // Behind the last moment in force, the clock cannot tell the outage: it
  // counts as one sample period more than the readers' gap, so plotan, the
  // summary and the database break there instead of counting the unknown.
  const bool clockBehind = wallNow < moments.lastInForce;
  const int64_t outage = clockBehind ? static_cast<int64_t>(kGapSamplePeriods + 1) *
                                           std::max<int64_t>(record.sampleRate, 1)
                                     : wallNow - moments.lastInForce;
  const int64_t inForce = moments.lastInForce - moments.stepStart;
  record.running = true;
  record.phase = state.phase == static_cast<int64_t>(RunPhase::Advancing) && !position.moved
                     ? RunPhase::Advancing
                     : RunPhase::Stepping;
  record.currentStep = position.step;
  record.cycle = position.cycle;
  record.runStartTime = now - (moments.lastInForce + outage - state.runStartTime);
  record.stepStartTime = now - inForce;
  record.nextSampleTime = clockBehind ? now : record.stepStartTime + moments.nextDueInStep;
  record.stepCharge =
      ResumedStepCharge(record.steps[record.currentStep], state, file, position, inForce);
  record.pendingCurrentSum = 0.0;
  record.pendingCurrents = 0;
  record.lastCountTime = now;
  record.rowCharge = 0.0;
  record.lastRowTime = now;
  record.halt = HaltReason{};
  ResumeHold(record, state, position.moved);
  TakeDataFileName(record, state.dataFileName);
  RecordRunResumed(channel, now, outage);
  ShowStep(channel, record);
  RunStateSink(channel);
  LogEvent(LogLevel::kInfo, "run",
           "channel%d resumed into %s at cycle %d, step %d%s; %lld s not counted in the step%s; "
           "%lld bytes of the data file lost since its state was saved",
           channel, state.dataFileName, record.cycle, record.currentStep,
           position.moved ? " (begun after its state was saved)" : "",
           static_cast<long long>(outage),
           clockBehind ? " (the clock is behind this run's last row: the outage is unknown)" : "",
           static_cast<long long>(LostBytes(state, file.end)));
  return true;
}
