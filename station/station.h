// The station: the bus link, the board and the run engine with its channel
// table, owned by one thread. The windows reach it through one queue of
// commands, each taken between two services in the order posted; what the
// engine reports comes back through one queue of reports, in the order made.
// Nothing else passes between the two sides.
//
// The station runs on its own thread in the program, so the windows never
// wait for a line call. Inline, it runs on the windows' thread as the run tick
// of a single-threaded program would (a command runs as it is posted); in
// steps, a test takes the commands and services one at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "buslink/word_transfer.h"
#include "engine/engine_sinks.h"
#include "engine/resume.h"
#include "platform/win_types.h"

enum class StationMode {
  Inline,   // on the caller's thread; a command runs as it is posted
  Stepped,  // on the caller's thread; commands wait for RunStationCommands
  Thread,   // on the station's own thread
};

// Runs on the station, between two services.
using StationCommand = std::function<void()>;
// Runs on the windows' thread, in its place among the reports.
using WindowsTask = std::function<void()>;

enum class StationReportKind : uint8_t {
  Sample,    // texts t, i, Uc, Uw of `channel`
  Step,      // texts cycle, step of `channel`
  Link,      // `up`, text the port name
  Status,    // text the message
  Halt,      // `channel` halted at `cycle` and `step`, at a Stop step or not;
             // texts what the status bar shows and a safety limit's reason
  PassTime,  // a new pass begins; `time` the tick count of its last service
  Task,      // `task`
};

inline constexpr int kStationReportTexts = 4;

struct StationReport {
  StationReportKind kind;
  int16_t channel;
  bool up;
  DWORD time;
  int32_t cycle;
  int16_t step;
  bool atStopStep;
  char texts[kStationReportTexts][kSinkTextCapacity + 1];
  WindowsTask task;
};

// Told on the windows' thread of each change of a channel's run state: its
// state while it runs, `running` false once it has stopped.
using KeepRunStateProc = void (*)(int16_t channel, bool running, const RunStateRecord& state);

struct StationStart {
  StationMode mode;
  int16_t channelCount;  // the pass wraps after it
  // Called on the station's thread when reports wait for windows that have
  // not been told yet; the windows then take every report there is.
  std::function<void()> wakeWindows;
  KeepRunStateProc keepRunState;
};

// Empties both queues, puts the station's sinks into the engine and, for
// StationMode::Thread, starts the thread. Only while no station thread runs.
void StartStation(const StationStart& start);
StationMode CurrentStationMode();

// Posts `command` for the station; Inline runs it at once. False when the
// queue is full (a station stuck in a line call): the command is dropped.
bool PostStationCommand(StationCommand command);

// Posts the end: every current off, the port closed, the station's thread
// ended, and waits up to `limitMilliseconds` for it. False when the thread is
// still in a line call then; it is left to the program's end.
bool EndStation(DWORD limitMilliseconds);
// The two halves of EndStation.
void RequestStationEnd();
bool WaitForStationEnd(DWORD limitMilliseconds);
// Whether a station thread was left running by EndStation.
bool StationAbandoned();
// Waits for a thread that EndStation left running (tests that let its line
// call return).
void JoinAbandonedStation();

// --- On the windows' thread ---

// The oldest report not yet taken; false when there is none.
bool TakeStationReport(StationReport& report);

// --- On the station (its own thread, or the caller's when not Thread) ---

// Takes every command posted so far, in order.
void RunStationCommands();
// One run tick: services the channel whose turn it is at the clock's time
// now, reports a halt, moves on to the next channel and, when a new pass
// begins, reports `time`.
void ServiceNextChannel(int16_t channelCount, DWORD time);
// Queues `task` for the windows' thread behind the reports made so far.
void PostToWindows(WindowsTask task);
// Opens the port a profile names (detecting the card for an empty text) and
// reports why it could not be opened.
void OpenStationPort(const char* portText);
// The bus counters as the windows show them, sent to `show` there.
void ReportBusCounters(std::function<void(const BusCounterSet&)> show);
