// The event log: one dated line per event, in the default place or the one
// chosen, rotated by size.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/platform/event_log_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(EventLogTest, EachEventIsOneDatedLineInTheStateFolder) {
  SetEnvironment(kStateHomeVariable, folder_.string().c_str());
  SetEventLogPath(nullptr);
  const fs::path expected = fs::path(StateFolderBelow(folder_.string())) / "telvorant.log";
  EXPECT_EQ(EventLogPath(), expected.string());

  LogEvent(LogLevel::kInfo, "port", "COM%d (%s) opened", 1, "/dev/ttyS0");
  LogEvent(LogLevel::kError, "data", "two\nlines\r\nbecome one");

  const std::regex lines(
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d info port: COM1 \\(/dev/ttyS0\\) opened\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d error data: two lines  become one\n");
  EXPECT_TRUE(std::regex_match(FileText(expected), lines)) << FileText(expected);
}

TEST_F(EventLogTest, RotatesAtOneMebibyteKeepingThreeOldFiles) {
  const fs::path log = folder_ / "station.log";
  SetEventLogPath(log.string().c_str());
  const std::string filler(900, 'x');
  for (int line = 0; line < 5 * 1200; ++line) {
    LogEvent(LogLevel::kInfo, "test", "%d %s", line, filler.c_str());
  }
  for (const char* name : {"station.log", "station.log.1", "station.log.2", "station.log.3"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(folder_ / name));
    EXPECT_LE(fs::file_size(folder_ / name), (1u << 20) + 1024);
  }
  EXPECT_FALSE(fs::exists(folder_ / "station.log.4"));
  EXPECT_NE(FileText(log).find("5999 x"), std::string::npos);
}

// A rename that fails part way (here folders in the way of .2 and .3) must not
// let the next rename overwrite the older file: the log then grows in its
// file and says so once.
TEST_F(EventLogTest, RotationThatCannotRenameKeepsTheOldFilesAndSaysWhyOnce) {
  const fs::path log = FullLogBesideAnOlderOne();
  fs::create_directories(folder_ / "station.log.2" / "in the way");
  fs::create_directories(folder_ / "station.log.3" / "in the way");
  ExpectRotationGivenUp(log);
  EXPECT_EQ(FileText(folder_ / "station.log.1"), "older\n");
}

TEST_F(EventLogTest, ALongMessageIsCutToOneLine) {
  const fs::path log = folder_ / "long.log";
  SetEventLogPath(log.string().c_str());
  const std::string longText(5000, 'y');
  LogEvent(LogLevel::kInfo, "test", "%s", longText.c_str());
  const std::string text = FileText(log);
  EXPECT_LT(text.size(), 1025u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
