// The step executor. A service runs through stages: the header of a new run,
// a new cycle, the beginning of a step, the service of the step in force and
// the advance to the next step; a step that ends moves on within the same
// service. A Hold step's current is the one its controller set after the
// last measurement, and the step ends on the measured current, not on Uw;
// its rows give the mean current since the row before, from the charge
// counted at every service.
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
#include "engine/run_clock.h"
#include "engine/run_records.h"
#include "engine/safety_limits.h"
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

// A step's charge and its rows' count begin with it.
void BeginCounting(ChannelRecord& record, int64_t now) {
  record.stepCharge = 0.0;
  record.rowCharge = 0.0;
  record.pendingCurrentSum = 0.0;
  record.pendingCurrents = 0;
  record.lastCountTime = now;
  record.lastRowTime = now;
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
  BeginCounting(record, now);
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

bool ChargeEndReached(const ProgramStep& step, double stepCharge) {
  return step.chargeEnd > 0.0 && stepCharge >= step.chargeEnd;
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

// The charge moved, counted at every service: the services' currents are
// averaged over each whole second the clock moves on, so a fast-falling Hold
// current is followed between its rows.
void CountCharge(ChannelRecord& record, int64_t now, double current) {
  record.pendingCurrentSum += current;
  ++record.pendingCurrents;
  if (now <= record.lastCountTime) {
    return;
  }
  const double mean = record.pendingCurrentSum / record.pendingCurrents;
  const double moved = mean * static_cast<double>(now - record.lastCountTime) / kSecondsPerHour;
  record.stepCharge += std::fabs(moved);
  record.rowCharge += moved;
  record.pendingCurrentSum = 0.0;
  record.pendingCurrents = 0;
  record.lastCountTime = now;
}

// A Hold row's current is the mean since the row before, so the file's charge
// is the one the engine counted; a step's first row has only the present one.
double HoldRowCurrent(const ChannelRecord& record, int64_t now, double measured) {
  if (now <= record.lastRowTime) {
    return measured;
  }
  return record.rowCharge * kSecondsPerHour / static_cast<double>(now - record.lastRowTime);
}

void WriteRow(int16_t channel, ChannelRecord& record, bool holding, int64_t now,
              const double (&results)[kMeasurementResults]) {
  const int32_t elapsed = ElapsedSeconds(record, now);
  WritePiece(channel, record,
             holding ? HoldRow(elapsed, results[kResultUc], results[kResultUw],
                               HoldRowCurrent(record, now, results[kResultCurrent]))
                     : DataRow(elapsed, results[kResultUc], results[kResultUw]),
             PieceKind::Row);
  record.rowCharge = 0.0;
  record.lastRowTime = now;
}

// A Hold step's limit is the voltage it holds, so it ends on its current
// instead. Tested at every service, not only when a row is due.
bool StepEnds(const ProgramStep& step, const ChannelRecord& record, int64_t now, bool measured,
              const double (&results)[kMeasurementResults]) {
  if (measured) {
    const bool limit = step.kind == StepKind::Hold
                           ? HoldCurrentFallen(step, results[kResultCurrent])
                           : VoltageLimitReached(step, results[kResultUw]);
    if (limit) {
      return true;
    }
  }
  return DurationReached(step, now - record.stepStartTime) ||
         ChargeEndReached(step, record.stepCharge);
}

// The current the step moves: a Hold's as measured (its setting when the
// measurement failed), a Charge's or Discharge's as set, none at rest.
double CountedCurrent(const ProgramStep& step, const ChannelRecord& record, bool measured,
                      const double (&results)[kMeasurementResults]) {
  switch (step.kind) {
    case StepKind::Hold:
      return measured ? results[kResultCurrent] : HoldCurrent(record.hold);
    case StepKind::Charge:
    case StepKind::Discharge:
      return step.current;
    default:
      return 0.0;
  }
}

// A safety limit crossed: the current goes off in this very service and the
// row shows what crossed it.
bool SafetyLimitCrossed(int16_t channel, ChannelRecord& record, int64_t now, bool measured,
                        const double (&results)[kMeasurementResults]) {
  record.halt = CrossedSafetyLimit(record.safety, measured, results[kResultUw],
                                   results[kResultCurrent], record.stepCharge,
                                   now - record.stepStartTime);
  if (record.halt.limit == SafetyLimit::None) {
    return false;
  }
  SetChannelCurrent(ChannelWiring[channel].setpointRegister, 0.0, false);
  if (measured) {
    WriteRow(channel, record, record.steps[record.currentStep].kind == StepKind::Hold, now,
             results);
  }
  return true;
}

Stage ServiceStep(int16_t channel, ChannelRecord& record, int64_t now, ServiceMeasurement& last) {
  const ProgramStep& step = record.steps[record.currentStep];
  const bool holding = step.kind == StepKind::Hold;
  const bool switchedOn =
      holding || step.kind == StepKind::Charge || step.kind == StepKind::Discharge;
  const double current = holding ? HoldCurrent(record.hold) : step.current;
  double results[kMeasurementResults] = {};
  const bool measured = MeasureChannel(channel, current, switchedOn, results) > 0;
  last.taken = measured;
  if (measured) {
    last.uw = results[kResultUw];
    last.current = results[kResultCurrent];
    ShowSample(channel, record, now, results);
  }
  CountCharge(record, now, CountedCurrent(step, record, measured, results));
  if (SafetyLimitCrossed(channel, record, now, measured, results)) {
    return Stage::Halt;
  }
  if (measured && holding) {
    FollowHold(channel, record, now, results);
    RunStateChanged = RunStateChanged || HoldWorthStoring(record.hold);
  }
  const bool due = record.nextSampleTime <= now;
  const bool ends = StepEnds(step, record, now, measured, results);
  if (due) {
    record.nextSampleTime = now + record.sampleRate;
  }
  if (measured && (due || ends)) {
    WriteRow(channel, record, holding, now, results);
  }
  return ends ? Stage::Advance : Stage::Rest;
}

// The program halts the run: a Stop step, a program that never rests, or
// the safety limit that `record.halt` names; the caller reports the halt
// with HaltText.
void HaltChannel(int16_t channel, ChannelRecord& record, int64_t now) {
  record.running = false;
  const bool safety = record.halt.limit != SafetyLimit::None;
  EndRunRecord(channel, now, safety ? RunEnd::Halted : RunEnd::StopStep,
               HaltReasonText(record.halt).text);
  RunStateChanged = true;
  LogEvent(safety ? LogLevel::kWarning : LogLevel::kInfo, "run",
           "%s (cycle %d, step %d)", HaltText(channel, record.halt).text, record.cycle,
           record.currentStep);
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
        HaltChannel(channel, record, now);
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
  WatchWallClock();
  if (!CheckLink()) {
    return true;
  }
  ChannelRecord& record = Channels[channel];
  if (!record.running) {
    SetChannelCurrent(ChannelWiring[channel].setpointRegister, 0.0, false);
    return true;
  }
  RunStateChanged = false;
  record.halt = HaltReason{};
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
