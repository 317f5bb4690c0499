#include "engine/step_executor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/data_backlog.h"
#include "engine/file_sink.h"
#include "engine/run_control.h"
#include "platform/log/event_log.h"
#include "station_fixture.h"

namespace {

// On only around the services under test, because the test framework and the fixture allocate too.
// The count is not reset between its two uses, so it must still be 0 at the second.
bool countingAllocations = false;
int allocations = 0;

}  // namespace

// Every allocation of this test program passes here, so a test can see
// whether a service allocated. The compiler cannot tell that these new and
// delete replace the pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (countingAllocations) {
    ++allocations;
  }
  // malloc(0) may return null, which would be taken here for a lack of memory, so an empty request
  // asks for one byte. The default array forms of new call this one and are counted as well.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace station_fixture;

constexpr int16_t kChannel = 3;
constexpr const char* kFile = "run3";
constexpr double kHeldMillivolts = 3700.0;

// A data file's lines, each of which must end with CR LF.
std::vector<std::string> Lines(const std::string& file) {
  // For "a\r\nb\r\n" the finds give 1 and 4, and `start` ends at 6, the size of the file. Text
  // after the last CR LF would leave `start` short of the size and fail the check. An empty file
  // passes and gives no lines.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = file.find("\r\n"); end != std::string::npos; end = file.find("\r\n", start)) {
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, file.size()) << "a line without CR LF";
  return lines;
}

// What follows the seven header lines, with each row shortened to
// "row <elapsed seconds>".
std::vector<std::string> Body(const std::string& file) {
  std::vector<std::string> body;
  const std::vector<std::string> lines = Lines(file);
  // A file of seven lines or fewer gives an empty body.
  for (size_t n = 7; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // A row is 9 + 8 + 8 = 25 characters without its CR LF, with the elapsed seconds right-aligned
    // in the first nine. Below 100,000,000 seconds that leaves at least one leading space, which
    // sets a row apart from lines such as "n= 1" or "idle". stoi skips the padding.
    if (line.size() == 25 && line[0] == ' ') {
      body.push_back("row " + std::to_string(std::stoi(line.substr(0, 9))));
    } else {
      body.push_back(line);
    }
  }
  return body;
}

class StepExecutorTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    HoldCell(kChannel, kHeldMillivolts);
    // Seconds between due samples. Tests that depend on this spacing set it again after
    // ResetEngine.
    Channels[kChannel].sampleRate = 60;
  }

  // Starts the channel at the test's start time with the link already up, and
  // forgets what the link's coming up reported.
  bool Start() {
    // Servicing channel 1 brings the link up without touching the channel under test. `recorded`
    // is cleared before StartChannel, so what it holds afterwards comes from the start alone.
    // StartChannel makes the first service itself, and the result is false if that service already
    // halts the channel.
    ServiceChannel(1, kStartSeconds);
    recorded = Recorded{};
    return StartChannel(kChannel, kFile, kStartSeconds);
  }

  // Takes seconds since the start, the same scale as the rows in the data file. The result is
  // false at the service that halts the channel and true again at later ones.
  static bool ServiceAt(int32_t seconds) { return ServiceChannel(kChannel, kStartSeconds + seconds); }
};

TEST_F(StepExecutorTest, StartServiceWritesHeaderCycleStepAndFirstRow) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  ASSERT_TRUE(Start());

  // The first three pieces hold the seven header lines that Body drops; then come one piece for
  // the cycle, one for the step and one for the row.
  ASSERT_EQ(recorded.pieces.size(), 6u);
  EXPECT_EQ(recorded.pieces[0], "Canal N 3\r\n");
  EXPECT_EQ(recorded.pieces[3], "n= 1\r\n");
  EXPECT_EQ(recorded.pieces[4], "charge 500.00\r\n");
  EXPECT_EQ(recorded.pieces[5].substr(0, 9), "        0");
  // The last eight columns of a row are Uw, here the held cell voltage.
  EXPECT_EQ(recorded.pieces[5].substr(17), " 3700.00\r\n");
  EXPECT_EQ(recorded.statuses, std::vector<std::string>{"Channel 3 started"});
  ASSERT_EQ(recorded.steps.size(), 1u);
  EXPECT_EQ(recorded.steps[0].channel, kChannel);
  EXPECT_EQ(recorded.steps[0].cycle, "1");
  EXPECT_EQ(recorded.steps[0].step, "1");
  ASSERT_EQ(recorded.samples.size(), 1u);
  EXPECT_EQ(recorded.samples[0].t, " 0.000");
  EXPECT_EQ(recorded.samples[0].uw, "  3700");
  EXPECT_EQ(Channels[kChannel].phase, RunPhase::Stepping);
  EXPECT_EQ(Channels[kChannel].runStartTime, kStartSeconds);
  EXPECT_EQ(TickChannel, kChannel);
}

// Uw is held at 3700 mV: each case says whether the step ends at its first
// due sample.
TEST_F(StepExecutorTest, LimitsAreInclusiveAndAppliedByTheirTextsAlone) {
  // The limits lie on the held voltage or 1.25 mV to the side of it. A lower limit of 3700 ends
  // the step because equality counts, while 3698.75 does not. Idle with a lower limit of 3800 ends
  // too, so voltage limits also apply without current. A time of "0" is reached at once, since 0
  // seconds have passed.
  const struct {
    StepKind kind;
    const char* uLow;
    const char* uUp;
    const char* time;
    double uLowNumber;  // the number held beside the text
    double uUpNumber;
    bool ends;
  } cases[] = {
      {StepKind::Charge, "3700", "", "", 3700, 0, true},
      {StepKind::Charge, "3698.75", "", "", 3698.75, 0, false},
      {StepKind::Charge, "", "3700", "", 0, 3700, true},
      {StepKind::Charge, "", "3701.25", "", 0, 3701.25, false},
      {StepKind::Discharge, "", "", "0", 0, 0, true},
      {StepKind::Charge, "", "", "", 5000, 100, false},
      {StepKind::Idle, "3800", "", "", 3800, 0, true},
      {StepKind::Discharge, "0", "", "", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uLow) + "|" + c.uUp + "|" + c.time);
    ResetEngine();
    Channels[kChannel].sampleRate = 60;
    SetStep(kChannel, 1, {c.kind, 100, c.uLow, c.uUp, c.time});
    // Written after SetStep so that number and text can disagree. In the case with empty texts,
    // 3700 is below the low number 5000 and above the high number 100, so either would end the
    // step if it counted; the step has to stay.
    Channels[kChannel].steps[1].uLow = c.uLowNumber;
    Channels[kChannel].steps[1].uUp = c.uUpNumber;
    SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
    ASSERT_TRUE(Start());
    // Start's own service takes the first sample, so a step that ends has already given way to
    // step 2, which has no limits and rests there.
    EXPECT_EQ(Channels[kChannel].currentStep, c.ends ? 2 : 1);
  }
}

// Rows come at the sample rate, but the step's end is tested at every
// service, and the service that finds it writes its row then: a duration of
// 90 s at a 60 s rate ends at 90 s, a cell falling through the lower limit
// between two samples ends the step at the service that measured it.
TEST_F(StepExecutorTest, CrossingBetweenSamplesEndsTheStepAtThatServiceWithItsRow) {
  const struct {
    const char* name;
    StepSetup step;
    int32_t fallsAt;  // the cell falls to 3500 mV at this service; -1 never
    std::vector<std::string> body;
    int32_t ended;
  } cases[] = {
      {"duration", {StepKind::Charge, 500, "", "", "90"}, -1,
       {"n= 1", "charge 500.00", "row 0", "row 60", "row 90", "idle", "row 90"}, 90},
      {"lower limit", {StepKind::Discharge, -500, "3600", "", ""}, 30,
       {"n= 1", "discharge-500.00", "row 0", "row 30", "idle", "row 30"}, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    HoldCell(kChannel, kHeldMillivolts);
    Channels[kChannel].sampleRate = 60;
    SetStep(kChannel, 1, c.step);
    SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
    ASSERT_TRUE(Start());
    for (const int32_t at : {20, 30, 59, 60, 89, 90, 100, 119, 120}) {
      if (at == c.fallsAt) {
        PinSimCellVoltage(kChannel, 3500.0);
      }
      ServiceAt(at);
      if (Channels[kChannel].currentStep == 2) break;
    }
    EXPECT_EQ(Body(FileOf(kFile)), c.body);
    EXPECT_EQ(Channels[kChannel].stepStartTime, kStartSeconds + c.ended);
  }
}

// 100 mAh at 500 mA take 720 s: serviced every 7 s, the step ends at the
// first service past them, its charge counted from the step's current.
TEST_F(StepExecutorTest, ChargeEndEndsTheStepWithinOneServiceOfItsCharge) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  Channels[kChannel].steps[1].chargeEnd = 100;
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  for (int32_t at = 7; Channels[kChannel].currentStep == 1 && at < 2000; at += 7) {
    ServiceAt(at);
  }
  const int64_t ended = Channels[kChannel].stepStartTime - kStartSeconds;
  EXPECT_GE(ended, 720);
  EXPECT_LT(ended, 727);
  EXPECT_EQ(Body(FileOf(kFile)).back(), "row " + std::to_string(ended));
}

// The next due time is counted from the service that took the sample, not from the one before. The
// sample due at 60 is taken at 75, which moves the next to 135, so 130 and 134 write nothing. At
// 300 one row stands for those due at 195 and 255, and 301 waits for 360. Live values do not
// follow this schedule: one start and six services give seven.
TEST_F(StepExecutorTest, LateServiceShiftsTheScheduleAndMissedSamplesAreNotMadeUp) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  ASSERT_TRUE(Start());
  for (const int32_t at : {75, 130, 134, 135, 300, 301}) {
    ServiceAt(at);
  }
  const std::vector<std::string> expected = {"n= 1",    "charge 500.00", "row 0",
                                             "row 75",  "row 135",       "row 300"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
  EXPECT_EQ(recorded.samples.size(), 7u) << "live values at every service";
}

// A rate of 0 makes every service a sample; the longest rate puts the next
// sample at the end of time instead of wrapping into the past.
TEST_F(StepExecutorTest, SampleRateZeroLogsEveryServiceAndTheLongestNoneAfterTheFirst) {
  const struct {
    int32_t sampleRate;
    std::vector<std::string> body;
  } cases[] = {
      {0, {"n= 1", "idle", "row 0", "row 0", "row 1"}},
      {2147483647, {"n= 1", "idle", "row 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sampleRate);
    ResetEngine();
    Channels[kChannel].sampleRate = c.sampleRate;
    SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
    ASSERT_TRUE(Start());
    ServiceAt(0);
    ServiceAt(1);
    EXPECT_EQ(Body(FileOf(kFile)), c.body);
  }
}

TEST_F(StepExecutorTest, FailedMeasurementSkipsItsRowButNotTheDurationTest) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "60"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  // The link still reads as synchronised, so the service measures, and the
  // measurement breaks on the missing card.
  SimUnplug();
  // The start left one live sample here, which would hide that the failed measurement reports
  // none.
  recorded.samples.clear();
  ASSERT_TRUE(ServiceAt(60));
  EXPECT_TRUE(recorded.samples.empty());
  // Row 60 is missing, and so is a first row for step 2, since nothing could be measured. The
  // change of step and its "idle" line need no measurement and still happen.
  const std::vector<std::string> expected = {"n= 1", "charge 500.00", "row 0", "idle"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
  EXPECT_EQ(Channels[kChannel].currentStep, 2);
  // The schedule moves on although the row was skipped. That is why the services at 61 and 119
  // below add nothing and the one at 120 adds the fifth line.
  EXPECT_EQ(Channels[kChannel].nextSampleTime, kStartSeconds + 120);

  SimReplug();
  ServiceAt(61);
  ServiceAt(119);
  ServiceAt(120);
  EXPECT_EQ(Body(FileOf(kFile)).back(), "row 120");
  EXPECT_EQ(Body(FileOf(kFile)).size(), 5u);
}

// Every line of the event log that contains `text`.
std::vector<std::string> LogLinesWith(const std::string& log, const std::string& text) {
  // Lines keep their order in the file, so a test can tell the first event from the second. A file
  // that cannot be opened gives an empty list.
  std::vector<std::string> found;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) {
    if (line.find(text) != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

TEST_F(StepExecutorTest, LinkLossAndReturnAreReportedOnceEach) {
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("telvorant-link-" + std::to_string(getpid()) + ".log"))
                              .string();
  SetEventLogPath(log.c_str());
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  SimUnplug();
  ServiceAt(30);  // the measurement breaks the link
  for (const int32_t at : {60, 61, 62}) {
    EXPECT_TRUE(ServiceAt(at));
  }
  ASSERT_EQ(recorded.links.size(), 1u);
  EXPECT_FALSE(recorded.links[0].up);
  EXPECT_EQ(recorded.links[0].port, kPortName);
  ASSERT_EQ(recorded.statuses.size(), 2u);
  EXPECT_EQ(recorded.statuses[1], BusStateMessage(BusState));
  EXPECT_EQ(Body(FileOf(kFile)).size(), 3u) << "nothing is written while the link is down";

  SimReplug();
  ServiceAt(200);
  ServiceAt(201);
  ASSERT_EQ(recorded.links.size(), 2u);
  EXPECT_TRUE(recorded.links[1].up);
  EXPECT_EQ(recorded.links[1].port, kPortName);
  EXPECT_EQ(recorded.statuses.back(), "Connected..");
  EXPECT_EQ(recorded.statuses.size(), 3u);
  // One row for the missed samples, and the schedule goes on from it.
  const std::vector<std::string> expected = {"n= 1", "idle", "row 0", "row 200"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);

  const std::vector<std::string> lost = LogLinesWith(log, "link lost");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_NE(lost[0].find(" warning link: COM7: link lost (hardware failure)"), std::string::npos)
      << lost[0];
  const std::vector<std::string> up = LogLinesWith(log, "link up");
  ASSERT_EQ(up.size(), 2u);  // at the start, and on the return
  EXPECT_NE(up[1].find(" info link: COM7: link up (OK)"), std::string::npos) << up[1];
  SetEventLogPath("-");
  std::filesystem::remove(log);
}

TEST_F(StepExecutorTest, CycleStepAndStepEightBothBeginANewCycle) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", "60"});
  SetStep(kChannel, 2, {StepKind::Cycle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  ServiceAt(60);
  // At 60 step 1 writes its last row and ends, the cycle step raises the count, and step 1 begins
  // again, all in one service. The cycle step leaves only "n= 2", with no step line or row of its
  // own.
  std::vector<std::string> expected = {"n= 1", "idle", "row 0", "row 60", "n= 2", "idle", "row 60"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);

  ResetEngine();
  Channels[kChannel].sampleRate = 60;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    SetStep(kChannel, step, {StepKind::Idle, 0, "", "", "60"});
  }
  ASSERT_TRUE(Start());
  // Eight services, one for the end of each step: step n ends at 60 x n, so step 8 ends at 480 and
  // the run is back at step 1 in cycle 2.
  for (int32_t at = 60; at <= 480; at += 60) {
    ServiceAt(at);
  }
  EXPECT_EQ(Channels[kChannel].cycle, 2);
  EXPECT_EQ(Channels[kChannel].currentStep, 1);
  ASSERT_FALSE(recorded.steps.empty());
  EXPECT_EQ(recorded.steps.back().cycle, "2");
  EXPECT_EQ(recorded.steps.back().step, "1");
  const std::vector<std::string> body = Body(FileOf(kFile));
  ASSERT_GE(body.size(), 3u);
  // The last three lines are the new cycle, its first step and that step's first row.
  EXPECT_EQ(body[body.size() - 3], "n= 2");
}

TEST_F(StepExecutorTest, RunGoesOnWhenItsDataFileIsRemoved) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("telvorant_removed_" + std::to_string(getpid()) + ".tlv");
  // Appends go to a real file here, since the recording sink has none that could disappear. The
  // file must stay missing afterwards: later appends do not create it anew, as it would then lack
  // its header.
  EngineSinks.FileSink = FileSink;
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", "120"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  ServiceChannel(1, kStartSeconds);
  ASSERT_TRUE(StartChannel(kChannel, path.string().c_str(), kStartSeconds));
  ASSERT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
  for (const int32_t at : {60, 120, 180}) {
    EXPECT_TRUE(ServiceAt(at));
  }
  EXPECT_EQ(Channels[kChannel].currentStep, 2);
  EXPECT_TRUE(Channels[kChannel].running);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StepExecutorTest, UnknownKindWritesNoStepLineButIsStepped) {
  SetStep(kChannel, 1, {static_cast<StepKind>(7), 0, "", "", ""});
  ASSERT_TRUE(Start());
  const std::vector<std::string> expected = {"n= 1", "row 0"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
  // One piece fewer than for a known kind, the step line. The step display is still told of the
  // step.
  EXPECT_EQ(recorded.pieces.size(), 5u);
  EXPECT_EQ(recorded.steps.size(), 1u);
}

TEST_F(StepExecutorTest, StopStepHaltsTheChannelWritingNothing) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "60"});
  ASSERT_TRUE(Start());
  const size_t piecesBefore = recorded.pieces.size();
  // Step 2 was not set up, and reaching it halts the run. Step 1 still writes its last row first,
  // but the stop step gets no line, no row and no entry in the step display.
  EXPECT_FALSE(ServiceAt(60));
  EXPECT_FALSE(Channels[kChannel].running);
  EXPECT_EQ(recorded.pieces.size(), piecesBefore + 1) << "only the row at 60";
  EXPECT_EQ(recorded.steps.size(), 1u) << "the step display keeps step 1";
  EXPECT_TRUE(ServiceAt(120)) << "the halt is reported once";
}

TEST_F(StepExecutorTest, StoppedChannelHasItsCurrentSwitchedOffAtEveryService) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  ASSERT_TRUE(Start());
  // Shows that current was flowing before the stop, so the 0 at the end of the test means
  // something.
  EXPECT_GT(SimBatteryState(kChannel).currentMilliamps, 400);
  ASSERT_TRUE(StopChannel(kChannel));
  const size_t piecesBefore = recorded.pieces.size();
  // The card sees channel 3's setpoint register take "0 mA, switched off" at
  // each service, and nothing else.
  for (const int32_t at : {1, 2, 3}) {
    SCOPED_TRACE(at);
    // Cleared on every pass, so the comparison sees the writes of one service only.
    ClearSimRegisterWrites();
    EXPECT_TRUE(ServiceAt(at));
    EXPECT_EQ(SimRegisterWrites(), (std::vector<SimRegisterWrite>{{10, 0x0800}}));
  }
  EXPECT_EQ(SimBatteryState(kChannel).currentMilliamps, 0);
  EXPECT_EQ(recorded.pieces.size(), piecesBefore);
}

// The card loses its registers when it is unplugged; the first service after
// the link is back sends the board reset before anything else.
TEST_F(StepExecutorTest, LinkThatComesBackIsFollowedByTheBoardReset) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  SimUnplug();
  ServiceAt(30);  // the measurement breaks the link
  // This service tries the link again with the card still missing, which leaves LinkUp false.
  ServiceAt(60);
  ASSERT_FALSE(LinkUp);
  SimReplug();
  ClearSimRegisterWrites();
  ServiceAt(200);
  const std::vector<SimRegisterWrite> writes = SimRegisterWrites();
  // Stops the test before `begin() + 4` could run past the end of a shorter list.
  ASSERT_GE(writes.size(), 4u);
  // Three writes to register 6 make up the reset. The fourth is channel 3's "0 mA, switched off",
  // so the current is off before anything else is set.
  EXPECT_EQ(std::vector<SimRegisterWrite>(writes.begin(), writes.begin() + 4),
            (std::vector<SimRegisterWrite>{{6, 2}, {6, 0}, {6, 2}, {10, 0x0800}}));
  ClearSimRegisterWrites();
  ServiceAt(201);
  for (const SimRegisterWrite& write : SimRegisterWrites()) {
    EXPECT_NE(write.registerNumber, 6) << "the reset is sent once";
  }
}

// With the cell held at 3701.25 mV (a whole converter step) every input is
// exact: channel 3's leads add 45 milliohms to the card's 0.3 ohm, and the
// texts are NumText's six characters.
TEST_F(StepExecutorTest, LiveTextsAreTheMeasurementWorkedOutByHand) {
  // Charging gives 3701.25 + 0.045 x 500 = 3723.75, shown as 3724; discharging gives 3701.25 -
  // 0.045 x 250 = 3690. The sign of the current decides on which side of Uw the value lies. Uw
  // itself stays 3701.25 and shows as 3701.
  const struct {
    const char* name;
    StepKind kind;
    double current;
    const char* i;
    const char* uc;  // 3701.25 + 0.045 x i
  } cases[] = {
      {"charge 500 mA", StepKind::Charge, 500, "   500", "  3724"},
      {"discharge 250 mA", StepKind::Discharge, -250, "  -250", "  3690"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    HoldCell(kChannel, 3701.25);
    SetStep(kChannel, 1, {c.kind, c.current, "", "", ""});
    ASSERT_TRUE(Start());
    ASSERT_EQ(recorded.samples.size(), 1u);
    EXPECT_EQ(recorded.samples[0].channel, kChannel);
    EXPECT_EQ(recorded.samples[0].i, c.i);
    EXPECT_EQ(recorded.samples[0].uc, c.uc);
    EXPECT_EQ(recorded.samples[0].uw, "  3701");
    ASSERT_TRUE(StopChannel(kChannel));
  }
}

TEST_F(StepExecutorTest, StepWithoutLimitsOnlyMovesOnRequest) {
  SetStep(kChannel, 1, {StepKind::Discharge, -500, "", "", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  // A hundred due samples, none of which may end the step.
  for (int32_t at = 60; at <= 6000; at += 60) {
    ServiceAt(at);
  }
  EXPECT_EQ(Channels[kChannel].currentStep, 1);
  ASSERT_TRUE(NextStep(kChannel));
  // The request is carried out at the next service even though no sample is due before 6060. The
  // new step logs its first row there, hence "row 6001".
  ServiceAt(6001);
  EXPECT_EQ(Channels[kChannel].currentStep, 2);
  EXPECT_EQ(Body(FileOf(kFile)).back(), "row 6001");
}

TEST_F(StepExecutorTest, RequestsBetweenServicesDoNotQueue) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers; kChannel is a
    // constant and needs no capture.
    void (*request)();
    int16_t stepAfter;
  } cases[] = {
      {"next twice", [] { NextStep(kChannel); NextStep(kChannel); }, 3},
      {"go to then next", [] { GoToStep(kChannel, 5); NextStep(kChannel); }, 5},
      {"next then go to", [] { NextStep(kChannel); GoToStep(kChannel, 6); }, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    Channels[kChannel].sampleRate = 60;
    for (int16_t step = 1; step <= kStepCount; ++step) {
      SetStep(kChannel, step, {StepKind::Idle, 0, "", "", ""});
    }
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NextStep(kChannel));
    ServiceAt(1);
    c.request();
    // One second later no sample is due and the steps have no limits, so only the request can move
    // the run.
    ServiceAt(2);
    EXPECT_EQ(Channels[kChannel].currentStep, c.stepAfter);
    EXPECT_EQ(Channels[kChannel].cycle, 1);
  }
}

TEST_F(StepExecutorTest, NextAtStepEightBeginsACycleAndGoToStepOneDoesNot) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    SetStep(kChannel, step, {StepKind::Idle, 0, "", "", ""});
  }
  ASSERT_TRUE(Start());
  ASSERT_TRUE(GoToStep(kChannel, 8));
  ServiceAt(1);
  ASSERT_TRUE(NextStep(kChannel));
  ServiceAt(2);
  EXPECT_EQ(Channels[kChannel].cycle, 2);
  ASSERT_TRUE(GoToStep(kChannel, 1));
  ServiceAt(3);
  EXPECT_EQ(Channels[kChannel].cycle, 2);
  // Each request gives a step line and a row at the service that carries it out. "n= 2" appears
  // once, at second 2, where step 8 wraps to step 1; the go-to at second 3 reaches step 1 without
  // it.
  const std::vector<std::string> expected = {"n= 1", "idle", "row 0", "idle", "row 1", "n= 2",
                                             "idle", "row 2", "idle", "row 3"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
}

TEST_F(StepExecutorTest, StartWhileTheLinkIsDownWritesTheHeaderWhenItReturns) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  SimUnplug();
  ASSERT_TRUE(StartChannel(kChannel, kFile, kStartSeconds));
  EXPECT_TRUE(recorded.pieces.empty());
  EXPECT_EQ(Channels[kChannel].phase, RunPhase::Starting);
  SimReplug();
  ServiceAt(90);
  // The run's clock starts at the service that writes the header, so the first row reads 0
  // although the start was requested 90 seconds earlier.
  EXPECT_EQ(Channels[kChannel].runStartTime, kStartSeconds + 90);
  EXPECT_EQ(recorded.pieces.at(0), "Canal N 3\r\n");
  const std::vector<std::string> expected = {"n= 1", "charge 500.00", "row 0"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
}

// Until a run started during an outage has written its header, a request
// would skip the header and leave the run without its file.
TEST_F(StepExecutorTest, RunWaitingForTheLinkTakesNoRequests) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  SetStep(kChannel, 3, {StepKind::Idle, 0, "", "", ""});
  SimUnplug();
  ASSERT_TRUE(StartChannel(kChannel, kFile, kStartSeconds));
  EXPECT_FALSE(NextStep(kChannel));
  EXPECT_FALSE(GoToStep(kChannel, 3));
  EXPECT_EQ(Channels[kChannel].phase, RunPhase::Starting);
  SimReplug();
  ServiceAt(90);
  // rfind with position 0 only looks at the very beginning, so this tests for a prefix.
  EXPECT_EQ(FileOf(kFile).rfind("Canal N 3\r\n", 0), 0u);
  // Step 1 is the one that begins, so the refused requests left nothing behind to be carried out
  // later.
  const std::vector<std::string> expected = {"n= 1", "charge 500.00", "row 0"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
  EXPECT_TRUE(NextStep(kChannel)) << "taken once the run has begun";
}

// A program that never rests stops within one service instead of walking
// its steps for ever.
TEST_F(StepExecutorTest, ProgramWhoseEveryStepEndsAtOnceHaltsAfterOneCycle) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    SetStep(kChannel, step, {StepKind::Idle, 0, "", "", "0"});
  }
  EXPECT_FALSE(Start());
  const std::vector<std::string> body = Body(FileOf(kFile));
  // One cycle line, then a step line and a row for each of the eight steps: 1 + 8 x 2 = 17. The
  // halt comes before a second cycle is announced, so the last line is a row and the channel stays
  // on step 8.
  ASSERT_EQ(body.size(), 17u);
  EXPECT_EQ(body.front(), "n= 1");
  EXPECT_EQ(body.back(), "row 0");
  EXPECT_EQ(recorded.steps.size(), 8u);
  EXPECT_FALSE(Channels[kChannel].running);
  EXPECT_EQ(Channels[kChannel].currentStep, 8);
}

TEST_F(StepExecutorTest, CycleStepMadeStepOneWhileRunningHaltsTheChannel) {
  SetStep(kChannel, 1, {StepKind::Idle, 0, "", "", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "0"});
  SetStep(kChannel, 3, {StepKind::Cycle, 0, "", "", ""});
  ASSERT_TRUE(Start());
  // Changed only after the run has begun with step 1 idle. The next service goes to step 2, which
  // ends at once, and step 3 begins cycle 2 at step 1. That is now a cycle step too and would lead
  // back to itself without end, so the channel halts there, after "n= 2".
  Channels[kChannel].steps[1].kind = StepKind::Cycle;
  ASSERT_TRUE(NextStep(kChannel));
  EXPECT_FALSE(ServiceAt(1));
  EXPECT_FALSE(Channels[kChannel].running);
  const std::vector<std::string> expected = {"n= 1", "idle", "row 0", "idle", "row 1", "n= 2"};
  EXPECT_EQ(Body(FileOf(kFile)), expected);
  EXPECT_EQ(Channels[kChannel].currentStep, 1);
}

// With the data file's appends on disk, as in the program.
TEST_F(StepExecutorTest, ServicesOfARunningChannelAllocateNothing) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("telvorant_no_allocation_" + std::to_string(getpid()) + ".tlv");
  const std::string name = path.string();
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "60"});
  // Held 50 mV below the pinned cell: its cuts go to the card at once.
  SetStep(kChannel, 2, {StepKind::Hold, 25, "", "3650", "60"});
  SetStep(kChannel, 3, {StepKind::Idle, 0, "", "", ""});
  ServiceChannel(1, kStartSeconds);
  // The recording sinks store what they get in vectors and strings, which would be counted.
  // FileSink is set after the defaults so that they do not replace it.
  InstallDefaultSinks();
  EngineSinks.FileSink = FileSink;
  ASSERT_TRUE(StartChannel(kChannel, name.c_str(), kStartSeconds));
  countingAllocations = true;
  // Step 1 ends at 60 and step 2 at 120, so these services cover charging, holding, idling and
  // both changes of step.
  for (const int32_t at : {30, 60, 90, 120, 150}) {
    ServiceAt(at);
  }
  countingAllocations = false;
  EXPECT_EQ(Channels[kChannel].currentStep, 3);
  // Checked with counting off, because the framework may allocate when it reports.
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  // Rows that cannot be written go to the backlog set aside at start-up.
  std::filesystem::remove(path);
  countingAllocations = true;
  // These are the idle step's next three due samples, so each service has a row that finds no
  // file.
  for (const int32_t at : {180, 240, 300}) {
    ServiceAt(at);
  }
  countingAllocations = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(DataBacklogBytes(kChannel), 0u);
}

}  // namespace
