#include "ui/demo_profile.h"

#include "engine/channel_table.h"
#include "settings/profile_store.h"
#include "settings/program_setup.h"
#include "settings/step_parameters.h"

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
};

constexpr DemoStep kDemoProgram[] = {
    {StepKind::Charge, true, false, "", "4150", "3h"},
    {StepKind::Idle, false, false, "", "", "10m"},
    {StepKind::Discharge, false, true, "3300", "", "3h"},
    {StepKind::Idle, false, false, "", "", "10m"},
    {StepKind::Cycle, false, false, "", "", ""},
};

// Channel n charges and discharges with n × 150 mA: up to 600 mA keeps the
// converter's first input in range on a charging cell near 4.2 V.
constexpr const char* kChargeCurrents[] = {"150", "300", "450", "600"};
constexpr const char* kDischargeCurrents[] = {"-150", "-300", "-450", "-600"};

void WriteDemoProgram(int16_t channel) {
  ChannelRecord& record = Channels[channel];
  record.sampleRate = kDemoSampleRate;
  int16_t number = 1;
  for (const DemoStep& step : kDemoProgram) {
    const char* current = step.charging      ? kChargeCurrents[channel - 1]
                          : step.discharging ? kDischargeCurrents[channel - 1]
                                             : "";
    record.steps[number].kind = step.kind;
    ValidateStepFields(channel, number, true, step.kind, {current, step.uLow, step.uUp, step.time},
                       {true, true, true, true});
    ++number;
  }
}

bool WriteDemoProfile(const char* dataPath) {
  ProfileKeyPath keyPath{};
  if (!OpenOrCreateProfileKey(kDemoName, keyPath) ||
      !WriteProfileValues(keyPath.text, kDemoName, kDemoChannels, kDemoPort, dataPath)) {
    return false;
  }
  ProfileSettings.channelCount = kDemoChannelCount;
  for (int16_t channel = 1; channel <= kDemoChannelCount; ++channel) {
    WriteDemoProgram(channel);
  }
  SaveProgramSetup(kDemoName);
  return true;
}

}  // namespace

bool SeedDemoProfile(const char* dataPath) {
  if (!ListProfiles().empty()) {
    return true;
  }
  const ProfileSettingsRecord settings = ProfileSettings;
  struct Program {
    NumberedArray<ProgramStep, kStepCount> steps;
    int32_t sampleRate;
  } programs[kDemoChannelCount];
  for (int16_t channel = 1; channel <= kDemoChannelCount; ++channel) {
    programs[channel - 1] = {Channels[channel].steps, Channels[channel].sampleRate};
  }
  const bool written = WriteDemoProfile(dataPath);
  for (int16_t channel = 1; channel <= kDemoChannelCount; ++channel) {
    Channels[channel].steps = programs[channel - 1].steps;
    Channels[channel].sampleRate = programs[channel - 1].sampleRate;
  }
  ProfileSettings = settings;
  return written && !ListProfiles().empty();
}
