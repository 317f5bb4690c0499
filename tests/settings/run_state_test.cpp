/*
 * Checks how the state of a channel's run is stored in a profile, read back and cleared. The tests
 * go through WriteRunState, ReadRunState and ClearRunState, or let StoreRunState take the state
 * from the channel table. RawValue looks at the stored text behind these calls, and SetText plants
 * texts the writer would not produce. Both reach the profile "Lab" by its subkey "0000", the first
 * made in the fresh store.
 */
#include "settings/run_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/run_control.h"
#include "settings/program_setup.h"
#include "settings_store_fixture.h"

namespace {

class RunStateTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    // The base points the registry at a fresh temporary file, so it must run before the profile is
    // made.
    SettingsStoreTest::SetUp();
    ProfileKeyPath keyPath{};
    ASSERT_TRUE(OpenOrCreateProfileKey("Lab", keyPath));
    ASSERT_TRUE(WriteProfileValues(keyPath.text, "Lab", "4", "COM1", "/data"));
    // StoreRunState is given a channel but no profile name; its test finds the result under this
    // loaded profile.
    LoadProfile("Lab");
  }

  static RunStateRecord Sample() {
    RunStateRecord state{};
    state.phase = 1;
    state.currentStep = 3;
    state.cycle = 14;
    // The largest signed 32-bit number is 2147483647: the run starts 647 below it and the step
    // 6,353 above, so a reader that cuts times to 32 bits fails.
    state.runStartTime = 2147483000;
    state.stepStartTime = 2147490000;  // past 32 bits
    state.nextSampleTime = 2147490060;
    state.fileSize = 123456;
    // The spaces and the equals sign show that the name, last in the text, runs to the text's end
    // and is not split like the other fields.
    std::strcpy(state.dataFileName, "/lab data/cell=02 x.tlv");
    return state;
  }
};

TEST_F(RunStateTest, StateIsOneReadableTextBesideTheProgramAndReadsBack) {
  ASSERT_TRUE(WriteRunState("Lab", 2, Sample()));
  EXPECT_EQ(RawValue("0000", "RunState2"),
            std::string("phase=1 step=3 cycle=14 runStart=2147483000 stepStart=2147490000 "
                        "nextSample=2147490060 fileSize=123456 file=/lab data/cell=02 x.tlv") +
                '\0');
  RunStateRecord read{};
  ASSERT_TRUE(ReadRunState("Lab", 2, read));
  const RunStateRecord written = Sample();
  // Compares whole records, so the bytes of the name after its terminating zero must match too.
  EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
  // The profile's other values stay as they were.
  EXPECT_EQ(ReadProfileValues("Lab").channels.text, std::string("4"));

  ClearRunState("Lab", 2);
  EXPECT_EQ(RawValue("0000", "RunState2"), "<missing>");
  EXPECT_FALSE(ReadRunState("Lab", 2, read));
}

TEST_F(RunStateTest, HoldControllerIsKeptWhenItRunsAndOptionalOtherwise) {
  RunStateRecord hold = Sample();
  hold.holdMicroamps = 487000;
  hold.holdMicroohms = 52500;
  ASSERT_TRUE(WriteRunState("Lab", 1, hold));
  EXPECT_EQ(RawValue("0000", "RunState1"),
            std::string("phase=1 step=3 cycle=14 runStart=2147483000 stepStart=2147490000 "
                        "nextSample=2147490060 fileSize=123456 holdMicroamps=487000 "
                        "holdMicroohms=52500 file=/lab data/cell=02 x.tlv") +
                '\0');
  RunStateRecord read{};
  ASSERT_TRUE(ReadRunState("Lab", 1, read));
  EXPECT_EQ(std::memcmp(&read, &hold, sizeof read), 0);
  // A state stored without them reads them as 0.
  SetText("0000", "RunState1",
          "phase=1 step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=/a");
  // The record still holds 487000 and 52500 from the read above, so the zeros below show that
  // absent fields are reset, not left alone.
  ASSERT_TRUE(ReadRunState("Lab", 1, read));
  EXPECT_EQ(read.holdMicroamps, 0);
  EXPECT_EQ(read.holdMicroohms, 0);
}

TEST_F(RunStateTest, UnknownNamesArePassedOverAndBrokenStatesRefused) {
  const struct {
    const char* text;
    bool whole;
  } cases[] = {
      {"hold=7 phase=1 step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=/a", true},
      {"step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=/a", false},
      {"phase=1 step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=", false},
      {"phase=1 step=x cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=/a", false},
      {"phase=1 step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetText("0000", "RunState1", c.text);
    RunStateRecord state{};
    EXPECT_EQ(ReadRunState("Lab", 1, state), c.whole);
  }
  // A path holds at most 4,095 bytes, its zero making 4,096.
  const std::string head =
      "phase=1 step=3 cycle=1 runStart=1 stepStart=2 nextSample=3 fileSize=4 file=/";
  for (const auto& [length, whole] : {std::pair{4095, true}, std::pair{4096, false}}) {
    SCOPED_TRACE(length);
    // The head already ends in the path's slash, so length - 1 letters make a path of exactly that
    // length.
    SetText("0000", "RunState1", (head + std::string(length - 1, 'a')).c_str());
    RunStateRecord state{};
    EXPECT_EQ(ReadRunState("Lab", 1, state), whole);
  }
  RunStateRecord state{};
  EXPECT_FALSE(ReadRunState("Lab", 3, state)) << "a store without run states";
  EXPECT_FALSE(ReadRunState("Nobody", 1, state));
}

TEST_F(RunStateTest, SinkWritesARunningChannelAndClearsAStoppedOne) {
  Channels[2].running = true;
  Channels[2].currentStep = 2;
  Channels[2].cycle = 5;
  TakeDataFileName(Channels[2], "/nowhere/cell02.tlv");
  StoreRunState(2);
  RunStateRecord state{};
  ASSERT_TRUE(ReadRunState("Lab", 2, state));
  EXPECT_EQ(state.cycle, 5);
  EXPECT_EQ(state.fileSize, -1) << "no file yet";
  EXPECT_STREQ(state.dataFileName, "/nowhere/cell02.tlv");

  // Halted on a safety limit, the run stays stored with its reason, so the
  // next start names the halt; stopped otherwise, it goes.
  Channels[2].running = false;
  Channels[2].halt = {SafetyLimit::UpperVoltage, 4261.25, 4250};
  StoreRunState(2);
  ASSERT_TRUE(ReadRunState("Lab", 2, state));
  // The reason is kept as whole thousandths: 4261.25 becomes 4261250 and the bound 4250 becomes
  // 4250000.
  EXPECT_EQ(state.haltLimit, static_cast<int64_t>(SafetyLimit::UpperVoltage));
  EXPECT_EQ(state.haltFoundMilli, 4261250);
  EXPECT_EQ(state.haltBoundMilli, 4250000);
  EXPECT_TRUE(ResumeRefused(CheckResume(2, state)));

  // With the reason emptied and the channel still not running, nothing is left to keep and the
  // stored value goes.
  Channels[2].halt = HaltReason{};
  StoreRunState(2);
  EXPECT_FALSE(ReadRunState("Lab", 2, state));
}

}  // namespace
