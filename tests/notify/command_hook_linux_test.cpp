// The command hook as a lab's script sees it: three arguments exactly as
// raised, never a shell between, its output in the event log, its failures
// and a hook that never ends told apart.
#include "notify/command_hook.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "tests/notify/notify_test_files.h"

namespace {

using namespace std::chrono_literals;
using notify_test::RecordedCalls;
using notify_test::TestFolder;

TEST(CommandHookTest, ArgumentsArriveExactlyAndNothingInThemRuns) {
  TestFolder folder("notify-hook");
  const std::string record = folder.File("calls");
  const std::string hook = notify_test::RecordingHook(folder, record);
  const std::string marker = folder.File("ran");
  const std::string text = "profile \"Lab 'A'\", channel3, data file " + folder.Path() +
                           "/cell \"03\" it's.tlv: run ended $(touch " + marker + ") `touch " +
                           marker + "`; touch " + marker;

  const DeliveryResult result = RunCommandHook(hook, {NoticeEvent::kEnded, 3, text, 1}, 10s);

  EXPECT_TRUE(result.delivered) << result.reason;
  const auto calls = RecordedCalls(record);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"ended", "3", text}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(CommandHookTest, OutputGoesToTheLogAndFailuresSayWhy) {
  TestFolder folder("notify-hook");
  struct Case {
    const char* body;
    const char* reason;  // empty: delivered
  };
  const Case cases[] = {
      {"echo first line\necho 'to standard error' >&2\nprintf 'no line end'\n", ""},
      {"echo refused\nexit 3\n", ": exited with status 3"},
      {"kill -TERM $$\n", ": ended by signal Terminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string hook = folder.Script("hook", c.body);
    const DeliveryResult result = RunCommandHook(hook, {NoticeEvent::kTest, 0, "t", 1}, 10s);
    EXPECT_EQ(result.delivered, c.reason[0] == '\0');
    EXPECT_EQ(result.reason, c.reason[0] == '\0' ? "" : hook + c.reason);
  }
  EXPECT_EQ(folder.LogLines("notify: hook: first line").size(), 1u);
  EXPECT_EQ(folder.LogLines("notify: hook: to standard error").size(), 1u);
  EXPECT_EQ(folder.LogLines("notify: hook: no line end").size(), 1u);
  EXPECT_EQ(folder.LogLines("notify: hook: refused").size(), 1u);

  const DeliveryResult missing =
      RunCommandHook(folder.File("no-such-hook"), {NoticeEvent::kTest, 0, "t", 1}, 10s);
  EXPECT_FALSE(missing.delivered);
  EXPECT_EQ(missing.reason, folder.File("no-such-hook") + ": cannot be run: No such file or directory");
}

// Whether process `pid` is gone (or a zombie) within `looks` looks 10 ms
// apart.
bool Ends(pid_t pid, int looks = 500) {
  for (int look = 0; look < looks; ++look) {
    const std::string state = TestFolder::Read("/proc/" + std::to_string(pid) + "/stat");
    if (state.empty() || state.find(") Z") != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A hook that hangs is killed with what it started; one that leaves a child
// holding its output open still counts as ended when it exits.
TEST(CommandHookTest, AHookPastItsLimitIsKilledWithWhatItStarted) {
  TestFolder folder("notify-hook");
  const std::string pidFile = folder.File("child");
  const std::string hanging =
      folder.Script("hang", "sleep 1000 &\necho $! > '" + pidFile + "'\nwait\n");
  const DeliveryResult killed = RunCommandHook(hanging, {NoticeEvent::kTest, 0, "t", 1}, 300ms);
  EXPECT_FALSE(killed.delivered);
  EXPECT_EQ(killed.reason, hanging + ": still running after 300 ms: killed");
  EXPECT_TRUE(Ends(std::stoi(TestFolder::Read(pidFile))));

  const std::string leaving =
      folder.Script("leave", "sleep 1000 &\necho $! > '" + pidFile + "'\necho left\n");
  const DeliveryResult left = RunCommandHook(leaving, {NoticeEvent::kTest, 0, "t", 1}, 20s);
  EXPECT_TRUE(left.delivered) << left.reason;
  EXPECT_EQ(folder.LogLines("notify: hook: left").size(), 1u);
  const pid_t stillRunning = std::stoi(TestFolder::Read(pidFile));
  EXPECT_FALSE(Ends(stillRunning, 1));
  kill(stillRunning, SIGKILL);
}

}  // namespace
