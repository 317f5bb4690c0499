#include "engine/engine_sinks.h"

namespace {

void DefaultSampleSink(int16_t, const char*, const char*, const char*, const char*) {}
void DefaultStepSink(int16_t, const char*, const char*) {}
void DefaultLinkSink(bool, const char*) {}
void DefaultStatusSink(const char*) {}
void DefaultFileSink(const char*, bool, const char*) {}

}  // namespace

EngineSinkSlots EngineSinks = {DefaultSampleSink, DefaultStepSink, DefaultLinkSink,
                               DefaultStatusSink, DefaultFileSink};

void InstallDefaultSinks() {
  EngineSinks = {DefaultSampleSink, DefaultStepSink, DefaultLinkSink, DefaultStatusSink,
                 DefaultFileSink};
}
