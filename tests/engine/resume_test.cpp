// Resuming after every kind of stop, on the simulated station with real data
// files: two kills in a row, a kill between a step change's lines and its
// state, a file a power cut took a row from, a clock behind the run's last
// row. The program is killed by forgetting the engine (as a new program
// starts with it), the state being what its run-state sink kept last.
#include "engine/resume.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_sink.h"
#include "engine/hold_step.h"
#include "engine/run_control.h"
#include "engine/step_executor.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

constexpr int16_t kChannel = 3;

RunStateRecord saved;
bool savingStopped = false;

// The run-state sink; one that "fails" keeps nothing from then on, as a
// program killed before its save would.
void KeepState(int16_t channel) {
  if (!savingStopped) saved = RunStateOf(channel);
}

class ResumeTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("telvorant_resume_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "run3.tlv").string();
    std::filesystem::remove(path);
    saved = RunStateRecord{};
    savingStopped = false;
    UseSinks();
    HoldCell(kChannel, 3700);
    ServiceChannel(1, EpochSecondsNow());
    Channels[kChannel].sampleRate = 60;
  }

  void TearDown() override {
    std::filesystem::remove_all(folder);
    StationTest::TearDown();
  }

  static void UseSinks() {
    EngineSinks.FileSink = FileSink;
    RunStateSink = KeepState;
  }

  void Start() { ASSERT_TRUE(StartChannel(kChannel, path.c_str(), EpochSecondsNow())); }

  // One service a second for `seconds` seconds.
  static void RunFor(int seconds) {
    for (int second = 0; second < seconds; ++second) {
      StepTestClock(1000);
      ServiceChannel(kChannel, EpochSecondsNow());
    }
  }

  // The program gone and started again: the engine forgotten, the program
  // set again, the card switched off; `outage` seconds passed meanwhile.
  static void Kill(int outage) {
    const auto steps = Channels[kChannel].steps;
    const int32_t sampleRate = Channels[kChannel].sampleRate;
    InitEngine();
    UseSinks();
    Channels[kChannel].steps = steps;
    Channels[kChannel].sampleRate = sampleRate;
    StepTestClock(static_cast<DWORD>(outage) * 1000);
    ServiceChannel(1, EpochSecondsNow());
  }

  static bool Resume(const RunStateRecord& state) {
    return ResumeChannel(kChannel, state, EpochSecondsNow());
  }

  // The lines after the header, a row as "row <elapsed>".
  std::vector<std::string> Body() const {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> body;
    int number = 0;
    for (std::string line; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (number < 7) continue;
      body.push_back(line.size() >= 25 && line[0] == ' '
                         ? "row " + std::to_string(std::stoi(line.substr(0, 9)))
                         : line);
    }
    return body;
  }

  // What follows the last line `after`.
  std::vector<std::string> BodyAfter(const std::string& after) const {
    const std::vector<std::string> body = Body();
    for (size_t line = body.size(); line-- > 0;) {
      if (body[line] == after) return {body.begin() + static_cast<long>(line) + 1, body.end()};
    }
    return {};
  }

  int64_t InForceNow() const { return EpochSecondsNow() - Channels[kChannel].stepStartTime; }

  std::filesystem::path folder;
  std::string path;
};

// A 1500 s charge killed after 500 s, resumed 1000 s later and killed again
// before its first row, resumed 1000 s after that: it still has the 480 s in
// force that its last row shows, its next row one period after that row's
// schedule, and it lasts 1500 s in force in all.
TEST_F(ResumeTest, TwoKillsInARowKeepTheTimeAlreadyInForce) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "1500"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  Start();
  RunFor(500);
  Kill(1000);
  ASSERT_TRUE(Resume(saved));
  EXPECT_EQ(InForceNow(), 480);
  Kill(1000);
  ASSERT_TRUE(Resume(saved));
  EXPECT_EQ(InForceNow(), 480);
  EXPECT_EQ(Channels[kChannel].nextSampleTime - EpochSecondsNow(), 60);
  RunFor(1100);
  const std::vector<std::string> after = BodyAfter("row 480");
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after.front(), "row 2560");
  const std::vector<std::string> idle = BodyAfter("idle");
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle.front(), "row 3520") << "1020 s in force after the second resume";
}

// The step change wrote the Idle line and its first row, and the program
// died before it kept the state: the resume goes on in the Idle step, with
// no charge row under its line and no second Idle line.
TEST_F(ResumeTest, KillBetweenAStepsLinesAndItsStateResumesTheStepTheFileShows) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "120"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "600"});
  SetStep(kChannel, 3, {StepKind::Discharge, -500, "", "", ""});
  Start();
  RunFor(119);
  savingStopped = true;
  RunFor(31);
  ASSERT_EQ(saved.currentStep, 1);
  Kill(100);
  EXPECT_EQ(CheckResume(kChannel, saved).step, 2) << "as the resume box shows it";
  ASSERT_TRUE(Resume(saved));
  EXPECT_EQ(Channels[kChannel].currentStep, 2);
  EXPECT_EQ(InForceNow(), 0) << "in force from its line's row to the file's last row";
  RunFor(700);
  const std::vector<std::string> body = Body();
  EXPECT_EQ(std::count(body.begin(), body.end(), "idle"), 1);
  const std::vector<std::string> idle = BodyAfter("idle");
  ASSERT_GE(idle.size(), 3u);
  EXPECT_EQ(idle[0], "row 120");
  EXPECT_EQ(idle[1], "row 310") << "due 60 s into the step, moved by the outage";
  EXPECT_EQ(BodyAfter("discharge-500.00").front(), "row 850");
}

// The state was saved with the row at 300 s; a power cut took that row off
// the file (the whole row: resumed from what is there, the loss told) or
// half of it (the file ends inside a row: refused).
TEST_F(ResumeTest, FileCutBackAfterItsStateWasSavedIsResumedWhenItEndsAWholeRowShort) {
  const struct {
    const char* name;
    int cut;
    bool refused;
  } cases[] = {{"one row", 27, false}, {"half a row", 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    UseSinks();
    HoldCell(kChannel, 3700);
    Channels[kChannel].sampleRate = 60;
    SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", ""});
    Start();
    RunFor(300);
    const RunStateRecord state = RunStateOf(kChannel);
    Kill(100);
    std::filesystem::resize_file(path, static_cast<uintmax_t>(state.fileSize - c.cut));
    const ResumeCheck check = CheckResume(kChannel, state);
    EXPECT_EQ(ResumeRefused(check), c.refused);
    EXPECT_EQ(check.cutMidRow, c.refused);
    EXPECT_EQ(check.lostBytes, c.cut);
    if (c.refused) continue;
    ASSERT_TRUE(Resume(state));
    RunFor(100);
    EXPECT_EQ(BodyAfter("row 240").front(), "row 460") << "no half row, the loss not filled";
  }
}

// The PC's clock came back behind the run's last row: the time away is
// unknown, so elapsed seconds go on four sample periods after that row (a
// gap to every reader of the file), and the first service writes its row
// and tests the limits, which end the step at once. The step keeps the 300 s
// it had in force.
TEST_F(ResumeTest, ClockBehindTheLastRowLeavesAGapAndTestsAtTheFirstService) {
  SetStep(kChannel, 1, {StepKind::Discharge, -500, "3600", "", ""});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  Start();
  RunFor(300);
  const RunStateRecord state = RunStateOf(kChannel);
  Kill(500);
  SetTestClockWallTime(WallClockMilliseconds() - 2 * 3600 * 1000LL);
  ASSERT_TRUE(CheckResume(kChannel, state).clockBehind);
  PinSimCellVoltage(kChannel, 3500);
  ASSERT_TRUE(Resume(state));
  EXPECT_EQ(InForceNow(), 300);
  EXPECT_EQ(Channels[kChannel].nextSampleTime, EpochSecondsNow());
  ServiceChannel(kChannel, EpochSecondsNow());
  const std::vector<std::string> expected = {"row 540", "idle", "row 540"};
  EXPECT_EQ(BodyAfter("row 300"), expected);
}

// A state taken as a step began, its first row at its start: resumed, the
// step has had no time in force and its next row is a period away.
TEST_F(ResumeTest, LastRowAtTheStepsStartResumesTheStepFromItsStart) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "120"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", ""});
  Start();
  RunFor(120);
  ASSERT_EQ(saved.currentStep, 2);
  Kill(1000);
  ASSERT_TRUE(Resume(saved));
  EXPECT_EQ(InForceNow(), 0);
  EXPECT_EQ(Channels[kChannel].nextSampleTime - EpochSecondsNow(), 60);
}

// A Hold's kept setting is never above the current it started from, nor of
// the other sign.
TEST_F(ResumeTest, ResumedHoldSettingIsClampedToItsStartAndItsSign) {
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "4200", ""});
  SetStep(kChannel, 2, {StepKind::Hold, 50, "", "4200", ""});
  Channels[kChannel].currentStep = 2;
  const struct {
    double kept;
    double resumed;
  } cases[] = {{300, 300}, {800, 500}, {-200, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    const HoldControl hold = ResumeHoldOfStep(Channels[kChannel], c.kept, 0.1);
    EXPECT_EQ(hold.magnitude, c.resumed);
    EXPECT_EQ(HoldCurrent(hold), c.resumed);
  }
}

}  // namespace
