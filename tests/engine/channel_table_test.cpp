/*
 * Checks the channel table in its start-up state and after a channel is reset. Both tests work on
 * the same global Channels, so the one that fills channel 4 puts it back, and either order passes.
 * InitEngine prepares the whole table, while ResetChannel ends one record's run and leaves part of
 * its program in place.
 */
#include "engine/channel_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/engine_sinks.h"

namespace {

// The table as the program finds it at start-up: the other test of this
// program leaves it so.
TEST(ChannelTableTest, StartUpStateHasNoRunAndEmptyPrograms) {
  InitEngine();
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    SCOPED_TRACE(channel);
    const ChannelRecord& record = Channels[channel];
    EXPECT_FALSE(record.running);
    EXPECT_EQ(record.currentStep, 1);
    EXPECT_EQ(record.dataFileName, nullptr);
    EXPECT_EQ(record.dataFileNameSize, 0);
    for (int step = 1; step <= kStepCount; ++step) {
      const ProgramStep& programStep = record.steps[step];
      EXPECT_EQ(programStep.kind, StepKind::Stop);
      EXPECT_STREQ(programStep.currentText, "");
      EXPECT_STREQ(programStep.uLowText, "");
      EXPECT_STREQ(programStep.uUpText, "");
      EXPECT_STREQ(programStep.timeText, "");
      EXPECT_EQ(programStep.current, 0);
      EXPECT_EQ(programStep.uLow, 0);
      EXPECT_EQ(programStep.uUp, 0);
      EXPECT_EQ(programStep.time, 0);
    }
  }
  EXPECT_EQ(TickChannel, 1);
  EXPECT_FALSE(LinkUp);
  // These tests set no sinks of their own, so the calls go to the start-up sinks and need only
  // return.
  EngineSinks.SampleSink(1, "", "", "", "");
  EngineSinks.StepSink(1, "", "");
  EngineSinks.LinkSink(true, "COM1");
  EngineSinks.StatusSink("");
  EngineSinks.FileSink("", true, "");
}

TEST(ChannelTableTest, ResetKeepsPhaseCycleAndStepTextsButDropsTheRun) {
  ChannelRecord& record = Channels[4];
  record.running = true;
  record.phase = RunPhase::Advancing;
  record.cycle = 7;
  record.currentStep = 6;
  record.sampleRate = 60;
  record.nextSampleTime = 1;
  record.runStartTime = 2;
  record.stepStartTime = 3;
  record.dataFileName = std::make_unique<char[]>(4);
  std::strcpy(record.dataFileName.get(), "abc");
  // The size counts the terminating null: three letters and one.
  record.dataFileNameSize = 4;
  record.steps[2].kind = StepKind::Charge;
  record.steps[2].current = 500;
  std::strcpy(record.steps[2].currentText, "500");

  ResetChannel(record);
  EXPECT_FALSE(record.running);
  EXPECT_EQ(record.phase, RunPhase::Advancing);
  EXPECT_EQ(record.cycle, 7);
  EXPECT_EQ(record.currentStep, 1);
  EXPECT_EQ(record.sampleRate, 0);
  EXPECT_EQ(record.nextSampleTime, 0);
  EXPECT_EQ(record.runStartTime, 0);
  EXPECT_EQ(record.stepStartTime, 0);
  EXPECT_EQ(record.dataFileName, nullptr);
  EXPECT_EQ(record.dataFileNameSize, 0);
  // Of what was set in step 2 only the kind is cleared; the 500 stays both as number and as text.
  EXPECT_EQ(record.steps[2].kind, StepKind::Stop);
  EXPECT_EQ(record.steps[2].current, 500);
  EXPECT_STREQ(record.steps[2].currentText, "500");

  // Back to the start-up state for the test above, whatever the order.
  record = ChannelRecord{};
  // Both lines are needed: the fresh record drops the phase, cycle and step values that
  // ResetChannel keeps, and ResetChannel gives the start-up step number and kinds.
  ResetChannel(record);
}

}  // namespace
