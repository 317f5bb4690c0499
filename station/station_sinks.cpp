// The report sinks. A sample, a step, a link change or a status text is
// copied into a slot of the queue and allocates nothing. When the queue is
// full, a station on its own thread waits for the windows to take some; on
// the windows' own thread nobody would, so the report is dropped.
#include "station/station_sinks.h"

#include <cstring>
#include <thread>
#include <utility>

#include "engine/channel_table.h"
#include "engine/file_sink.h"
#include "engine/run_records.h"
#include "engine/safety_limits.h"
#include "platform/log/event_log.h"
#include "station/station_queues.h"

namespace {

constexpr auto kFullQueueWait = std::chrono::milliseconds(1);
// The windows take reports within milliseconds; after this long they are gone.
constexpr int kFullQueueWaits = 5000;

std::function<void()> WakeWindows;
KeepRunStateProc KeepRunState = nullptr;

StationReport* ReportSlot() {
  StationReport* slot = NextStationReport();
  for (int waits = 0; slot == nullptr && CurrentStationMode() == StationMode::Thread &&
                      waits < kFullQueueWaits;
       ++waits) {
    std::this_thread::sleep_for(kFullQueueWait);
    slot = NextStationReport();
  }
  return slot;
}

void CopyText(char (&target)[kSinkTextCapacity + 1], const char* text) {
  const size_t length = strnlen(text, kSinkTextCapacity);
  std::memcpy(target, text, length);
  target[length] = '\0';
}

void Report(StationReportKind kind, int16_t channel, std::initializer_list<const char*> texts,
            bool up = false, DWORD time = 0) {
  StationReport* slot = ReportSlot();
  if (slot == nullptr) {
    return;
  }
  slot->kind = kind;
  slot->channel = channel;
  slot->up = up;
  slot->time = time;
  int index = 0;
  for (const char* text : texts) {
    CopyText(slot->texts[index++], text);
  }
  PublishStationReport(WakeWindows);
}

void ReportSample(int16_t channel, const char* t, const char* i, const char* uc, const char* uw) {
  Report(StationReportKind::Sample, channel, {t, i, uc, uw});
}

void ReportStep(int16_t channel, const char* cycle, const char* step) {
  Report(StationReportKind::Step, channel, {cycle, step});
}

void ReportLink(bool up, const char* portName) {
  Report(StationReportKind::Link, 0, {portName}, up);
}

// The record is taken here, where the channel's record lives; the profile
// keeps it on the windows' side.
void ReportRunState(int16_t channel) {
  if (KeepRunState == nullptr) {
    return;
  }
  const bool running = Channels[channel].running;
  const RunStateRecord state = RunStateOf(channel);
  if (running || state.haltLimit != 0) {
    FlushDataFileBeforeItsState(channel, state.dataFileName);
  }
  const KeepRunStateProc keep = KeepRunState;
  PostToWindows([keep, channel, running, state] { keep(channel, running, state); });
}

}  // namespace

void InstallStationSinks(std::function<void()> wakeWindows, KeepRunStateProc keepRunState) {
  WakeWindows = std::move(wakeWindows);
  KeepRunState = keepRunState;
  EngineSinks = {ReportSample, ReportStep, ReportLink, ReportStatus, FileSink};
  RunStateSink = ReportRunState;
  KeepRunRecords(true);
}

void ReportStatus(const char* message) { Report(StationReportKind::Status, 0, {message}); }

void ReportHalt(int16_t channel) {
  StationReport* slot = ReportSlot();
  if (slot == nullptr) {
    return;
  }
  const ChannelRecord& record = Channels[channel];
  slot->kind = StationReportKind::Halt;
  slot->channel = channel;
  slot->cycle = record.cycle;
  slot->step = record.currentStep;
  slot->atStopStep = record.steps[record.currentStep].kind == StepKind::Stop;
  CopyText(slot->texts[0], HaltText(channel, record.halt).text);
  CopyText(slot->texts[1], HaltReasonText(record.halt).text);
  PublishStationReport(WakeWindows);
}

void ReportPassTime(DWORD time) { Report(StationReportKind::PassTime, 0, {}, false, time); }

void PostToWindows(WindowsTask task) {
  StationReport* slot = ReportSlot();
  if (slot == nullptr) {
    LogEvent(LogLevel::kWarning, "station", "a report was dropped: the windows take none");
    return;
  }
  slot->kind = StationReportKind::Task;
  slot->task = std::move(task);
  PublishStationReport(WakeWindows);
}
