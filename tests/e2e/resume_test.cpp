// A program killed while a channel runs, started again: the saved run is
// offered, and a Yes goes on in the same data file as if nothing had
// happened but the outage; No forgets it; a data file replaced or removed
// meanwhile is not offered. The killed program runs in a child process that
// ends itself with SIGKILL in the middle of a step. A program ended by the
// desktop's SIGTERM or SIGHUP switches the currents off and keeps the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/run_record.h"
#include "engine/channel_table.h"
#include "platform/log/event_log.h"
#include "program_run_fixture.h"
#include "settings/program_setup.h"
#include "settings/run_state.h"
#include "sim/station_simulator.h"
#include "ui/demo_profile.h"
#include "ui/main_window.h"
#include "ui/profile_list_window.h"
#include "ui/program_setup_window.h"
#include "ui/resume_offer.h"

namespace {

using program_run::ProgramRunTest;

constexpr long long kOutageMilliseconds = 2 * 3600 * 1000LL;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a data file; a row shows as its elapsed seconds.
struct FileLine {
  bool row;
  long long elapsed;
  std::string text;
};

std::vector<FileLine> LinesOf(const std::string& contents) {
  std::vector<FileLine> lines;
  std::istringstream in(contents);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool row = line.size() == 25 && line[8] >= '0' && line[8] <= '9';
    lines.push_back({row, row ? std::atoll(line.substr(0, 9).c_str()) : 0, line});
  }
  return lines;
}

int DataRows(const std::string& path) {
  int rows = 0;
  for (const FileLine& line : LinesOf(Contents(path))) rows += line.row;
  return rows;
}

using program_run::MainWindow;
HWND SetupWindow() { return FindTopLevelWindow("channel1 - Program Setup - Telvorant"); }

class ResumeTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    AttachStationSimulator(1);
    ASSERT_TRUE(SeedDemoProfile(folder.c_str()));
    dataFile = folder + "/data1.tlv";
    // Every measurement reads the same, so two runs write the same bytes.
    FreezeSimBattery(1, true);
    PinSimCellVoltage(1, 3700.0);
  }

  void OpenDemo() {
    script.Then([] {
      const HWND list = ProfileList();
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(ChooseItem(GetDlgItem(list, kListBoxId), 0));
      ASSERT_TRUE(ClickDialogItem(list, kListStartButtonId));
    });
  }

  // The run both the killed and the uninterrupted program make: channel 1's
  // charge Set to ten minutes, then started into data1.tlv.
  void StartTenMinuteCharge() {
    OpenDemo();
    script.Then([] { ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(1, kSetupColumn))); });
    script.Then([] {
      const HWND setup = SetupWindow();
      ASSERT_NE(setup, nullptr);
      ASSERT_TRUE(TypeText(GetDlgItem(setup, StepControlId(1, kDurationFieldOffset)), "10m"));
      ASSERT_TRUE(ClickDialogItem(setup, kSetButtonId));
    });
    script.Then([this] {
      AnswerNextSaveDialog(dataFile.c_str());
      ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(1, kStartButtonColumn)));
    });
    script.Then([] { ASSERT_TRUE(program_run::AnswerCellWindow(1, VK_RETURN, "NMC-1")); });
  }

  // Runs the program in a child until channel 1 has written `rows` rows,
  // then ends the child as a kill would, or (kill false) as it stands.
  void RunChild(int rows, bool kill) {
    std::filesystem::remove(dataFile);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StartTenMinuteCharge();
      script.WaitUntil([this, rows] { return DataRows(dataFile) >= rows; }, 1000);
      script.Then([kill] {
        raise(kill ? SIGKILL : SIGTERM);
      });
      RunWithOperator();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), kill ? SIGKILL : SIGTERM);
  }

  // Runs the program in a child that takes the termination signals as the
  // program does, logging into the test folder, with `steps` as its operator;
  // the child ends with 0 when its loop ended with the main window's quit
  // code and the station's channel 1 current is off, else 4.
  void RunSignalledChild(const std::function<void()>& steps) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetEventLogPath(LogPath().c_str());
      QuitOnTerminationSignals();
      steps();
      const bool ended = RunWithOperator() == 1 && SimBatteryState(1).currentMilliamps == 0.0;
      _exit(ended ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::string LogPath() const { return folder + "/events.log"; }

  // Opens the profile again after the outage with `answer` ready for the
  // box, keeps the main window open while `more` holds, then exits.
  void RunAgain(int answer, std::function<bool()> more,
               long long outageMilliseconds = kOutageMilliseconds) {
    script.Then([outageMilliseconds] {
      SetTestClockWallTime(program_state::kTestClockStart + outageMilliseconds);
    });
    AnswerNextMessageBox(answer);
    OpenDemo();
    script.WaitUntil(std::move(more), 1000);
    script.Then([] {
      AnswerNextMessageBox(IDYES);
      ASSERT_TRUE(CloseWithCloseBox(MainWindow()));
    });
    EXPECT_EQ(RunWithOperator(), 1);
  }

  std::string dataFile;
};

TEST_F(ResumeTest, YesGoesOnInTheSameFileAndTheStepGetsItsWholeDuration) {
  RunChild(5, true);
  const std::string killed = Contents(dataFile);
  // The kill left the run's record whole, the run not ended.
  const std::optional<RunRecord> atKill = RecordOfDataFile(dataFile);
  ASSERT_TRUE(atKill.has_value());
  EXPECT_FALSE(atKill->Ended());
  EXPECT_EQ(atKill->cell.id, "NMC-1");
  EXPECT_EQ(atKill->startedAt, program_state::kTestClockStart / 1000);
  // The program Set before the kill was stored then, not at an exit.
  InitEngine();
  LoadProfile("Demo");
  EXPECT_STREQ(Channels[1].steps[1].timeText, "10m");
  RunStateRecord saved{};
  ASSERT_TRUE(ReadRunState("Demo", 1, saved));

  // The same run once more, never killed, puts the first one aside.
  ClearRunState("Demo", 1);
  RunChild(14, false);
  const std::string uninterrupted = Contents(dataFile);
  ASSERT_EQ(uninterrupted.compare(0, killed.size(), killed), 0);
  std::ofstream(dataFile, std::ios::binary) << killed;
  ClearRunState("Demo", 1);
  ASSERT_TRUE(WriteRunState("Demo", 1, saved));

  RunAgain(IDYES, [this] { return DataRows(dataFile) >= 14; });
  // Resumed once, after the outage; the exit with the run going ends its
  // record until the next resume.
  const std::optional<RunRecord> atExit = RecordOfDataFile(dataFile);
  ASSERT_TRUE(atExit.has_value());
  EXPECT_EQ(atExit->startedAt, program_state::kTestClockStart / 1000);
  EXPECT_EQ(atExit->cell.id, "NMC-1");
  ASSERT_EQ(atExit->resumes.size(), 1u);
  EXPECT_GT(atExit->resumes[0].outageSeconds, kOutageMilliseconds / 1000 - 600);
  EXPECT_EQ(atExit->endReason, "program exit");
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().front().text, "Resume channel 1 (cycle 1, step 1, data1.tlv)?");
  EXPECT_EQ(ShownMessageBoxes().front().title, kResumeTitle);

  const std::string resumed = Contents(dataFile);
  ASSERT_EQ(resumed.compare(0, killed.size(), killed), 0) << "the file up to the kill";
  // The charge's first rows came before the kill; the rest of its ten
  // minutes in force come after the outage at the sample rate, and then the
  // idle step begins. The first row after the resume is due one sample
  // rate after it.
  const std::vector<FileLine> before = LinesOf(killed);
  const std::vector<FileLine> after = LinesOf(resumed.substr(killed.size()));
  const long long inForceBefore = before.back().elapsed;
  const long long resumedAt = after.at(0).elapsed - 60;
  EXPECT_GT(resumedAt - inForceBefore, kOutageMilliseconds / 1000 - 600) << "the outage";
  size_t idle = 0;
  while (idle < after.size() && after[idle].row) ++idle;
  ASSERT_LT(idle, after.size());
  EXPECT_EQ(after[idle].text, "idle");
  ASSERT_GE(idle, 2u);
  for (size_t n = 1; n < idle; ++n) {
    SCOPED_TRACE(n);
    EXPECT_GE(after[n].elapsed - after[n - 1].elapsed, 60);
    EXPECT_LT(after[n].elapsed - after[n - 1].elapsed, 63);
  }
  const auto inForce = [&](size_t n) { return inForceBefore + after[n].elapsed - resumedAt; };
  EXPECT_GE(inForce(idle - 1), 600);
  EXPECT_LT(inForce(idle - 2), 600);
  // The saved state stays while the channel runs, for the next start.
  RunStateRecord state{};
  EXPECT_TRUE(ReadRunState("Demo", 1, state));
  EXPECT_EQ(state.currentStep, 2);
}

TEST_F(ResumeTest, NoForgetsTheSavedRun) {
  RunChild(3, true);
  const std::string killed = Contents(dataFile);
  RunAgain(IDNO, [] { return true; });
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().front().text, "Resume channel 1 (cycle 1, step 1, data1.tlv)?");
  RunStateRecord state{};
  EXPECT_FALSE(ReadRunState("Demo", 1, state));
  EXPECT_EQ(Contents(dataFile), killed);
}

TEST_F(ResumeTest, ShortenedOrMissingFileIsNotOfferedAndSaysWhy) {
  const struct {
    bool remove;
    const char* text;
  } cases[] = {
      {false, "Not resumable: channel 1 (data1.tlv is shorter than when last saved)."},
      {true, "Not resumable: channel 1 (data1.tlv is gone)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts as a new process would.
    script = program_run::OperatorScript();
    UseRealClock();
    program_state::DestroyProgramWindows();
    RegisterProgramIconResources();
    RunChild(3, true);
    if (c.remove) {
      std::filesystem::remove(dataFile);
    } else {
      std::filesystem::resize_file(dataFile, 40);
    }
    RunAgain(IDOK, [] { return true; });
    ASSERT_FALSE(ShownMessageBoxes().empty());
    EXPECT_EQ(ShownMessageBoxes().front().text, c.text);
    RunStateRecord state{};
    EXPECT_FALSE(ReadRunState("Demo", 1, state));
  }
}

// What the box tells of a run halted on a safety limit (not offered), of a
// file a power cut took a whole row from, and of a clock set back behind
// the run's last row (offered, with a word on each).
TEST_F(ResumeTest, BoxNamesAHaltARowLostAndAClockBehindTheRun) {
  const struct {
    const char* name;
    long long outage;
    int answer;
    const char* text;
  } cases[] = {
      {"halt", kOutageMilliseconds, IDOK,
       "Not resumable: channel 1 (halted: Uw 4261 mV above the safety limit 4250 mV; "
       "data1.tlv)."},
      {"row lost", kOutageMilliseconds, IDNO,
       "Resume channel 1 (cycle 1, step 1, data1.tlv; its last 27 bytes were lost)?"},
      {"clock behind", -kOutageMilliseconds, IDNO,
       "Resume channel 1 (cycle 1, step 1, data1.tlv; the clock is behind this run's last "
       "row)?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script = program_run::OperatorScript();
    UseRealClock();
    program_state::DestroyProgramWindows();
    RegisterProgramIconResources();
    RunChild(3, true);
    RunStateRecord state{};
    ASSERT_TRUE(ReadRunState("Demo", 1, state));
    if (std::string(c.name) == "halt") {
      state.haltLimit = static_cast<int64_t>(SafetyLimit::UpperVoltage);
      state.haltFoundMilli = 4261250;
      state.haltBoundMilli = 4250000;
    } else if (std::string(c.name) == "row lost") {
      state.fileSize = static_cast<int64_t>(std::filesystem::file_size(dataFile));
      std::filesystem::resize_file(dataFile, static_cast<uintmax_t>(state.fileSize - 27));
    }
    ASSERT_TRUE(WriteRunState("Demo", 1, state));
    RunAgain(c.answer, [] { return true; }, c.outage);
    ASSERT_FALSE(ShownMessageBoxes().empty());
    EXPECT_EQ(ShownMessageBoxes().front().text, c.text);
  }
}

// The desktop's logout: the currents go off, the programs in force are
// saved, and the run stays saved for the next start to offer.
TEST_F(ResumeTest, TerminationSignalEndsAsAnExitButKeepsTheRunForTheNextStart) {
  RunSignalledChild([this] {
    StartTenMinuteCharge();
    script.WaitUntil([this] { return DataRows(dataFile) >= 3; }, 1000);
    script.Then([] {
      ASSERT_NE(SimBatteryState(1).currentMilliamps, 0.0);
      // Only the exit writes an edit of the channel table to the profile.
      Channels[2].sampleRate = 30;
      raise(SIGTERM);
    });
  });
  RunStateRecord state{};
  EXPECT_TRUE(ReadRunState("Demo", 1, state));
  InitEngine();
  LoadProfile("Demo");
  EXPECT_EQ(Channels[2].sampleRate, 30);
  EXPECT_STREQ(Channels[1].steps[1].timeText, "10m");
  const std::string log = Contents(LogPath());
  EXPECT_NE(log.find("exit: SIGTERM: closing every window without asking"), std::string::npos)
      << log;
}

// The signal comes while the resume box waits for the operator, and a
// second one after it: the box closes unanswered, which resumes nothing and
// forgets nothing, and the ending is logged once.
TEST_F(ResumeTest, TerminationSignalsDuringTheResumeOfferKeepTheSavedRun) {
  RunChild(3, true);
  RunSignalledChild([this] {
    AnswerNextMessageBox(IDNO, [] {
      raise(SIGHUP);
      raise(SIGTERM);
      return false;
    });
    OpenDemo();
  });
  RunStateRecord state{};
  EXPECT_TRUE(ReadRunState("Demo", 1, state));
  const std::string log = Contents(LogPath());
  EXPECT_NE(log.find("exit: SIGHUP: closing every window without asking"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("SIGTERM"), std::string::npos) << log;
  EXPECT_EQ(log.find("not resumed"), std::string::npos) << log;
}

}  // namespace
