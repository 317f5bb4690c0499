// Whole sessions with the station on its own thread, as the program runs it,
// on the real clock: the operator types a program, reads the counters, stops
// and starts channels while others run, and ends the program with Yes or by
// SIGTERM; the currents are off afterwards and what was saved is what one
// thread would have saved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
#include "ui/shared_resources.h"
#include "ui/station_link.h"

namespace {

using program_run::ProgramRunTest;

// Gives the bytes unchanged, CR LF included; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

using program_run::CountersWindow;
using program_run::DataRows;
using program_run::MainWindow;
HWND SetupWindow(int channel) {
  return FindTopLevelWindow(("channel" + std::to_string(channel) + " - Program Setup - Telvorant")
                                .c_str());
}

// The helpers below only queue steps, so the order in which a test calls them is the order in
// which the operator acts once RunWithOperator starts.
class StationThreadRunTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    AttachStationSimulator(1);
    ASSERT_TRUE(SeedDemoProfile(folder.c_str()));
    StationOnItsOwnThread = true;
    // Act then neither installs nor steps the test clock, so a wait is bounded only by its count
    // of kMostWaits.
    script.KeepRealClock();
  }
  void TearDown() override {
    // The flag is global to the process; left set, it would carry over into the tests that follow.
    StationOnItsOwnThread = false;
    ProgramRunTest::TearDown();
  }

  // File(1) is run1.dat and File(1, "b") is run1b.dat, both in the test's temporary folder.
  std::string File(int channel, const char* more = "") const {
    return folder + "/run" + std::to_string(channel) + more + ".dat";
  }

  void OpenDemo() {
    script.Then([] {
      const HWND list = ProfileList();
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(ChooseItem(GetDlgItem(list, kListBoxId), 0));
      ASSERT_TRUE(ClickDialogItem(list, kListStartButtonId));
    });
  }

  // The channel's program gets a row every second, typed into its setup.
  void SetRowEverySecond(int channel) {
    script.Then([channel] {
      ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(channel, kSetupColumn)));
    });
    script.Then([channel] {
      const HWND setup = SetupWindow(channel);
      ASSERT_NE(setup, nullptr);
      // At one row a second the two rows StartInto waits for come within seconds, not minutes, of
      // real time.
      ASSERT_TRUE(TypeText(GetDlgItem(setup, kSampleRateFieldId), "1"));
      ASSERT_TRUE(ClickDialogItem(setup, kSetButtonId));
    });
  }

  // Needs the main window open and the channel's Start button enabled by the time its steps run.
  // The steps keep the pointer `more`, not a copy of its text, so it must outlive the script; a
  // string literal does.
  void StartInto(int channel, const char* more = "") {
    script.Then([this, channel, more] {
      AnswerNextSaveDialog(File(channel, more).c_str());
      ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(channel, kStartButtonColumn)));
    });
    script.Then([channel] { ASSERT_TRUE(program_run::AnswerCellWindow(channel, VK_ESCAPE)); });
    // A file not yet made counts as 0 rows, so the wait simply goes on until the station has
    // written two.
    script.WaitUntil([this, channel, more] { return DataRows(File(channel, more)) >= 2; }, 0);
  }
};

TEST_F(StationThreadRunTest, ChannelsRunStopAndStartWhileTheOperatorWorksAndYesEndsTheRun) {
  OpenDemo();
  SetRowEverySecond(1);
  SetRowEverySecond(2);
  StartInto(1);
  StartInto(2);
  script.Then([] { ASSERT_TRUE(ClickDialogItem(MainWindow(), kErrorsButtonId)); });
  script.WaitUntil([] { return ControlText(GetDlgItem(CountersWindow(), 201)) != "---"; }, 0);
  script.Then([] {
    EXPECT_GT(std::atoi(ControlText(GetDlgItem(CountersWindow(), 203)).c_str()), 0);
    ASSERT_TRUE(ClickDialogItem(CountersWindow(), 102));
  });
  // The simulator is the station's: the windows see the stop in the row.
  script.Then([] { ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(1, kStopButtonColumn))); });
  // The station stops the channel on its own thread, some time after the click, and the StartInto
  // that follows needs the button enabled again.
  script.WaitUntil(
      [] { return ControlEnabled(GetDlgItem(MainWindow(), RowControlId(1, kStartButtonColumn))); },
      0);
  // run1.dat already holds two rows, so a wait on that name could end before the new run wrote
  // anything.
  StartInto(1, "b");
  script.Then([] {
    const HWND main = MainWindow();
    EXPECT_FALSE(ControlEnabled(GetDlgItem(main, RowControlId(1, kStartButtonColumn))));
    EXPECT_EQ(ControlText(GetDlgItem(main, RowControlId(1, kFileColumn))), "run1b.dat");
    EXPECT_EQ(ControlText(GetDlgItem(main, RowControlId(2, kStepColumn))), "1");
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(CloseWithCloseBox(main));
  });

  EXPECT_EQ(RunWithOperator(), 1);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, 0.0);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the file begins with this header.
  EXPECT_EQ(Contents(File(1, "b")).rfind("Canal N 1\r\n", 0), 0u);
  InitEngine();
  LoadProfile("Demo");
  EXPECT_EQ(Channels[1].sampleRate, 1);
  EXPECT_EQ(Channels[2].sampleRate, 1);
  RunStateRecord state{};
  // Leaving with Yes while both channels run keeps their saved states, so both can still be read
  // here.
  EXPECT_TRUE(ReadRunState("Demo", 1, state));
  EXPECT_TRUE(ReadRunState("Demo", 2, state));
}

TEST_F(StationThreadRunTest, TerminationSignalSwitchesTheCurrentsOffBeforeTheProgramEnds) {
  const std::string log = folder + "/events.log";
  // The child gets its own signal handling and simulator state, and the parent's script stays
  // empty. The fork comes before the program runs because it copies only the calling thread.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetEventLogPath(log.c_str());
    QuitOnTerminationSignals();
    OpenDemo();
    SetRowEverySecond(1);
    StartInto(1);
    script.Then([] { raise(SIGTERM); });
    // The current is checked in the child, since the parent's copy of the simulator never ran. A
    // step that fails fatally ends the run with 99 and so reaches the parent as exit code 4.
    const bool ended = RunWithOperator() == 1 && SimBatteryState(1).currentMilliamps == 0.0;
    // _exit skips TearDown, which would drop the folder whose log and saved state the parent still
    // reads.
    _exit(ended ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by SIGTERM itself would fail here; it has to leave through its message loop.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Contents(log).find("exit: SIGTERM: closing every window without asking"),
            std::string::npos);
  RunStateRecord state{};
  EXPECT_TRUE(ReadRunState("Demo", 1, state));
}

}  // namespace
