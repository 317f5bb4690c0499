// What the windows' side tells of an outage: nothing for one shorter than a
// minute, its start once it has lasted a minute and its end only then, each
// line naming the profile, the channel and its data file.
#include "ui/run_notices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/channel_table.h"
#include "engine/run_control.h"
#include "notify/notices.h"
#include "program_windows_fixture.h"
#include "settings/profile_store.h"
#include "tests/notify/notify_test_files.h"

namespace {

using namespace std::chrono_literals;
using program_windows::ProgramWindowsTest;
using Calls = std::vector<std::vector<std::string>>;

// Each test feeds status texts or resume questions to the notices while stepping a test clock,
// then compares the calls a recording hook wrote to a file. The hook is set up for all notice
// events, so an unexpected notice shows up as an extra call and breaks the size check.
class RunNoticesTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    std::strcpy(ProfileSettings.name, "Lab A");
    ProfileSettings.channelCount = 4;
    TakeDataFileName(Channels[3], "/data/cell 03.tlv");
    NotifyConfig config;
    config.hook = {true, notify_test::RecordingHook(folder, record), kAllNoticeEvents};
    ASSERT_TRUE(StartNotices(config));
  }
  // Notices stop before the base class destroys the windows, the reverse of the order in SetUp.
  void TearDown() override {
    StopNotices(5s);
    ProgramWindowsTest::TearDown();
  }

  // Stepping the clock runs no window procedure by itself; the message pump afterwards lets timers
  // that have come due fire.
  static void Wait(DWORD milliseconds) {
    StepTestClock(milliseconds);
    ProcessPendingMessages();
  }
  // Stops the notices before reading the file, so call it once, after the last event of a test.
  Calls Told() {
    StopNotices(5s);
    return notify_test::RecordedCalls(record);
  }

  // Must stay declared above `record`, whose initialiser calls folder.File.
  notify_test::TestFolder folder{"run-notices"};
  std::string record = folder.File("calls");
};

TEST_F(RunNoticesTest, AFileNotWrittenForAMinuteIsToldAndSoIsItsRecovery) {
  NoticeStatusText("channel3: data not written: No space left on device");
  Wait(59000);
  NoticeStatusText("channel3: data written again");
  // Passes the minute mark of the ended 59 s outage, which must not be told late.
  Wait(61000);
  NoticeStatusText("channel3: data not written: No space left on device");
  // Another channel's status must not end channel3's outage.
  NoticeStatusText("Channel 2 started");
  Wait(30000);
  // 30 s + 31 s = 61 s, so the start is told here; 4 s more give the 65 s in the recovery line.
  Wait(31000);
  Wait(4000);
  NoticeStatusText("channel3: data written again, 12 rows dropped");

  const Calls told = Told();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0][0], "not-written");
  EXPECT_EQ(told[0][1], "3");
  EXPECT_TRUE(told[0][2].starts_with(
      "profile \"Lab A\", channel3, data file /data/cell 03.tlv: data not written since "));
  EXPECT_TRUE(told[0][2].ends_with(": No space left on device")) << told[0][2];
  EXPECT_EQ(told[1], (std::vector<std::string>{
                         "written-again", "3",
                         "profile \"Lab A\", channel3, data file /data/cell 03.tlv: data written "
                         "again after 65 s, 12 rows dropped"}));
}

TEST_F(RunNoticesTest, RunsWaitingAMinuteForTheResumeAnswerAreTold) {
  NoticeResumeWaiting("Resume channel 2 (cycle 14, step 3, cell02.tlv)?");
  Wait(50000);
  NoticeResumeAnswered();
  // 50 s + 20 s = 70 s since the first question, yet the answer at 50 s keeps it untold.
  Wait(20000);
  NoticeResumeWaiting("Resume channel 2 (cycle 14, step 3, cell02.tlv)?");
  Wait(61000);
  NoticeResumeAnswered();

  const Calls told = Told();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0][0], "resume-waiting");
  EXPECT_EQ(told[0][1], "0");
  EXPECT_TRUE(told[0][2].starts_with("profile \"Lab A\": runs wait for an answer since "));
  EXPECT_TRUE(told[0][2].ends_with(": Resume channel 2 (cycle 14, step 3, cell02.tlv)?"));
}

}  // namespace
