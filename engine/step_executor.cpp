// The step executor. A service runs through stages: the header of a new run,
// a new cycle, the beginning of a step, the service of the step in force and
// the advance to the next step; a step that ends moves on within the same
// service. A Hold step's current is the one its controller set after the
// last measurement, and the step ends on the measured current, not on Uw.
#include "engine/step_executor.h"

#include <cmath>

#include "board/board_operations.h"
#include "board/measurement.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "engine/data_backlog.h"
#include "engine/data_file.h"
#include "engine/engine_sinks.h"
#include "engine/hold_step.h"
#include "engine/number_formats.h"
#include "engine/run_records.h"
#include "platform/log/event_log.h"
#include "timebase/calendar.h"
#include "timebase/number_text.h"

namespace {

constexpr double kSecondsPerHour = 3600.0;

// A service begins at most one new cycle (the header's first one included).
// A program that would begin a second one within the same service has gone
// all the way round without any step staying in force (a Cycle step at step 1
// reached by editing, or every step ending as it begins) and would never rest.
constexpr int kCyclesBegunPerService = 1;

// Halt ends the run at a Stop step, Complete once a Cycle step's count of
// cycles has run.
enum class Stage { NewCycle, BeginStep, ServiceStep, Advance, Rest, Halt, Complete };

// The last measurement of this service, which a Hold step begun right after
// the step that took it starts from.
struct ServiceMeasurement {
  bool taken;
  double uw;       // mV
  double current;  // mA
};

// Whether this service began, moved or ended the run, which the run-state
// sink hears of once the service is over.
bool RunStateChanged = false;

void WritePiece(int16_t channel, const ChannelRecord& record, const SinkText& piece,
                PieceKind kind = PieceKind::Line) {
  WriteDataPiece(channel, record.dataFileName.get(), kind, piece.text);
}

const char* StepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::Stop: return "stop";
    case StepKind::Charge: return "charge";
    case StepKind::Discharge: return "discharge";
    case StepKind::Idle: return "idle";
    case StepKind::Cycle: return "cycle";
    case StepKind::Hold: return "hold";
  }
  return "unknown";
}

bool CheckLink() {
  const bool hadPort = BusPortHandle != INVALID_HANDLE_VALUE;
  if (BusLinkReady()) {
    if (!LinkUp) {
      LinkUp = true;
      LogEvent(LogLevel::kInfo, "link", "%s: link up (%s)", CurrentPortName,
               BusStateMessage(BusState));
      EngineSinks.StatusSink("Connected..");
      EngineSinks.LinkSink(true, CurrentPortName);
      ResetBoard(ChannelWiring[1].boardBase);
    }
    return true;
  }
  if (LinkUp) {
    LinkUp = false;
    LogEvent(LogLevel::kWarning, "link", "%s: link lost (%s)",
             CurrentPortName[0] != '\0' ? CurrentPortName : "no port", BusStateMessage(BusState));
    EngineSinks.LinkSink(false, CurrentPortName);
    EngineSinks.StatusSink(BusStateMessage(BusState));
  } else if (!hadPort && BusPortHandle != INVALID_HANDLE_VALUE) {
    // A device that was absent is there now, without a card that answers:
    // the status no longer says why the port did not open.
    EngineSinks.StatusSink(BusStateMessage(BusState));
  }
  return false;
}

void WriteHeader(int16_t channel, ChannelRecord& record, int64_t now) {
  WritePiece(channel, record, ChannelPiece(channel), PieceKind::Header);
  WritePiece(channel, record, FixedLinesPiece());
  WritePiece(channel, record, DatePiece(LocalDate()));
  SinkText started = EmptySinkText();
  AppendWord(started, "Channel ");
  AppendPlain(started, channel);
  AppendWord(started, " started");
  EngineSinks.StatusSink(started.text);
  record.cycle = 0;
  record.runStartTime = now;
  BeginRunRecord(channel, now);
  RunStateChanged = true;
  LogEvent(LogLevel::kInfo, "run", "channel%d started into %s", channel,
           record.dataFileName.get());
}

void BeginCycle(int16_t channel, ChannelRecord& record) {
  ++record.cycle;
  WritePiece(channel, record, CycleLine(record.cycle));
  record.currentStep = 1;
  RunStateChanged = true;
  LogEvent(LogLevel::kInfo, "run", "channel%d: cycle %d began", channel, record.cycle);
}

void BeginHoldStep(ChannelRecord& record, const ServiceMeasurement& last, int64_t now) {
  record.hold = BeginHoldOfStep(record);
  if (last.taken) {
    TakeHoldMeasurement(record.hold, last.uw, last.current, now);
  }
}

Stage BeginStep(int16_t channel, ChannelRecord& record, int64_t now,
                const ServiceMeasurement& last) {
  const ProgramStep& step = record.steps[record.currentStep];
  switch (step.kind) {
    case StepKind::Stop:
      return Stage::Halt;
    case StepKind::Cycle:
      return step.cycleCount > 0 && record.cycle >= step.cycleCount ? Stage::Complete
                                                                    : Stage::NewCycle;
    case StepKind::Charge:
    case StepKind::Discharge:
    case StepKind::Idle:
      WritePiece(channel, record, StepLine(step.kind, step.current));
      break;
    case StepKind::Hold:
      WritePiece(channel, record, HoldLine(HeldVoltage(step)));
      BeginHoldStep(record, last, now);
      break;
    default:
      // An unknown kind writes no line and is stepped like the others.
      break;
  }
  SinkText cycle = EmptySinkText();
  AppendPlain(cycle, record.cycle);
  SinkText stepNumber = EmptySinkText();
  AppendPlain(stepNumber, record.currentStep);
  EngineSinks.StepSink(channel, cycle.text, stepNumber.text);
  record.stepStartTime = now;
  record.nextSampleTime = now;
  RecordStepBegun(channel);
  RunStateChanged = true;
  LogEvent(LogLevel::kInfo, "run", "channel%d: cycle %d, step %d (%s) began", channel, record.cycle,
           record.currentStep, StepKindName(step.kind));
  return Stage::ServiceStep;
}

void ShowSample(int16_t channel, const ChannelRecord& record, int64_t now,
                const double (&results)[kMeasurementResults]) {
  const double hours = static_cast<double>(now - record.runStartTime) / kSecondsPerHour;
  EngineSinks.SampleSink(channel, NumText(hours).text, NumText(results[kResultCurrent]).text,
                         NumText(results[kResultUc]).text, NumText(results[kResultUw]).text);
}

// Rows hold the run's elapsed seconds in 32 bits: sixty-eight years of run.
int32_t ElapsedSeconds(const ChannelRecord& record, int64_t now) {
  return static_cast<int32_t>(now - record.runStartTime);
}

bool VoltageLimitReached(const ProgramStep& step, double uw) {
  if (step.uLowText[0] != '\0' && uw <= step.uLow) {
    return true;
  }
  return step.uUpText[0] != '\0' && uw >= step.uUp;
}

bool DurationReached(const ProgramStep& step, int64_t lasted) {
  return step.timeText[0] != '\0' && step.time <= static_cast<double>(lasted);
}

// A run state is kept at each step's beginning; during a hold it is kept
// again each time the current has fallen by a fifth since, so a resumed hold
// goes on from near its last setting (never above it) at a few writes a hold.
constexpr double kHoldStoredShare = 0.8;

bool HoldWorthStoring(const HoldControl& control) {
  return control.magnitude < kHoldStoredShare * control.savedMagnitude;
}

bool HoldCurrentFallen(const ProgramStep& step, double measuredCurrent) {
  return std::fabs(measuredCurrent) <= std::fabs(step.current);
}

// A cut for a cell well beyond the held voltage goes to the card now; any
// other setting waits for the next service's measurement.
void FollowHold(int16_t channel, ChannelRecord& record, int64_t now,
                const double (&results)[kMeasurementResults]) {
  const HoldDecision decision =
      TakeHoldMeasurement(record.hold, results[kResultUw], results[kResultCurrent], now);
  if (decision.atOnce) {
    ProgramChannelCurrent(channel, decision.current, true);
  }
}

void WriteRow(int16_t channel, const ChannelRecord& record, bool holding, int64_t now,
              const double (&results)[kMeasurementResults]) {
  const int32_t elapsed = ElapsedSeconds(record, now);
  WritePiece(channel, record,
             holding ? HoldRow(elapsed, results[kResultUc], results[kResultUw],
                               results[kResultCurrent])
                     : DataRow(elapsed, results[kResultUc], results[kResultUw]),
             PieceKind::Row);
}

// A Hold step's limit is the voltage it holds, so it ends on its current
// instead.
bool EndConditionMet(const ProgramStep& step, const double (&results)[kMeasurementResults]) {
  if (step.kind == StepKind::Hold) {
    return HoldCurrentFallen(step, results[kResultCurrent]);
  }
  return VoltageLimitReached(step, results[kResultUw]);
}

Stage ServiceStep(int16_t channel, ChannelRecord& record, int64_t now, ServiceMeasurement& last) {
  const ProgramStep& step = record.steps[record.currentStep];
  const bool holding = step.kind == StepKind::Hold;
  const bool switchedOn =
      holding || step.kind == StepKind::Charge || step.kind == StepKind::Discharge;
  const double current = holding ? HoldCurrent(record.hold) : step.current;
  double results[kMeasurementResults];
  const bool measured = MeasureChannel(channel, current, switchedOn, results) > 0;
  last.taken = measured;
  if (measured) {
    last.uw = results[kResultUw];
    last.current = results[kResultCurrent];
    ShowSample(channel, record, now, results);
    if (holding) {
      FollowHold(channel, record, now, results);
      RunStateChanged = RunStateChanged || HoldWorthStoring(record.hold);
    }
  }
  if (record.nextSampleTime > now) {
    return Stage::Rest;
  }
  record.nextSampleTime = now + record.sampleRate;
  if (measured) {
    WriteRow(channel, record, holding, now, results);
    if (EndConditionMet(step, results)) {
      return Stage::Advance;
    }
  }
  return DurationReached(step, now - record.stepStartTime) ? Stage::Advance : Stage::Rest;
}

bool RunProgram(int16_t channel, ChannelRecord& record, int64_t now, Stage stage) {
  int cyclesBegun = 0;
  ServiceMeasurement last{false, 0.0, 0.0};
  for (;;) {
    switch (stage) {
      case Stage::NewCycle:
        if (cyclesBegun == kCyclesBegunPerService) {
          stage = Stage::Halt;
          break;
        }
        ++cyclesBegun;
        BeginCycle(channel, record);
        stage = Stage::BeginStep;
        break;
      case Stage::BeginStep:
        stage = BeginStep(channel, record, now, last);
        break;
      case Stage::ServiceStep:
        stage = ServiceStep(channel, record, now, last);
        break;
      case Stage::Advance:
        if (record.currentStep >= kStepCount) {
          stage = Stage::NewCycle;
          break;
        }
        ++record.currentStep;
        stage = Stage::BeginStep;
        break;
      case Stage::Rest:
        record.phase = RunPhase::Stepping;
        return true;
      case Stage::Halt:
        record.running = false;
        EndRunRecord(channel, now, RunEnd::StopStep);
        RunStateChanged = true;
        LogEvent(LogLevel::kInfo, "run", "channel%d halted at cycle %d, step %d", channel,
                 record.cycle, record.currentStep);
        return false;
      case Stage::Complete:
        record.running = false;
        EndRunRecord(channel, now, RunEnd::CycleCount);
        RunStateChanged = true;
        LogEvent(LogLevel::kInfo, "run", "channel%d ended after its %d cycles, at step %d",
                 channel, record.cycle, record.currentStep);
        return false;
    }
  }
}

}  // namespace

bool ServiceChannel(int16_t channel, int64_t now) {
  if (!CheckLink()) {
    return true;
  }
  ChannelRecord& record = Channels[channel];
  if (!record.running) {
    SetChannelCurrent(ChannelWiring[channel].setpointRegister, 0.0, false);
    return true;
  }
  RunStateChanged = false;
  bool running = true;
  switch (record.phase) {
    case RunPhase::Starting:
      WriteHeader(channel, record, now);
      running = RunProgram(channel, record, now, Stage::NewCycle);
      break;
    case RunPhase::Stepping:
      running = RunProgram(channel, record, now, Stage::ServiceStep);
      break;
    case RunPhase::Advancing:
      running = RunProgram(channel, record, now, Stage::Advance);
      break;
  }
  if (RunStateChanged) {
    RunStateSink(channel);
    record.hold.savedMagnitude = record.hold.magnitude;
  }
  return running;
}
