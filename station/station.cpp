// The station's two queues, its thread and its run tick. The thread takes the
// commands waiting, then services the next channel when its turn has come:
// at most one service every 60 ms, and at once when the last one took
// longer. Between services it waits for a command or the next turn.
#include "station/station.h"

#include <thread>
#include <utility>

#include "board/board_operations.h"
#include "buslink/bus_port.h"
#include "engine/channel_table.h"
#include "engine/run_records.h"
#include "engine/step_executor.h"
#include "platform/clock/clock.h"
#include "platform/log/event_log.h"
#include "platform/process/thread_signals.h"
#include "platform/process/wake_up.h"
#include "station/station_checks.h"
#include "station/station_queues.h"
#include "station/station_sinks.h"
#include "timebase/calendar.h"

namespace {

constexpr DWORD kServiceMilliseconds = 60;

StationMode Mode = StationMode::Inline;
int16_t ChannelCount = 0;

// The thread's side.
std::thread Thread;
WakeUp CommandsPosted;
WakeUp ThreadEnded;
bool Ending = false;
bool Abandoned = false;

void StationThreadLoop() {
  KeepTerminationSignalsOffThisThread();
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    ResetChannel(Channels[channel]);
  }
  DWORD nextTurn = GetTickCount();
  for (;;) {
    RunStationCommands();
    if (Ending) {
      break;
    }
    const DWORD now = GetTickCount();
    const auto wait = static_cast<int32_t>(nextTurn - now);
    if (wait <= 0) {
      nextTurn = now + kServiceMilliseconds;
      ServiceNextChannel(ChannelCount, now);
      continue;
    }
    static_cast<void>(CommandsPosted.TakeWithin(static_cast<DWORD>(wait)));
  }
  ThreadEnded.Give();
}

// A link that broke in the last service refuses every frame until it is
// resynchronised; the currents must not stay on after the program ends, so
// such a link gets one resynchronisation and the reset one more try.
void SwitchCurrentsOff(int16_t channelCount) {
  if (ResetAllChannels(channelCount) != 1 && BusLinkReady()) {
    ResetAllChannels(channelCount);
  }
}

// Runs still in force stay kept for resuming; their records say why they
// stopped here, until a resume takes that back.
void RecordProgramExit(int16_t channelCount) {
  const int64_t now = EpochSecondsNow();
  for (int16_t channel = 1; channel <= channelCount; ++channel) {
    if (Channels[channel].running) {
      EndRunRecord(channel, now, RunEnd::ProgramExit);
    }
  }
}

void ExitStation() {
  SwitchCurrentsOff(ChannelCount);
  RecordProgramExit(ChannelCount);
  CloseBusPort();
  Ending = true;
}

}  // namespace

void StartStation(const StationStart& start) {
  DropStationQueues();
  Mode = start.mode;
  ChannelCount = start.channelCount;
  Ending = false;
  Abandoned = false;
  InstallStationSinks(start.mode == StationMode::Thread ? start.wakeWindows : nullptr,
                      start.keepRunState);
  ResetStationChecks();
  if (Mode == StationMode::Thread) {
    Thread = std::thread(StationThreadLoop);
  }
}

StationMode CurrentStationMode() { return Mode; }

bool PostStationCommand(StationCommand command) {
  if (Mode == StationMode::Inline) {
    command();
    return true;
  }
  if (!PushStationCommand(std::move(command))) {
    LogEvent(LogLevel::kWarning, "station", "a command was dropped: the station takes none");
    return false;
  }
  if (Mode == StationMode::Thread) {
    CommandsPosted.Give();
  }
  return true;
}

void RunStationCommands() {
  StationCommand command;
  while (TakeStationCommand(command)) {
    command();
    command = nullptr;
  }
}

bool EndStation(DWORD limitMilliseconds) {
  RequestStationEnd();
  return WaitForStationEnd(limitMilliseconds);
}

void RequestStationEnd() { PostStationCommand(ExitStation); }

bool WaitForStationEnd(DWORD limitMilliseconds) {
  if (Mode != StationMode::Thread) {
    RunStationCommands();
    Mode = StationMode::Inline;
    return true;
  }
  if (!ThreadEnded.TakeWithin(limitMilliseconds)) {
    Abandoned = true;
    LogEvent(LogLevel::kError, "exit",
             "the station did not end within %g s: a line call does not return; ending without it",
             limitMilliseconds / 1000.0);
    return false;
  }
  Thread.join();
  Mode = StationMode::Inline;
  return true;
}

bool StationAbandoned() { return Abandoned; }

void JoinAbandonedStation() {
  if (!Abandoned) {
    return;
  }
  ThreadEnded.Take();
  Thread.join();
  Abandoned = false;
  Mode = StationMode::Inline;
}

void ServiceNextChannel(int16_t channelCount, DWORD time) {
  const int16_t channel = TickChannel;
  if (!ServiceChannel(channel, EpochSecondsNow())) {
    ReportHalt(channel);
  }
  CheckPortAdapter();
  ++TickChannel;
  if (channelCount < TickChannel) {
    TickChannel = 1;
  }
  if (TickChannel == 1) {
    CheckPassLength(channelCount, time);
    ReportPassTime(time);
  }
}

void OpenStationPort(const char* portText) {
  if (OpenBusPortByText(portText)) {
    return;
  }
  PortText reason;
  if (PortOpenFailureText(reason)) {
    ReportStatus(reason);
  } else if (portText[0] == '\0') {
    // The profile names no port and the scan found no card: the screen says
    // so, not only the log.
    ReportStatus(kNoCardFoundText);
  }
}

void ReportBusCounters(std::function<void(const BusCounterSet&)> show) {
  const BusCounterSet counters = BusCounters;
  PostToWindows([show = std::move(show), counters] { show(counters); });
}
