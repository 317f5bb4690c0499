// The demo profile written into an empty store: one program shared by the four
// channels (charge, rest, discharge, rest, repeat 50 times), each channel's
// currents a step higher than the one before.
#include "ui/demo_profile.h"

#include <cstdio>

#include "engine/channel_table.h"
#include "settings/profile_store.h"
#include "settings/program_setup.h"

namespace {

constexpr char kDemoName[] = "Demo";
constexpr char kDemoChannels[] = "4";
constexpr char kDemoPort[] = "COM1";
constexpr int16_t kDemoChannelCount = 4;
constexpr int32_t kDemoSampleRate = 60;

struct DemoStep {
  StepKind kind;
  bool charging;     // takes the channel's charge current
  bool discharging;  // takes the channel's discharge current
  const char* uLow;
  const char* uUp;
  const char* time;
  const char* count;
};

constexpr DemoStep kDemoProgram[] = {
    {StepKind::Charge, true, false, "", "4150", "3h", ""},
    {StepKind::Idle, false, false, "", "", "10m", ""},
    {StepKind::Discharge, false, true, "3300", "", "3h", ""},
    {StepKind::Idle, false, false, "", "", "10m", ""},
    {StepKind::Cycle, false, false, "", "", "", "50"},
};

// Channel n charges and discharges with n × 150 mA: up to 600 mA keeps the
// converter's first input in range on a charging cell near 4.2 V.
constexpr const char* kChargeCurrents[] = {"150", "300", "450", "600"};
constexpr const char* kDischargeCurrents[] = {"-150", "-300", "-450", "-600"};

void CopyText(char (&target)[kStepTextCapacity + 1], const char* text) {
  std::snprintf(target, sizeof target, "%s", text);
}

ChannelProgram DemoProgram(int16_t channel) {
  ChannelProgram program{};
  program.sampleRate = kDemoSampleRate;
  int16_t number = 1;
  for (const DemoStep& step : kDemoProgram) {
    const char* current = step.charging      ? kChargeCurrents[channel - 1]
                          : step.discharging ? kDischargeCurrents[channel - 1]
                                             : "";
    ProgramStep& target = program.steps[number];
    target.kind = step.kind;
    CopyText(target.currentText, current);
    CopyText(target.uLowText, step.uLow);
    CopyText(target.uUpText, step.uUp);
    CopyText(target.timeText, step.time);
    CopyText(target.cycleCountText, step.count);
    ++number;
  }
  return program;
}

bool WriteDemoProfile(const char* dataPath) {
  ProfileKeyPath keyPath{};
  if (!OpenOrCreateProfileKey(kDemoName, keyPath) ||
      !WriteProfileValues(keyPath.text, kDemoName, kDemoChannels, kDemoPort, dataPath)) {
    return false;
  }
  ChannelProgram programs[kDemoChannelCount];
  for (int16_t channel = 1; channel <= kDemoChannelCount; ++channel) {
    programs[channel - 1] = DemoProgram(channel);
  }
  return SaveProgramSetup(kDemoName, 1, programs);
}

}  // namespace

bool SeedDemoProfile(const char* dataPath) {
  if (!ListProfiles().empty()) {
    return true;
  }
  return WriteDemoProfile(dataPath) && !ListProfiles().empty();
}
