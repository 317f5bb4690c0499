// The five slots through which the engine reports to whoever shows or stores
// its output, and the defaults that do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Characters a text handed to a sink holds at most, not counting its zero.
inline constexpr int kSinkTextCapacity = 255;

using SampleSinkProc = void (*)(int16_t channel, const char* t, const char* i, const char* uc,
                                const char* uw);
using StepSinkProc = void (*)(int16_t channel, const char* cycle, const char* step);
using LinkSinkProc = void (*)(bool up, const char* portName);
using StatusSinkProc = void (*)(const char* message);
// What became of a piece handed to the data-file sink: how many of its bytes
// reached the file, and the system's error number when not all did.
struct FileSinkResult {
  size_t written;
  int error;
};
using FileSinkProc = FileSinkResult (*)(const char* fileName, bool create, const char* data);

struct EngineSinkSlots {
  SampleSinkProc SampleSink;
  StepSinkProc StepSink;
  LinkSinkProc LinkSink;
  StatusSinkProc StatusSink;
  FileSinkProc FileSink;
};

extern EngineSinkSlots EngineSinks;

// Beside the five slots: told after each service or request that changed
// what a resumed run needs of the channel's record (its start, a new cycle or
// step, its end), never per sample.
using RunStateSinkProc = void (*)(int16_t channel);
extern RunStateSinkProc RunStateSink;

// Puts the sinks that take their arguments and do nothing into every slot and
// RunStateSink, and keeps no run records; the file sink's default takes every
// piece whole.
void InstallDefaultSinks();
