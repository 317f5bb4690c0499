/*
 * Holds one run record per channel in memory and writes it whole at each event of the run. A
 * start's texts wait in Prepared until BeginRunRecord moves them into Records; later events change
 * that entry and hand it to Write, while a resume first reloads it from disk. Cycle, step and file
 * name are copied from Channels, so a caller updates the channel before it reports an event.
 */
#include "engine/run_records.h"

#include "engine/channel_table.h"
#include "platform/log/event_log.h"
#include "platform/process/host_name.h"
#include "platform/text/code_page.h"
#include "telvorant_version.h"

namespace {

struct EndText {
  RunEnd end;
  const char* text;
};
constexpr EndText kEndTexts[] = {
    {RunEnd::StopStep, "stop step"},       {RunEnd::CycleCount, "cycle count"},
    {RunEnd::OperatorStop, "operator stop"}, {RunEnd::Halted, "halted: "},
    {RunEnd::ProgramExit, "program exit"},
};

bool Kept = false;
NumberedArray<RunRecord, kChannelCount> Records;
NumberedArray<RunRecordStart, kChannelCount> Prepared;

// Only Halted takes the detail; an end without an entry in the table gives an empty reason.
std::string EndReason(RunEnd end, const char* detail) {
  for (const EndText& entry : kEndTexts) {
    if (entry.end == end) {
      return end == RunEnd::Halted ? entry.text + AsUtf8(detail) : entry.text;
    }
  }
  return {};
}

const char* DataFileOf(const ChannelRecord& channel) {
  return channel.dataFileName ? channel.dataFileName.get() : "";
}

void TakePosition(RunRecord& record, const ChannelRecord& channel) {
  record.cycle = channel.cycle;
  record.step = channel.currentStep;
}

// A record that cannot be written costs the run nothing; the log says so.
void Write(int16_t channel) {
  const char* dataFile = DataFileOf(Channels[channel]);
  // The record's path is derived from the data file's name, so a channel that has none yet has
  // nowhere to write.
  if (!Kept || dataFile[0] == '\0') {
    return;
  }
  std::string problem;
  if (!WriteRunRecord(RunRecordPath(dataFile), Records[channel], &problem)) {
    LogEvent(LogLevel::kWarning, "run", "channel%d: run record not written: %s", channel,
             problem.c_str());
  }
}

// What the engine itself knows of the channel's run.
RunRecord RecordOfChannel(int16_t channel) {
  const ChannelRecord& record = Channels[channel];
  RunRecord made;
  made.telvorantVersion = TELVORANT_VERSION;
  made.channel = channel;
  made.dataFile = AsUtf8(DataFileOf(record));
  made.startedAt = record.runStartTime;
  return made;
}

}  // namespace

void KeepRunRecords(bool keep) { Kept = keep; }

void PrepareRunRecord(int16_t channel, const RunRecordStart& start) {
  Prepared[channel] = start;
}

void BeginRunRecord(int16_t channel, int64_t now) {
  if (!Kept) {
    return;
  }
  // The prepared texts serve one start: the slot is emptied so that a later start without
  // PrepareRunRecord does not inherit this run's cell or program.
  const RunRecordStart start = std::move(Prepared[channel]);
  Prepared[channel] = RunRecordStart{};
  RunRecord& record = Records[channel];
  record = RecordOfChannel(channel);
  record.startedAt = now;
  record.station = AsUtf8(start.station.empty() ? HostName() : start.station);
  record.profile = AsUtf8(start.profile);
  record.program = AsUtf8(start.program);
  record.cell = RunCell{AsUtf8(start.cell.id), start.cell.nominalMah, start.cell.massG,
                        AsUtf8(start.cell.note)};
  // WriteHeader has just set the cycle to 0, so this first write says cycle 0; RecordStepBegun
  // writes cycle 1 once the first step begins.
  TakePosition(record, Channels[channel]);
  Write(channel);
}

void RecordStepBegun(int16_t channel) {
  if (!Kept) {
    return;
  }
  TakePosition(Records[channel], Channels[channel]);
  Write(channel);
}

void RecordRunResumed(int16_t channel, int64_t now, int64_t outageSeconds) {
  if (!Kept) {
    return;
  }
  const ChannelRecord& state = Channels[channel];
  RunRecord& record = Records[channel];
  std::string problem;
  // Any result but Read replaces the whole entry, so nothing left from an earlier run or a failed
  // read survives; profile, program and cell then keep their defaults.
  if (ReadRunRecord(RunRecordPath(DataFileOf(state)), record, &problem) != RunRecordRead::Read) {
    record = RecordOfChannel(channel);
    record.station = HostName();
  }
  // The record read back may carry an end, such as "program exit"; left in place, it would show
  // the resumed run as over.
  record.endedAt.reset();
  record.endReason.clear();
  record.resumes.push_back(RunResume{now, outageSeconds});
  TakePosition(record, state);
  Write(channel);
}

void RecordProgramChange(int16_t channel, int64_t now, const std::string& program) {
  RunRecord& record = Records[channel];
  const std::string text = AsUtf8(program);
  // The latest program is the last change, or the starting one if there is none: after A then B,
  // setting B again is ignored and setting A is recorded. `last` refers into the record, so it is
  // compared before push_back, which can move the entries.
  const std::string& last =
      record.programChanges.empty() ? record.program : record.programChanges.back().what;
  if (!Kept || !Channels[channel].running || text == last) {
    return;
  }
  record.programChanges.push_back(ProgramChange{now, text});
  Write(channel);
}

void EndRunRecord(int16_t channel, int64_t now, RunEnd end, const char* detail) {
  if (!Kept) {
    return;
  }
  RunRecord& record = Records[channel];
  TakePosition(record, Channels[channel]);
  record.endedAt = now;
  record.endReason = EndReason(end, detail);
  Write(channel);
}

void ResetRunRecords() {
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    Records[channel] = RunRecord{};
    Prepared[channel] = RunRecordStart{};
  }
}
