// The operator's requests to a channel's run: a start services the channel at
// once, the step requests only set the record's phase and step for its next
// service, and a run whose header is still due takes none of them.
#include "engine/run_control.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/channel_table.h"
#include "engine/engine_sinks.h"
#include "engine/run_records.h"
#include "engine/step_executor.h"
#include "platform/log/event_log.h"
#include "timebase/calendar.h"

// The copy is made before the old one goes, so a name handed back from
// GetDataFileName starts a new run into the same file.
void TakeDataFileName(ChannelRecord& record, const char* fileName) {
  const size_t size = std::strlen(fileName) + 1;
  std::unique_ptr<char[]> copy = std::make_unique<char[]>(size);
  std::memcpy(copy.get(), fileName, size);
  record.dataFileName = std::move(copy);
  record.dataFileNameSize = static_cast<int32_t>(size);
}

namespace {

// A run started while the link was down still has its header due: a request
// then would skip the header and leave the whole run without its data file,
// so such a run takes no request until it has begun.
bool TakesRequests(const ChannelRecord& record) {
  return record.running && record.phase != RunPhase::Starting;
}

}  // namespace

bool CanStart(int16_t channel) {
  const ChannelRecord& record = Channels[channel];
  if (record.running) {
    return true;
  }
  const StepKind first = record.steps[1].kind;
  return first != StepKind::Stop && first != StepKind::Cycle;
}

bool StartChannel(int16_t channel, const char* fileName, int64_t now) {
  ChannelRecord& record = Channels[channel];
  if (record.running) {
    return true;
  }
  if (fileName == nullptr || fileName[0] == '\0' || !CanStart(channel)) {
    return false;
  }
  record.running = true;
  record.phase = RunPhase::Starting;
  record.currentStep = 1;
  record.cycle = 1;
  TakeDataFileName(record, fileName);
  TickChannel = channel;
  ServiceChannel(channel, now);
  return record.running;
}

bool StopChannel(int16_t channel) {
  ChannelRecord& record = Channels[channel];
  if (!record.running) {
    return false;
  }
  record.running = false;
  EndRunRecord(channel, EpochSecondsNow(), RunEnd::OperatorStop);
  RunStateSink(channel);
  LogEvent(LogLevel::kInfo, "run", "channel%d stopped at cycle %d, step %d", channel, record.cycle,
           record.currentStep);
  return true;
}

bool NextStep(int16_t channel) {
  ChannelRecord& record = Channels[channel];
  if (!TakesRequests(record)) {
    return false;
  }
  record.phase = RunPhase::Advancing;
  return true;
}

bool GoToStep(int16_t channel, int16_t step) {
  ChannelRecord& record = Channels[channel];
  if (!TakesRequests(record) || step < 1 || step > kStepCount) {
    return false;
  }
  record.phase = RunPhase::Advancing;
  record.currentStep = static_cast<int16_t>(step - 1);
  return true;
}

const char* GetDataFileName(int16_t channel) {
  return Channels[channel].dataFileName.get();
}
