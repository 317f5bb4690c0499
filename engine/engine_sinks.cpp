#include "engine/engine_sinks.h"

namespace {

void DefaultSampleSink(int16_t, const char*, const char*, const char*, const char*) {}
void DefaultStepSink(int16_t, const char*, const char*) {}
void DefaultLinkSink(bool, const char*) {}
void DefaultStatusSink(const char*) {}
void DefaultFileSink(const char*, bool, const char*) {}

constexpr EngineSinkSlots kDefaultSinks = {DefaultSampleSink, DefaultStepSink, DefaultLinkSink,
                                           DefaultStatusSink, DefaultFileSink};

}  // namespace

EngineSinkSlots EngineSinks = kDefaultSinks;

void InstallDefaultSinks() { EngineSinks = kDefaultSinks; }
