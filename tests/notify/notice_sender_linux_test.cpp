// The senders as the program uses them: notices merged by kind and channel,
// each way taking only its events, failed deliveries logged once, retried and
// dropped, and the program's end sending what was never tried.
#include <gtest/gtest.h>

#include <thread>

#include "notify/notices.h"
#include "tests/notify/notify_test_files.h"
#include "tests/notify/smtp_test_server.h"

namespace {

using namespace std::chrono_literals;
using notify_test::RecordedCalls;
using notify_test::TestFolder;
using Calls = std::vector<std::vector<std::string>>;

// True once `done` holds, looking every 10 ms for 30 s at most.
template <typename Done>
bool Eventually(Done done) {
  for (int look = 0; look < 3000; ++look) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One more look after the last sleep, so that a condition met during those 10 ms still counts.
  return done();
}

// Short enough for a notice to pass through all its retries within a test: the three delays add up
// to 300 ms. A test that needs another delay changes a copy and sets it before StartNotices.
NoticeTimings ShortTimings() {
  NoticeTimings timings = DefaultNoticeTimings();
  timings.mergeWindow = 300ms;
  timings.retryAfter[0] = 50ms;
  timings.retryAfter[1] = 100ms;
  timings.retryAfter[2] = 150ms;
  timings.mail = {5s, 300ms};
  return timings;
}

// Timings and senders belong to the process, not to the fixture, so each test has to leave them as
// it found them.
class NoticeSenderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNoticeTimings(ShortTimings()); }
  // Runs after a failed ASSERT too, so no sender outlives its test. The senders stop before the
  // timings change and before `folder`, where the hook records its calls, is destroyed. Most tests
  // have already stopped them, so a second StopNotices must do no harm.
  void TearDown() override {
    StopNotices(5s);
    SetNoticeTimings(DefaultNoticeTimings());
  }

  // Desktop and mail stay unconfigured, so the recorded calls show everything that was delivered
  // unless a test adds a way.
  NotifyConfig HookConfig(NoticeEventSet events) {
    NotifyConfig config;
    config.hook = {true, notify_test::RecordingHook(folder, record), events};
    return config;
  }
  Calls HookCalls() { return RecordedCalls(record); }

  TestFolder folder{"notify-sender"};
  // Initialized from `folder`, so it must stay declared after it.
  std::string record = folder.File("calls");
};

TEST_F(NoticeSenderTest, NoticesOfAKindAndChannelWithinTheWindowGoOutAsOne) {
  ASSERT_TRUE(StartNotices(HookConfig(kAllNoticeEvents)));
  RaiseNotice(NoticeEvent::kEnded, 1, "first");
  // With "first" delivered before "second" is raised, the count in the merged notice does not
  // depend on timing.
  ASSERT_TRUE(Eventually([&] { return HookCalls().size() == 1; }));
  RaiseNotice(NoticeEvent::kEnded, 1, "second");
  RaiseNotice(NoticeEvent::kEnded, 2, "other channel");
  RaiseNotice(NoticeEvent::kHalted, 1, "other kind");
  RaiseNotice(NoticeEvent::kEnded, 1, "third\nline");
  // The four are "first", the other channel, the other kind, and the merged notice that stands for
  // "second" and "third".
  ASSERT_TRUE(Eventually([&] { return HookCalls().size() == 4; }));
  // Raised within the window of the merged one: held, and sent at the end.
  RaiseNotice(NoticeEvent::kEnded, 1, "fourth");
  StopNotices(5s);

  // Another channel or kind is not held back by the open window, so both come before the merged
  // notice. That one carries the latest text, its line break turned into a space, and counts 2, as
  // "first" had already gone out.
  EXPECT_EQ(HookCalls(), (Calls{
                             {"ended", "1", "first"},
                             {"ended", "2", "other channel"},
                             {"halted", "1", "other kind"},
                             {"ended", "1", "third line (2 such notices within a minute)"},
                             {"ended", "1", "fourth"},
                         }));
}

TEST_F(NoticeSenderTest, AWayTakesOnlyItsEventsAndNoWayStartsNothing) {
  EXPECT_FALSE(StartNotices(NotifyConfig{}));
  EXPECT_FALSE(NoticesStarted());
  // A halt is chosen because the hook started next takes halts: had this notice been kept, it
  // would appear in the calls compared at the end.
  RaiseNotice(NoticeEvent::kHalted, 1, "dropped: nothing started");

  ASSERT_TRUE(StartNotices(HookConfig(EventBit(NoticeEvent::kHalted))));
  EXPECT_TRUE(NoticesStarted());
  RaiseNotice(NoticeEvent::kEnded, 1, "not for the hook");
  RaiseNotice(NoticeEvent::kHalted, 4, "for the hook");
  // Stopping sends what was not tried yet, so the calls can be read right afterwards without
  // polling.
  StopNotices(5s);
  EXPECT_FALSE(NoticesStarted());
  EXPECT_EQ(HookCalls(), (Calls{{"halted", "4", "for the hook"}}));
}

TEST_F(NoticeSenderTest, AFailedMailIsLoggedOnceRetriedThreeTimesThenDropped) {
  struct Case {
    smtp_test::Behaviour behaviour;
    const char* reason;
  };
  for (const Case c : {Case{smtp_test::Behaviour::kRefuseLogin, "Login denied"},
                       Case{smtp_test::Behaviour::kSilent, "timed out"}}) {
    SCOPED_TRACE(c.reason);
    // A folder for each case keeps the first case's "dropped" line from satisfying the second
    // case's wait.
    TestFolder logFolder("notify-retry");
    smtp_test::Server server(c.behaviour);
    NotifyConfig config;
    config.mail = {true, server.Url(), "s@lab.example", {"o@lab.example"}, "s", "pw-42",
                   kAllNoticeEvents};
    ASSERT_TRUE(StartNotices(config));
    RaiseNotice(NoticeEvent::kHalted, 2, "halted");
    // Stopping earlier would drop the notice while it waits for a retry, which is logged in other
    // words, as the next test shows.
    ASSERT_TRUE(Eventually([&] { return !logFolder.LogLines("dropped").empty(); }));
    StopNotices(5s);

    // One first attempt and three retries, each on a connection of its own.
    EXPECT_EQ(server.Connections(), 4);
    const auto failed = logFolder.LogLines("mail: halted notice of channel2 not delivered: ");
    // A single line for four failed attempts: the failures of the retries add none of their own.
    // Fatal because failed[0] is read next.
    ASSERT_EQ(failed.size(), 1u) << logFolder.Log();
    EXPECT_NE(failed[0].find(c.reason), std::string::npos) << failed[0];
    EXPECT_NE(failed[0].find("; 3 retries follow"), std::string::npos) << failed[0];
    EXPECT_EQ(logFolder.LogLines("mail: halted notice of channel2 dropped after 3 retries: ").size(),
              1u);
    EXPECT_EQ(logFolder.Log().find("pw-42"), std::string::npos);
  }
}

TEST_F(NoticeSenderTest, TheProgramsEndDropsWhatWaitsForARetry) {
  NoticeTimings timings = ShortTimings();
  // Far longer than the test, so the retry cannot come due before the senders are stopped.
  timings.retryAfter[0] = 10min;
  SetNoticeTimings(timings);
  smtp_test::Server server(smtp_test::Behaviour::kRefuseLogin);
  NotifyConfig config = HookConfig(kAllNoticeEvents);
  config.mail = {true, server.Url(), "s@lab.example", {"o@lab.example"}, "s", "pw",
                 kAllNoticeEvents};
  ASSERT_TRUE(StartNotices(config));
  RaiseNotice(NoticeEvent::kSignalExit, 0, "ending");
  // The mail must have failed once before the stop, since a notice never tried would be sent at
  // the end instead of dropped.
  ASSERT_TRUE(Eventually([&] { return !folder.LogLines("not delivered").empty(); }));
  StopNotices(5s);
  // Channel 0 is left out of the log line, where other notices say "of channel2", but the hook
  // still receives "0".
  EXPECT_EQ(folder.LogLines("mail: signal-exit notice dropped at the program's end").size(), 1u);
  EXPECT_EQ(folder.LogLines("hook: signal-exit notice delivered").size(), 1u);
  EXPECT_EQ(HookCalls(), (Calls{{"signal-exit", "0", "ending"}}));
}

}  // namespace
