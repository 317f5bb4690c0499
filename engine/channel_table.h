// The channel table: ten channel records with their eight-step programs and
// run state, and the engine-wide variables beside it.
#pragma once

#include <cstdint>
#include <memory>

// kChannelCount: the table has a record for each of the board's channels.
#include "board/board_operations.h"
#include "engine/hold_control.h"

inline constexpr int16_t kStepCount = 8;
// Characters a step text holds, not counting its terminating zero.
inline constexpr int kStepTextCapacity = 32;

enum class StepKind : int16_t {
  Stop = 0,
  Charge = 1,
  Discharge = 2,
  Idle = 3,
  Cycle = 4,
  Hold = 5,
};

enum class RunPhase : int16_t {
  Starting = 0,
  Stepping = 1,
  Advancing = 2,
};

// An array reached by the numbers 1..N that the system uses for channels and
// steps; numbers are not range-checked.
template <typename T, int N>
struct NumberedArray {
  T items[N];

  T& operator[](int number) { return items[number - 1]; }
  const T& operator[](int number) const { return items[number - 1]; }
};

struct ProgramStep {
  StepKind kind;
  double uUp;      // mV
  double uLow;     // mV
  double time;     // s
  double current;  // mA; a Hold step's end current
  double chargeEnd;    // mAh moved since the step began that ends it; 0: none
  int32_t cycleCount;  // a Cycle step's cycles before the run ends; 0: for ever
  char uUpText[kStepTextCapacity + 1];
  char uLowText[kStepTextCapacity + 1];
  char timeText[kStepTextCapacity + 1];
  char currentText[kStepTextCapacity + 1];
  char chargeEndText[kStepTextCapacity + 1];   // as typed; empty: no charge end
  char cycleCountText[kStepTextCapacity + 1];  // as typed; empty: for ever
};

// Bounds that protect the cell whatever its program says; 0 sets no bound.
struct SafetyLimits {
  double uUp;      // mV: Uw above it halts the channel
  double uLow;     // mV: Uw below it halts the channel
  double current;  // mA: a measured current of larger magnitude halts it
  double charge;   // mAh moved within one step
  double time;     // s one step may last
  // As typed; an empty text sets no bound.
  char uUpText[kStepTextCapacity + 1];
  char uLowText[kStepTextCapacity + 1];
  char currentText[kStepTextCapacity + 1];
  char chargeText[kStepTextCapacity + 1];
  char timeText[kStepTextCapacity + 1];
};

enum class SafetyLimit : int16_t {
  None = 0,
  UpperVoltage = 1,
  LowerVoltage = 2,
  Current = 3,
  Charge = 4,
  StepTime = 5,
};

// Why the program last halted a channel: a safety limit crossed (what was
// found against the bound), or None for a Stop step or a program that never
// rests.
struct HaltReason {
  SafetyLimit limit;
  double found;  // mV, mA magnitude, mAh or s as the limit is
  double bound;
};

struct ChannelRecord {
  bool running;
  RunPhase phase;
  NumberedArray<ProgramStep, kStepCount> steps;
  SafetyLimits safety;  // part of the program, kept as the steps are
  int16_t currentStep;
  int32_t cycle;
  int32_t sampleRate;      // s between two logged rows
  int64_t nextSampleTime;  // whole epoch seconds
  int64_t runStartTime;    // whole epoch seconds
  int64_t stepStartTime;   // whole epoch seconds
  double stepCharge;       // mAh moved since the step began, at every service
  // The charge counted at every service: the currents of the services since
  // the last counted second (mA, summed, and how many), that second, and the
  // signed charge since the last row, whose mean current a Hold row gives.
  double pendingCurrentSum;
  int32_t pendingCurrents;
  int64_t lastCountTime;   // whole epoch seconds
  double rowCharge;        // mAh with its sign
  int64_t lastRowTime;     // whole epoch seconds of the last row written
  HaltReason halt;         // why the program last halted the run
  HoldControl hold;        // the Hold step's controller while one is in force
  // The run's data-file path with its zero; owned by the record, replaced at
  // each start.
  std::unique_ptr<char[]> dataFileName;
  int32_t dataFileNameSize;
};

// Each thread has a table of its own. The station's thread runs the engine on
// its table; the windows' thread keeps in its table the programs it shows,
// edits and saves, and sends them to the station. A station run inline on the
// windows' thread shares the one table.
extern thread_local NumberedArray<ChannelRecord, kChannelCount> Channels;
// The channel that the next run tick services.
extern int16_t TickChannel;
// Whether the bus link was ready at the last channel service.
extern bool LinkUp;

// Resets every record, TickChannel, LinkUp, the sinks and the data backlogs;
// run once at start-up.
void InitEngine();
// Puts one record into its reset state; phase, cycle and the steps' numbers
// and texts are left as they are.
void ResetChannel(ChannelRecord& record);
