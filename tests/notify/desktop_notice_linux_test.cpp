// Desktop notices on a session bus of the test's own: halts and lost links
// critical and kept until dismissed, the others normal; through the senders,
// repeated notices merged.
#include "notify/desktop_notice.h"

#include <gtest/gtest.h>

#include <thread>

#include "notify/notices.h"
#include "tests/notify/notification_test_server.h"

// GLib, GIO and libnotify are not built for ThreadSanitizer: the locks and
// atomics by which their threads hand data over are invisible to it, so that
// data looks raced. Read by the sanitizer only.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\nrace:libgio-2.0.so\nrace:libgobject-2.0.so\n"
         "race:libnotify.so\n";
}

namespace {

using namespace std::chrono_literals;
using desktop_test::NotificationServer;

constexpr int kCritical = 2;
constexpr int kNormal = 1;
constexpr int kNeverExpires = 0;
constexpr int kDesktopDefault = -1;

// One bus for the whole executable: the notification library keeps its
// connection for the process.
NotificationServer& Server() {
  static NotificationServer server;
  return server;
}

TEST(DesktopNoticeTest, HaltsAndLostLinksAreCriticalAndStay) {
  if (!Server().Ready()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
  struct Case {
    NoticeEvent event;
    const char* summary;
    int urgency;
    int expires;
  };
  const Case cases[] = {
      {NoticeEvent::kHalted, "Channel halted", kCritical, kNeverExpires},
      {NoticeEvent::kLinkLost, "Card link lost", kCritical, kNeverExpires},
      {NoticeEvent::kEnded, "Run ended", kNormal, kDesktopDefault},
      {NoticeEvent::kLinkBack, "Card link back", kNormal, kDesktopDefault},
  };
  const size_t before = Server().Shown().size();
  for (const Case& c : cases) {
    const DeliveryResult result = ShowDesktopNotice({c.event, 3, "profile \"Lab A\", channel3", 1});
    EXPECT_TRUE(result.delivered) << result.reason;
  }
  const std::vector<desktop_test::ShownNotice> shown = Server().Shown();
  ASSERT_EQ(shown.size(), before + std::size(cases));
  for (size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    const desktop_test::ShownNotice& notice = shown[before + index];
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(notice.appName, "Telvorant");
    EXPECT_EQ(notice.summary, c.summary);
    EXPECT_EQ(notice.body, "profile \"Lab A\", channel3");
    EXPECT_EQ(notice.urgency, c.urgency);
    EXPECT_EQ(notice.expireTimeout, c.expires);
  }
}

TEST(DesktopNoticeTest, RepeatedNoticesThroughTheSenderShowOnceAndThenMerged) {
  if (!Server().Ready()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
  NoticeTimings timings = DefaultNoticeTimings();
  timings.mergeWindow = 200ms;
  SetNoticeTimings(timings);
  NotifyConfig config;
  config.desktop = {true, kAllNoticeEvents};
  const size_t before = Server().Shown().size();
  ASSERT_TRUE(StartNotices(config));
  RaiseNotice(NoticeEvent::kNotWritten, 2, "not written");
  for (int look = 0; look < 3000 && Server().Shown().size() == before; ++look) {
    std::this_thread::sleep_for(10ms);
  }
  RaiseNotice(NoticeEvent::kNotWritten, 2, "not written again");
  RaiseNotice(NoticeEvent::kNotWritten, 2, "and again");
  for (int look = 0; look < 3000 && Server().Shown().size() < before + 2; ++look) {
    std::this_thread::sleep_for(10ms);
  }
  StopNotices(5s);
  SetNoticeTimings(DefaultNoticeTimings());
  const std::vector<desktop_test::ShownNotice> shown = Server().Shown();
  ASSERT_EQ(shown.size(), before + 2);
  EXPECT_EQ(shown[before].body, "not written");
  EXPECT_EQ(shown[before + 1].body, "and again (2 such notices within a minute)");
}

}  // namespace
