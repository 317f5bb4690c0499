// notify.conf as a lab writes it: the issue's own example read whole, every
// kind of mistake named with its file and line, and a password kept only in
// a file no one else can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "notify/notify_config.h"

namespace {

constexpr char kExample[] = R"([desktop]
events = halted, link-lost, ended

[hook]
command = /home/lab/bin/on-telvorant-event
events = all

[mail]
url = smtps://mail.lab.example:465
from = station-3@lab.example
to = cells@lab.example, oncall@lab.example
user = station-3
password = p#ss word=1
events = ended, halted, link-lost, not-written
)";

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

TEST(NotifyConfigTest, APasswordOthersCanReadRefusesTheFile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("notify-conf-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "telvorant");
  const std::string path = (folder / "telvorant" / "notify.conf").string();
  std::ofstream(path) << kExample;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(NotifyConfigPath(), path);

  struct Case {
    mode_t mode;
    bool refused;
  };
  for (const Case c : {Case{0644, true}, Case{0640, true}, Case{0604, true}, Case{0600, false},
                       Case{0400, false}}) {
    SCOPED_TRACE(c.mode);
    chmod(path.c_str(), c.mode);
    const NotifyConfigReading reading = ReadNotifyConfig(path);
    if (c.refused) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
      EXPECT_EQ(reading.status, NotifyConfigStatus::kRefused);
      EXPECT_EQ(reading.problem, path + ": holds a password but others may read it (mode " + mode +
                                     "): refused; chmod 600 it");
      EXPECT_EQ(reading.problem.find("p#ss"), std::string::npos);
      EXPECT_FALSE(AnyWayConfigured(reading.config));
    } else {
      EXPECT_EQ(reading.status, NotifyConfigStatus::kRead) << reading.problem;
    }
  }
  // Without a password the file may be read by anyone.
  std::ofstream(path) << "[desktop]\nevents = all\n";
  chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadNotifyConfig(path).status, NotifyConfigStatus::kRead);

  std::filesystem::remove(path);
  EXPECT_EQ(ReadNotifyConfig(path).status, NotifyConfigStatus::kAbsent);
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(folder);
}

}  // namespace
