/*
 * Runs the whole program inside the test process and checks how it starts, shows its profile list,
 * opens a profile and ends. Each test queues steps on the fixture's script; RunWithOperator then
 * runs the program, and each wait of its message loop takes the next step. Checks inside a step
 * therefore see the running program, while those after RunWithOperator see what it left behind.
 * The last step has to end the program, or the script abandons the run with quit code 99 instead
 * of the expected 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_sinks.h"
#include "engine/file_sink.h"
#include "platform/log/event_log.h"
#include "program_run_fixture.h"
#include "sim/station_simulator.h"
#include "ui/demo_profile.h"
#include "ui/display_sinks.h"
#include "ui/profile_list_window.h"
#include "ui/window_record.h"

namespace {

using program_run::ProgramRunTest;
using Texts = std::vector<std::string>;

class ProgramStartTest : public ProgramRunTest {
 protected:
  // Queues the check for later, so the names are captured by copy. A failed ASSERT leaves just
  // this step, and the script then abandons the run.
  void ExpectListShowing(const Texts& names) {
    script.Then([names] {
      const HWND list = ProfileList();
      ASSERT_NE(list, nullptr);
      EXPECT_TRUE(IsWindowVisible(list));
      EXPECT_EQ(GetWindow(list, GW_OWNER), nullptr);
      EXPECT_EQ(ControlItems(GetDlgItem(list, kListBoxId)), names);
      EXPECT_EQ(TopLevelWindows().size(), 1u);
    });
  }

  // Unregistering fails when the class is no longer registered, so FALSE shows that the program
  // removed it itself.
  void ExpectClassGone() {
    EXPECT_EQ(UnregisterClassA(kWindowClassName, ProgramInstance), FALSE);
    EXPECT_TRUE(TopLevelWindows().empty());
  }
};

TEST_F(ProgramStartTest, StartsWithTheProfileListAndEndsWithItsExit) {
  ASSERT_TRUE(SeedDemoProfile((folder + "/data").c_str()));
  ExpectListShowing({"Demo"});
  script.Then([] { ASSERT_TRUE(ClickDialogItem(ProfileList(), kListExitButtonId)); });
  EXPECT_EQ(RunWithOperator(), 1);
  ExpectClassGone();
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

TEST_F(ProgramStartTest, ClosingTheListWithItsCloseBoxEndsTheProgram) {
  ExpectListShowing({});
  script.Then([] { ASSERT_TRUE(CloseWithCloseBox(ProfileList())); });
  EXPECT_EQ(RunWithOperator(), 1);
  ExpectClassGone();
}

TEST_F(ProgramStartTest, UserInterfaceSinksAreInstalledBeforeTheFirstWindow) {
  script.Then([] {
    EXPECT_EQ(EngineSinks.SampleSink, SampleSink);
    EXPECT_EQ(EngineSinks.StepSink, StepSink);
    EXPECT_EQ(EngineSinks.LinkSink, LinkSink);
    EXPECT_EQ(EngineSinks.StatusSink, StatusSink);
    EXPECT_EQ(EngineSinks.FileSink, FileSink);
    ClickDialogItem(ProfileList(), kListExitButtonId);
  });
  EXPECT_EQ(RunWithOperator(), 1);
}

TEST_F(ProgramStartTest, AboutWindowOfTheListNeverEndsTheProgram) {
  // Two rounds, one for each way to close the window. The list must be disabled while it is open
  // and enabled again afterwards.
  for (const bool byOk : {true, false}) {
    script.Then([] { ASSERT_TRUE(ClickDialogItem(ProfileList(), kListAboutButtonId)); });
    script.Then([byOk] {
      const HWND about = FindTopLevelWindow("About - Telvorant");
      ASSERT_NE(about, nullptr);
      EXPECT_FALSE(IsWindowEnabled(ProfileList()));
      ASSERT_TRUE(byOk ? ClickDialogItem(about, 102) : CloseWithCloseBox(about));
    });
    script.Then([] {
      EXPECT_EQ(FindTopLevelWindow("About - Telvorant"), nullptr);
      ASSERT_NE(ProfileList(), nullptr);
      EXPECT_TRUE(IsWindowEnabled(ProfileList()));
    });
  }
  script.Then([] { ClickDialogItem(ProfileList(), kListExitButtonId); });
  EXPECT_EQ(RunWithOperator(), 1);
}

TEST_F(ProgramStartTest, OpeningAProfileLogsItsPortAndTheDeviceBehindIt) {
  const std::string log = folder + "/events.log";
  SetEventLogPath(log.c_str());
  // SetUp leaves every COM number dead, so the simulator has to be on COM1 before the profile
  // opens.
  AttachStationSimulator(1);
  ASSERT_TRUE(SeedDemoProfile((folder + "/data").c_str()));
  script.Then([] {
    ASSERT_TRUE(ChooseItem(GetDlgItem(ProfileList(), kListBoxId), 0));
    ASSERT_TRUE(ClickDialogItem(ProfileList(), kListStartButtonId));
  });
  script.Then([] {
    // The answer has to be ready before the close box is used, because the question comes up
    // during that call.
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(CloseWithCloseBox(FindTopLevelWindow("Demo - Telvorant")));
  });
  EXPECT_EQ(RunWithOperator(), 1);
  // Turns the log away from the test's file before it is read and before TearDown drops the
  // folder.
  SetEventLogPath("-");

  std::ifstream file(log);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find(" info start: profile \"Demo\": 4 channels, port COM1 (simulator), "
                            "data folder " + folder + "/data\n"),
            std::string::npos)
      << text.str();
}

}  // namespace
