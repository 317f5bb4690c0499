/*
 * Checks the start, stop, next-step and go-to-step requests by their return values, the channel's
 * record and the pieces handed to the recording file sink. The tests pass the time in with each
 * call instead of moving the clock, so a single service at start + 60 completes a 60 s step.
 * Requests act on a channel's run state, so most tests first start a run and then compare the
 * record or the number of pieces before and after the request.
 */
#include "engine/run_control.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/step_executor.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

// Not channel 1, which SetUp services to bring the link up, so this channel's run state is still
// untouched when a test begins.
constexpr int16_t kChannel = 5;

class RunControlTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    HoldCell(kChannel, 3600.0);
    Channels[kChannel].sampleRate = 60;
    ServiceChannel(1, kStartSeconds);  // the link comes up
    // Drops what that service reported, so that the tests count only their own pieces.
    recorded = Recorded{};
  }
};

TEST_F(RunControlTest, StartIsRefusedWithoutANameOrAStartableFirstStep) {
  // Idle can start a run, so the two refusals that follow are due to the name alone.
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  EXPECT_FALSE(StartChannel(kChannel, "", kStartSeconds));
  EXPECT_FALSE(StartChannel(kChannel, nullptr, kStartSeconds));
  for (const StepKind first : {StepKind::Stop, StepKind::Cycle}) {
    Channels[kChannel].steps[1].kind = first;
    EXPECT_FALSE(CanStart(kChannel));
    EXPECT_FALSE(StartChannel(kChannel, "run", kStartSeconds));
  }
  // A refused start must leave no trace: no name stored, no cycle begun, the tick's turn not moved
  // and nothing sent to the file.
  const ChannelRecord& record = Channels[kChannel];
  EXPECT_FALSE(record.running);
  EXPECT_EQ(record.phase, RunPhase::Starting);
  EXPECT_EQ(record.cycle, 0);
  EXPECT_EQ(record.dataFileName, nullptr);
  EXPECT_EQ(record.dataFileNameSize, 0);
  EXPECT_EQ(TickChannel, 1);
  EXPECT_TRUE(recorded.pieces.empty());
}

TEST_F(RunControlTest, StartOfARunningChannelChangesNothing) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(StartChannel(kChannel, "first", kStartSeconds));
  // Stop as first step would refuse a fresh start, so CanStart can be true here only because the
  // channel is already running.
  Channels[kChannel].steps[1].kind = StepKind::Stop;
  EXPECT_TRUE(CanStart(kChannel));
  const size_t pieces = recorded.pieces.size();
  EXPECT_TRUE(StartChannel(kChannel, "second", kStartSeconds + 5));
  EXPECT_STREQ(GetDataFileName(kChannel), "first");
  EXPECT_EQ(recorded.pieces.size(), pieces);
}

TEST_F(RunControlTest, StartWhoseFirstStepEndsAtOnceBeforeAStopHaltsWithinTheStart) {
  // A limit of 0 s is met at the first measurement, so the start itself writes the charge line and
  // one row at 0 s, goes on to step 2 and halts there. It returns false although a file was
  // written, so false does not mean that nothing happened.
  SetStep(kChannel, 1, {StepKind::Charge, 250, "", "", "0"});
  EXPECT_FALSE(StartChannel(kChannel, "short", kStartSeconds));
  EXPECT_FALSE(Channels[kChannel].running);
  // Four pieces come before the step line, which makes it index 4 and its only row index 5.
  ASSERT_EQ(recorded.pieces.size(), 6u);
  EXPECT_EQ(recorded.pieces[4], "charge 250.00\r\n");
  EXPECT_EQ(recorded.pieces[5].substr(0, 9), "        0");
}

TEST_F(RunControlTest, StartAgainAfterStopTakesTheNewNameAndBeginsAFreshFile) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", "60"});
  SetStep(kChannel, 2, {StepKind::Cycle, 0, "", "", ""});
  ASSERT_TRUE(StartChannel(kChannel, "a.tlv", kStartSeconds));
  // One service ends the rest and passes through the Cycle step, so cycle 2 has begun when the
  // call returns.
  ServiceChannel(kChannel, kStartSeconds + 60);
  ASSERT_EQ(Channels[kChannel].cycle, 2);
  ASSERT_TRUE(StopChannel(kChannel));
  EXPECT_STREQ(GetDataFileName(kChannel), "a.tlv") << "the viewer can still open the run";

  ASSERT_TRUE(StartChannel(kChannel, "b.tlv", kStartSeconds + 100));
  EXPECT_STREQ(GetDataFileName(kChannel), "b.tlv");
  // Five characters and the terminating null.
  EXPECT_EQ(Channels[kChannel].dataFileNameSize, 6);
  EXPECT_EQ(Channels[kChannel].cycle, 1);
  EXPECT_EQ(Channels[kChannel].runStartTime, kStartSeconds + 100);
  EXPECT_EQ(FileOf("b.tlv").rfind("Canal N 5\r\n", 0), 0u);

  // Starting into the same file again, by the name the record hands out.
  ASSERT_TRUE(StopChannel(kChannel));
  // The argument may be the record's own stored name, so a start has to keep the text intact while
  // it replaces that name.
  ASSERT_TRUE(StartChannel(kChannel, GetDataFileName(kChannel), kStartSeconds + 200));
  EXPECT_STREQ(GetDataFileName(kChannel), "b.tlv");
  EXPECT_EQ(FileOf("b.tlv").find("n= 2"), std::string::npos) << "created anew";
}

TEST_F(RunControlTest, RequestsOnAStoppedChannelAreRefusedAndChangeNothing) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  EXPECT_EQ(GetDataFileName(kChannel), nullptr);
  EXPECT_FALSE(StopChannel(kChannel));
  EXPECT_FALSE(NextStep(kChannel));
  // Step 3 is accepted as a target while a channel runs; here it is the stopped state that refuses
  // it.
  EXPECT_FALSE(GoToStep(kChannel, 3));
  EXPECT_EQ(Channels[kChannel].phase, RunPhase::Starting);
  EXPECT_EQ(Channels[kChannel].currentStep, 1);

  ASSERT_TRUE(StartChannel(kChannel, "run", kStartSeconds));
  // Now the channel runs, so only the step number can be the reason for the refusal.
  for (const int16_t outside : {0, 9, -1}) {
    EXPECT_FALSE(GoToStep(kChannel, outside));
  }
  // An accepted request would have shown in the phase or the step, which both still stand as the
  // start left them.
  EXPECT_EQ(Channels[kChannel].phase, RunPhase::Stepping);
  EXPECT_EQ(Channels[kChannel].currentStep, 1);
}

TEST_F(RunControlTest, StopLeavesTheRunStateAndWritesNothing) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", "60"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(StartChannel(kChannel, "run", kStartSeconds));
  // Ends step 1 and begins step 2 in the same call, which is why step 2's start time below is
  // exactly start + 60.
  ServiceChannel(kChannel, kStartSeconds + 60);
  const size_t pieces = recorded.pieces.size();
  ASSERT_TRUE(StopChannel(kChannel));
  // The record keeps the place where the run was halted, and the file gets no closing line.
  const ChannelRecord& record = Channels[kChannel];
  EXPECT_EQ(record.currentStep, 2);
  EXPECT_EQ(record.cycle, 1);
  EXPECT_EQ(record.phase, RunPhase::Stepping);
  EXPECT_EQ(record.stepStartTime, kStartSeconds + 60);
  EXPECT_EQ(recorded.pieces.size(), pieces);
}

}  // namespace
