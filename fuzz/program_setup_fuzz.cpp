// The channel program loader on any value bytes, each input in a heap block
// of its exact size so that a read past the value is caught. A loaded program
// must keep its texts within their capacity, and must build into a value
// that loads back as the same program.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/channel_table.h"
#include "fuzz/program_step_checks.h"
#include "settings/program_setup.h"

namespace {

constexpr int16_t kLoadedChannel = 1;
constexpr int16_t kReloadedChannel = 2;

void ClearProgram(int16_t channel) {
  Channels[channel].steps = {};
  Channels[channel].sampleRate = 0;
}

void LoadCopy(int16_t channel, const uint8_t* data, size_t size) {
  const auto copy = std::make_unique<BYTE[]>(size);
  if (size > 0) std::memcpy(copy.get(), data, size);
  LoadChannelProgram(channel, copy.get(), size);
}

bool TextsFit(const ProgramStep& step) {
  constexpr size_t kSize = kStepTextCapacity + 1;
  return strnlen(step.currentText, kSize) < kSize && strnlen(step.uLowText, kSize) < kSize &&
         strnlen(step.uUpText, kSize) < kSize && strnlen(step.timeText, kSize) < kSize;
}

[[noreturn]] void Fail(const char* what, int16_t step) {
  std::fprintf(stderr, "program setup: %s (step %d)\n", what, step);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearProgram(kLoadedChannel);
  ClearProgram(kReloadedChannel);
  LoadCopy(kLoadedChannel, data, size);
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (!TextsFit(Channels[kLoadedChannel].steps[step])) Fail("a text overruns", step);
  }

  BYTE value[kProgramBufferCapacity];
  const size_t used = BuildChannelProgram(ProgramInForce(kLoadedChannel), value);
  LoadCopy(kReloadedChannel, value, used);
  if (Channels[kReloadedChannel].sampleRate != Channels[kLoadedChannel].sampleRate) {
    Fail("the sample rate does not load back", 0);
  }
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (!SameStep(Channels[kReloadedChannel].steps[step], Channels[kLoadedChannel].steps[step])) {
      Fail("the built value does not load back", step);
    }
  }
  return 0;
}
