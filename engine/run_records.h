// Keeping each run's record (datafile/run_record.h) beside its data file: the
// engine begins it when the run's header is written and writes it again,
// whole, when a step begins, the run resumes, the program changes and the
// run ends. These happen at those events only, never at a sample.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/run_record.h"

// What the record takes from outside the engine, given with the start. Texts
// are the program's single-byte characters; the record holds them as UTF-8.
struct RunRecordStart {
  std::string station;  // empty: the host's name
  std::string profile;
  std::string program;  // the channel's program in the program-file form
  RunCell cell;
};

// How a run ended, as its record says.
enum class RunEnd { StopStep, CycleCount, OperatorStop, Halted, ProgramExit };

// Whether runs keep records: the program's sinks turn them on; the default
// sinks (engine/engine_sinks.h) turn them off, so the engine alone writes
// nothing beside its data files and its services allocate nothing.
void KeepRunRecords(bool keep);

// Kept for the channel's next start; a start without it records no station,
// profile, program or cell.
void PrepareRunRecord(int16_t channel, const RunRecordStart& start);
// The run's header was written at `now`, its elapsed 0.
void BeginRunRecord(int16_t channel, int64_t now);
// A step of the run began (the channel's record says which).
void RecordStepBegun(int16_t channel);
// The run went on at `now` after `outageSeconds` out of force. The record is
// read back from its file; a run without one gets one from what the engine
// knows.
void RecordRunResumed(int16_t channel, int64_t now, int64_t outageSeconds);
// The operator set `program` (program-file form) while the run went on; a Set
// that changed nothing is not a change.
void RecordProgramChange(int16_t channel, int64_t now, const std::string& program);
// `detail` is the reason of a halt ("halted: <detail>"), unused otherwise.
void EndRunRecord(int16_t channel, int64_t now, RunEnd end, const char* detail = "");
// Forgets every channel's record and prepared start; part of InitEngine.
void ResetRunRecords();
