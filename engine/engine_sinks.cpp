/*
 * Gives the engine callable sinks from the start: the defaults ignore what they are told, so
 * engine code can call a slot without testing it for null.
 */
#include "engine/engine_sinks.h"

#include <cstring>

#include "engine/run_records.h"

namespace {

void DefaultSampleSink(int16_t, const char*, const char*, const char*, const char*) {}
void DefaultStepSink(int16_t, const char*, const char*) {}
void DefaultLinkSink(bool, const char*) {}
void DefaultStatusSink(const char*) {}
// Claims the whole piece as written with error 0, so the caller sees no shortfall.
FileSinkResult DefaultFileSink(const char*, bool, const char* data) {
  return {std::strlen(data), 0};
}
void DefaultRunStateSink(int16_t) {}

constexpr EngineSinkSlots kDefaultSinks = {DefaultSampleSink, DefaultStepSink, DefaultLinkSink,
                                           DefaultStatusSink, DefaultFileSink};

}  // namespace

EngineSinkSlots EngineSinks = kDefaultSinks;
RunStateSinkProc RunStateSink = DefaultRunStateSink;

void InstallDefaultSinks() {
  EngineSinks = kDefaultSinks;
  RunStateSink = DefaultRunStateSink;
  KeepRunRecords(false);
}
