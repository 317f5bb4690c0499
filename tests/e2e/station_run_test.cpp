// One whole session on the simulated station: the profile list hands over to
// the main window, a channel runs into its data file, the error counters and
// a program setup window come and go, and closing the main window saves every
// program into the profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/channel_table.h"
#include "program_run_fixture.h"
#include "settings/program_setup.h"
#include "sim/station_simulator.h"
#include "ui/demo_profile.h"
#include "ui/main_window.h"
#include "ui/profile_list_window.h"
#include "ui/program_setup_window.h"
#include "ui/shared_resources.h"

namespace {

using program_run::ProgramRunTest;

using program_run::CountersWindow;
using program_run::DataRows;
using program_run::MainWindow;
HWND SetupWindow() { return FindTopLevelWindow("channel2 - Program Setup - Telvorant"); }

// The script's steps are separate lambdas that run later, inside RunWithOperator, so what one step
// leaves for another is kept in the fixture.
class StationRunTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // The base SetUp makes every port dead, so the simulator is attached after it.
    AttachStationSimulator(1);
    ASSERT_TRUE(SeedDemoProfile(folder.c_str()));
    dataFile = folder + "/run1.dat";
  }
  std::string dataFile;
  // Rows in the file just before the counters close; the next wait compares against it.
  int rowsWithCounters = 0;
};

TEST_F(StationRunTest, ChannelRunsIntoItsFileAndTheProgramsAreSavedOnExit) {
  // Steps are only queued here and run one per wait of the message loop, so a window opened by one
  // step is looked up in a later one.
  script.Then([] {
    const HWND list = ProfileList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ChooseItem(GetDlgItem(list, kListBoxId), 0));
    ASSERT_TRUE(ClickDialogItem(list, kListStartButtonId));
  });
  script.Then([this] {
    EXPECT_EQ(ProfileList(), nullptr);
    ASSERT_NE(MainWindow(), nullptr);
    // The answer has to be ready before the click, because the click brings up the save dialog.
    AnswerNextSaveDialog(dataFile.c_str());
    ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(1, kStartButtonColumn)));
  });
  script.Then([] { ASSERT_TRUE(program_run::AnswerCellWindow(1, VK_ESCAPE)); });
  // Channel 1 samples every 60 s, so three rows span 120 s: about 120 waits of 1000 ms, well under
  // the kMostWaits limit of 20000.
  script.WaitUntil([this] { return DataRows(dataFile) >= 3; }, 1000);
  script.Then([] {
    const HWND main = MainWindow();
    EXPECT_EQ(ControlImage(GetDlgItem(main, kLinkPictureId)), LinkUpIcon);
    EXPECT_FALSE(ControlEnabled(GetDlgItem(main, RowControlId(1, kStartButtonColumn))));
    EXPECT_EQ(ControlText(GetDlgItem(main, RowControlId(1, kFileColumn))), "run1.dat");
    EXPECT_NEAR(std::atof(ControlText(GetDlgItem(main, RowControlId(1, kCurrentColumn))).c_str()),
                150.0, 1.0);
    ASSERT_TRUE(ClickDialogItem(main, kErrorsButtonId));
  });
  script.WaitUntil([] { return ControlText(GetDlgItem(CountersWindow(), 201)) != "---"; }, 200);
  script.Then([this] {
    const HWND counters = CountersWindow();
    EXPECT_GT(std::atoi(ControlText(GetDlgItem(counters, 201)).c_str()), 0);
    EXPECT_GT(std::atoi(ControlText(GetDlgItem(counters, 203)).c_str()), 0);
    EXPECT_EQ(ControlText(GetDlgItem(counters, 205)), "0");
    EXPECT_FALSE(IsWindowEnabled(MainWindow()));
    rowsWithCounters = DataRows(dataFile);
    ASSERT_TRUE(ClickDialogItem(counters, 102));
  });
  // One row more than before the counters closed shows that channel 1 still writes its file
  // afterwards.
  script.WaitUntil([this] { return DataRows(dataFile) > rowsWithCounters; }, 1000);
  script.Then([] {
    EXPECT_EQ(CountersWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
    ASSERT_TRUE(ClickDialogItem(MainWindow(), RowControlId(2, kSetupColumn)));
  });
  script.Then([] {
    const HWND setup = SetupWindow();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(TypeText(GetDlgItem(setup, kSampleRateFieldId), "30"));
    ASSERT_TRUE(TypeText(GetDlgItem(setup, StepControlId(1, kCurrentFieldOffset)), "600"));
    ASSERT_TRUE(ClickDialogItem(setup, kSetButtonId));
  });
  script.Then([] {
    EXPECT_EQ(SetupWindow(), nullptr);
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(CloseWithCloseBox(MainWindow()));
  });

  // 1 is the main window's quit code; an abandoned script would give kScriptAbandoned, 99,
  // instead.
  EXPECT_EQ(RunWithOperator(), 1);

  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text, "Sure to exit?");
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  // Loads the profile back so that the checks below read what was stored: 30 and 600 in channel 2,
  // while channel 1 keeps 60 and 150.
  InitEngine();
  LoadProfile("Demo");
  EXPECT_EQ(Channels[2].sampleRate, 30);
  EXPECT_STREQ(Channels[2].steps[1].currentText, "600");
  EXPECT_EQ(Channels[1].sampleRate, 60);
  EXPECT_STREQ(Channels[1].steps[1].currentText, "150");
  EXPECT_EQ(Channels[1].steps[5].kind, StepKind::Cycle);
}

}  // namespace
