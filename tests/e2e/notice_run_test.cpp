// Whole runs on the simulated station with notices configured: a run that
// ends on its cycle count sends its mail to a test server on 127.0.0.1 and
// calls the hook, as a safety halt does with its reason; a
// card unplugged for more than a minute tells of the lost link and the run it
// held, and of the link back, while a mail server that never answers costs
// the run nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/channel_table.h"
#include "notify/notices.h"
#include "platform/clock/clock.h"
#include "program_run_fixture.h"
#include "settings/program_setup.h"
#include "sim/station_simulator.h"
#include "tests/notify/notify_test_files.h"
#include "tests/notify/smtp_test_server.h"
#include "ui/demo_profile.h"
#include "ui/main_window.h"
#include "ui/profile_list_window.h"
#include "ui/run_notices.h"

namespace {

using namespace std::chrono_literals;
using notify_test::RecordedCalls;
using program_run::ProgramRunTest;
using Calls = std::vector<std::vector<std::string>>;

using program_run::DataRows;
using program_run::MainWindow;

// Plays whole runs through the program's own windows and compares what the notices told with what
// happened. A test starts the notices with a hook script and a mail server of its own, queues the
// operator's steps in the script and lets RunWithOperator() play them. The hook appends its
// arguments to a file, the server keeps the mails, and both are read after StopNotices() has given
// outstanding notices time to finish. The first two tests save a program for channel 1; the link
// test runs the one that the demo profile brings.
HWND StartButton() { return GetDlgItem(MainWindow(), RowControlId(1, kStartButtonColumn)); }

// Taking the array by reference lets sizeof see its full size, so a longer text is cut and still
// ends in a zero.
void CopyText(char (&target)[kStepTextCapacity + 1], const char* text) {
  std::snprintf(target, sizeof target, "%s", text);
}

// Channel 1 charges at 500 mA for a minute, rests for one, three cycles.
void SaveCountedProgram() {
  ChannelProgram program{};
  program.sampleRate = 10;
  // Steps count from 1, so index 3 below is the "step 3" of the expected notice. Index 0 stays
  // zeroed.
  program.steps[1].kind = StepKind::Charge;
  CopyText(program.steps[1].currentText, "500");
  CopyText(program.steps[1].timeText, "60");
  program.steps[2].kind = StepKind::Idle;
  CopyText(program.steps[2].timeText, "60");
  program.steps[3].kind = StepKind::Cycle;
  CopyText(program.steps[3].cycleCountText, "3");
  ASSERT_TRUE(SaveProgramSetup("Demo", 1, std::span(&program, 1)));
}

// Channel 1 charges at 500 mA for three hours, guarded by a safety limit the
// cell reaches well before.
void SaveGuardedProgram() {
  ChannelProgram program{};
  program.sampleRate = 60;
  program.steps[1].kind = StepKind::Charge;
  CopyText(program.steps[1].currentText, "500");
  CopyText(program.steps[1].timeText, "3h");
  // The limit comes back in the halt's reason, "above the safety limit 3800 mV", so the two have
  // to change together.
  CopyText(program.safety.uUpText, "3800");
  ASSERT_TRUE(SaveProgramSetup("Demo", 1, std::span(&program, 1)));
}

class NoticeRunTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    AttachStationSimulator(1);
    ASSERT_TRUE(SeedDemoProfile(folder.c_str()));
    // The blank, the double quotes and the apostrophe in the name show that a path reaches the
    // hook and the mail unchanged by any shell quoting.
    dataFile = folder + "/cell \"03\" it's.tlv";
    record = folder + "/hook-calls";
    SetEventLogPath((folder + "/telvorant.log").c_str());
  }
  void TearDown() override {
    // Notices stop first, while the log and the folder they use are still in place. The timings
    // are then put back because the link test shortens them.
    StopNotices(5s);
    SetNoticeTimings(DefaultNoticeTimings());
    SetEventLogPath(nullptr);
    ProgramRunTest::TearDown();
  }

  NotifyConfig Config(const smtp_test::Server& server) {
    NotifyConfig config;
    // Each argument is written with a zero byte after it and each call ends in a line break, so
    // blanks and quotes inside an argument cannot blur where it ends. The script puts the path of
    // the record in single quotes, so that path must not contain one.
    config.hook = {true, hooks.Script("hook", "printf '%s\\0' \"$@\" >> '" + record +
                                                  "'\nprintf '\\n' >> '" + record + "'\n"),
                   kAllNoticeEvents};
    // The hook takes every event but the mail only ended and halted, so a lost link and its return
    // reach the hook alone.
    config.mail = {true,  server.Url(), "station-3@lab.example", {"cells@lab.example"},
                   "station-3", "lab-pass", EventBit(NoticeEvent::kEnded) |
                                                EventBit(NoticeEvent::kHalted)};
    return config;
  }

  void OpenDemoAndStartChannel1() {
    script.Then([] {
      const HWND list = ProfileList();
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(ChooseItem(GetDlgItem(list, kListBoxId), 0));
      ASSERT_TRUE(ClickDialogItem(list, kListStartButtonId));
    });
    script.Then([this] {
      ASSERT_NE(MainWindow(), nullptr);
      // The answer has to be laid ready before the click that brings up the dialog; closing the
      // window below follows the same order.
      AnswerNextSaveDialog(dataFile.c_str());
      ASSERT_TRUE(ClickControl(StartButton()));
    });
    script.Then([] { ASSERT_TRUE(program_run::AnswerCellWindow(1, VK_ESCAPE)); });
  }
  void CloseWithYes() {
    script.Then([] {
      AnswerNextMessageBox(IDYES);
      ASSERT_TRUE(CloseWithCloseBox(MainWindow()));
    });
  }
  std::string Log() const { return notify_test::TestFolder::Read(folder + "/telvorant.log"); }

  notify_test::TestFolder hooks{"notice-run-hooks"};
  std::string dataFile;
  std::string record;
};

TEST_F(NoticeRunTest, ARunThatEndsOnItsCountSendsItsMailAndCallsTheHook) {
  SaveCountedProgram();
  smtp_test::Server server(smtp_test::Behaviour::kAccept);
  ASSERT_TRUE(StartNotices(Config(server)));
  OpenDemoAndStartChannel1();
  // The Start button becomes usable again when the run is over, and only then is the window
  // closed.
  script.WaitUntil([] { return ControlEnabled(StartButton()); }, 1000);
  CloseWithYes();

  EXPECT_EQ(RunWithOperator(), 1);
  StopNotices(10s);

  const std::string text = "profile \"Demo\", channel1, data file " + dataFile +
                           ": run ended after its 3 cycles (step 3)";
  EXPECT_EQ(RecordedCalls(record), (Calls{{"ended", "1", text}}));
  ASSERT_TRUE(server.WaitForMessages(1));
  const smtp_test::Message mail = server.Messages().front();
  EXPECT_EQ(mail.recipients, (std::vector<std::string>{"cells@lab.example"}));
  // The same text is both the subject and the body; the empty line in the next check is what
  // divides the headers from the body.
  EXPECT_NE(mail.data.find("\r\nSubject: Telvorant: " + text + "\r\n"), std::string::npos)
      << mail.data;
  EXPECT_NE(mail.data.find("\r\n\r\n" + text + "\r\n"), std::string::npos);
  EXPECT_NE(Log().find("mail: ended notice of channel1 delivered"), std::string::npos);
  // The mail account's password must not reach the log.
  EXPECT_EQ(Log().find("lab-pass"), std::string::npos);
}

TEST_F(NoticeRunTest, ASafetyHaltIsToldWithItsReason) {
  SaveGuardedProgram();
  smtp_test::Server server(smtp_test::Behaviour::kAccept);
  ASSERT_TRUE(StartNotices(Config(server)));
  OpenDemoAndStartChannel1();
  script.WaitUntil([] { return ControlEnabled(StartButton()); }, 1000);
  CloseWithYes();

  EXPECT_EQ(RunWithOperator(), 1);
  StopNotices(10s);

  const Calls calls = RecordedCalls(record);
  // The hook is asked for every event, so a single call also shows that a halted run is not told
  // as ended as well.
  ASSERT_EQ(calls.size(), 1u) << Log();
  EXPECT_EQ(calls[0][0], "halted");
  EXPECT_EQ(calls[0][1], "1");
  const std::string& text = calls[0][2];
  // The voltage at the halt depends on the run, so the text is compared up to "Uw" and from " mV"
  // on.
  EXPECT_TRUE(text.starts_with("profile \"Demo\", channel1, data file " + dataFile +
                               ": halted, Uw "))
      << text;
  EXPECT_TRUE(text.ends_with(" mV above the safety limit 3800 mV")) << text;
  ASSERT_TRUE(server.WaitForMessages(1));
  EXPECT_NE(server.Messages().front().data.find("\r\nSubject: Telvorant: " + text + "\r\n"),
            std::string::npos);
}

TEST_F(NoticeRunTest, ALinkLostForAMinuteTellsOfTheHaltAndOfTheLinkBack) {
  NoticeTimings timings = DefaultNoticeTimings();
  // Short waits let the halt's mail run through its retries and be given up within the test,
  // although the server never answers.
  timings.retryAfter[0] = 50ms;
  timings.retryAfter[1] = 100ms;
  timings.retryAfter[2] = 150ms;
  timings.mail = {5s, 300ms};
  SetNoticeTimings(timings);
  smtp_test::Server silent(smtp_test::Behaviour::kSilent);
  ASSERT_TRUE(StartNotices(Config(silent)));
  OpenDemoAndStartChannel1();
  // Script steps fill both of these by reference, so they have to live until RunWithOperator()
  // returns.
  int rowsAtReplug = 0;
  DWORD lostAt = 0;
  script.WaitUntil([this] { return DataRows(dataFile) >= 2; }, 1000);
  // Out for less than the minute: nothing is told.
  script.Then([] { SimUnplug(); });
  script.WaitUntil([] { return !LinkUp; }, 1000);
  script.Then([] { SimReplug(); });
  script.WaitUntil([] { return LinkUp; }, 1000);
  script.Then([] { SimUnplug(); });
  script.WaitUntil([] { return !LinkUp; }, 1000);
  script.Then([&] { lostAt = GetTickCount(); });
  // Waits five seconds beyond the grace time. The difference of unsigned tick counts stays right
  // even if the counter wraps round in between.
  script.WaitUntil([&] { return GetTickCount() - lostAt > kNoticeGraceMilliseconds + 5000; },
                   1000);
  script.Then([&] {
    SimReplug();
    rowsAtReplug = DataRows(dataFile);
  });
  // Asks for at least three new rows, 13 if there were 10 at the replug, so the run is known to be
  // recording again before the window closes.
  script.WaitUntil([&] { return LinkUp && DataRows(dataFile) > rowsAtReplug + 2; }, 1000);
  CloseWithYes();

  EXPECT_EQ(RunWithOperator(), 1);
  StopNotices(10s);

  const Calls calls = RecordedCalls(record);
  // Just three calls: the first, short outage adds none. Link notices concern the card and carry
  // channel 0, while the halt between them carries channel 1.
  ASSERT_EQ(calls.size(), 3u) << Log();
  EXPECT_EQ(calls[0][0], "link-lost");
  EXPECT_EQ(calls[0][1], "0");
  EXPECT_TRUE(calls[0][2].starts_with("profile \"Demo\": the card's link on COM1 lost since "))
      << calls[0][2];
  EXPECT_TRUE(calls[0][2].ends_with("; channels running: channel1 (" + dataFile + ")"))
      << calls[0][2];
  EXPECT_EQ(calls[1][0], "halted");
  EXPECT_EQ(calls[1][1], "1");
  EXPECT_TRUE(calls[1][2].starts_with("profile \"Demo\", channel1, data file " + dataFile +
                                      ": halted, the card's link on COM1 lost while it ran since "))
      << calls[1][2];
  EXPECT_EQ(calls[2][0], "link-back");
  EXPECT_NE(calls[2][2].find("the card's link on COM1 back after "), std::string::npos)
      << calls[2][2];
  // The mail of the halt went nowhere, said so once, and was given up.
  const std::string log = Log();
  EXPECT_NE(log.find("mail: halted notice of channel1 not delivered: "), std::string::npos);
  EXPECT_NE(log.find("mail: halted notice of channel1 dropped"), std::string::npos) << log;
}

}  // namespace
