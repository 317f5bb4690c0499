// The five slots through which the engine reports to whoever shows or stores
// its output, and the defaults that do nothing.
#pragma once

#include <cstdint>

// Characters a text handed to a sink holds at most, not counting its zero.
inline constexpr int kSinkTextCapacity = 255;

using SampleSinkProc = void (*)(int16_t channel, const char* t, const char* i, const char* uc,
                                const char* uw);
using StepSinkProc = void (*)(int16_t channel, const char* cycle, const char* step);
using LinkSinkProc = void (*)(bool up, const char* portName);
using StatusSinkProc = void (*)(const char* message);
using FileSinkProc = void (*)(const char* fileName, bool create, const char* data);

struct EngineSinkSlots {
  SampleSinkProc SampleSink;
  StepSinkProc StepSink;
  LinkSinkProc LinkSink;
  StatusSinkProc StatusSink;
  FileSinkProc FileSink;
};

extern EngineSinkSlots EngineSinks;

// Puts the sinks that take their arguments and do nothing into every slot.
void InstallDefaultSinks();
