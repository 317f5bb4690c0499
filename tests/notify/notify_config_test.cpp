// notify.conf as a lab writes it: the example read whole and every kind of
// mistake named with its file and line.
#include <gtest/gtest.h>

#include "notify/notify_config.h"
#include "tests/notify/notify_conf_example.h"

namespace {

using notify_test::kExample;

NoticeEventSet Events(std::initializer_list<NoticeEvent> events) {
  NoticeEventSet set = 0;
  for (const NoticeEvent event : events) set |= EventBit(event);
  return set;
}

TEST(NotifyConfigTest, TheExampleIsReadWhole) {
  const NotifyConfigReading reading = ParseNotifyConfig(kExample, "notify.conf");
  ASSERT_EQ(reading.status, NotifyConfigStatus::kRead) << reading.problem;
  const NotifyConfig& config = reading.config;
  EXPECT_TRUE(config.desktop.configured);
  EXPECT_EQ(config.desktop.events,
            Events({NoticeEvent::kHalted, NoticeEvent::kLinkLost, NoticeEvent::kEnded}));
  EXPECT_EQ(config.hook.command, "/home/lab/bin/on-telvorant-event");
  EXPECT_EQ(config.hook.events, kAllNoticeEvents);
  EXPECT_EQ(config.mail.url, "smtps://mail.lab.example:465");
  EXPECT_EQ(config.mail.from, "station-3@lab.example");
  EXPECT_EQ(config.mail.to, (std::vector<std::string>{"cells@lab.example", "oncall@lab.example"}));
  EXPECT_EQ(config.mail.user, "station-3");
  // Everything after the first "=" but the blanks around it.
  EXPECT_EQ(config.mail.password, "p#ss word=1");
  EXPECT_EQ(config.mail.events, Events({NoticeEvent::kEnded, NoticeEvent::kHalted,
                                        NoticeEvent::kLinkLost, NoticeEvent::kNotWritten}));
}

TEST(NotifyConfigTest, EveryEventNameIsKnownAndAnEmptyFileSetsNoWay) {
  const NotifyConfigReading reading = ParseNotifyConfig(
      "# all of them\n[desktop]\nevents = ended,halted,link-lost,link-back,not-written,"
      "written-again,resume-waiting,signal-exit,test\n",
      "n");
  ASSERT_EQ(reading.status, NotifyConfigStatus::kRead) << reading.problem;
  EXPECT_EQ(reading.config.desktop.events, kAllNoticeEvents);

  const NotifyConfigReading empty = ParseNotifyConfig("\n# nothing yet\n", "n");
  EXPECT_EQ(empty.status, NotifyConfigStatus::kRead);
  EXPECT_FALSE(AnyWayConfigured(empty.config));
}

TEST(NotifyConfigTest, MistakesAreNamedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"events = all\n", "f:1: a key before any section"},
      {"[pager]\n", "f:1: unknown section [pager]: the sections are [desktop], [hook] and [mail]"},
      {"[desktop\n", "f:1: a section line ends with ]"},
      {"[desktop]\nevents = all\n[desktop]\n", "f:3: section [desktop] given twice"},
      {"[desktop]\nevents = ended, finished\n", "f:2: unknown event \"finished\""},
      {"[desktop]\nevents = ended,,halted\n", "f:2: an empty event name"},
      {"[desktop]\nevents = all\nevents = ended\n", "f:3: key \"events\" given twice"},
      {"[desktop]\ncolour = red\n", "f:2: unknown key \"colour\" in [desktop]"},
      {"[desktop]\nevents\n", "f:2: expected key = value"},
      {"[desktop]\nevents =\n", "f:2: key \"events\" has no value"},
      {"[desktop]\n", "f: [desktop] needs events"},
      {"[hook]\ncommand = on-event\n", "f:2: command must be an absolute path"},
      {"[hook]\nevents = all\n", "f: [hook] needs command"},
      {"[mail]\nurl = http://mail.example\n", "f:2: url must begin with smtp:// or smtps://"},
      {"[mail]\nurl = smtp://me:secret@mail.example\n",
       "f:2: url must not hold a user or password: give them as user and password"},
      {"[mail]\nurl = smtp://:25\n", "f:2: url names no server"},
      {"[mail]\nto = a@b.example, someone\n", "f:2: \"someone\" is not a mail address"},
      {"[mail]\nfrom = <a@b.example>\n", "f:2: \"<a@b.example>\" is not a mail address"},
      {"[mail]\nurl = smtp://m.example\nfrom = a@b.example\nevents = all\n", "f: [mail] needs to"},
      {"[mail]\nurl = smtp://m.example\nfrom = a@b.example\nto = c@d.example\nevents = all\n"
       "password = x\n",
       "f: [mail] needs user beside its password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NotifyConfigReading reading = ParseNotifyConfig(c.text, "f");
    EXPECT_EQ(reading.status, NotifyConfigStatus::kRefused);
    EXPECT_EQ(reading.problem, c.problem);
    EXPECT_FALSE(AnyWayConfigured(reading.config));
  }
}

}  // namespace
