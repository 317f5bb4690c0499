// The event log: one dated line per event, in the default place or the one
// chosen, rotated by size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/log/event_log.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps any CR visible to the tests. A file that cannot be opened gives an empty text.
std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("event-log-" + std::to_string(getpid()));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The log leaves the folder before the folder is deleted.
    SetEventLogPath("-");
    unsetenv("XDG_STATE_HOME");
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(EventLogTest, EachEventIsOneDatedLineInTheStateFolder) {
  // Set before the null path asks for the default place, which is worked out from this variable.
  setenv("XDG_STATE_HOME", folder_.c_str(), 1);
  SetEventLogPath(nullptr);
  const fs::path expected = folder_ / "telvorant" / "telvorant.log";
  EXPECT_EQ(EventLogPath(), expected.string());

  LogEvent(LogLevel::kInfo, "port", "COM%d (%s) opened", 1, "/dev/ttyS0");
  // CR and LF each become one space, so "\r\n" leaves the two spaces the pattern expects.
  LogEvent(LogLevel::kError, "data", "two\nlines\r\nbecome one");

  const std::regex lines(
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d info port: COM1 \\(/dev/ttyS0\\) opened\n"
      "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d error data: two lines  become one\n");
  EXPECT_TRUE(std::regex_match(FileText(expected), lines)) << FileText(expected);
  EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EventLogTest, RotatesAtOneMebibyteKeepingThreeOldFiles) {
  const fs::path log = folder_ / "station.log";
  SetEventLogPath(log.c_str());
  const std::string filler(900, 'x');
  // 6000 lines of over 900 characters make more than 5.4 million bytes. Four files of 1,048,576
  // hold about 4.2 million, so the oldest lines must be dropped.
  for (int line = 0; line < 5 * 1200; ++line) {
    LogEvent(LogLevel::kInfo, "test", "%d %s", line, filler.c_str());
  }
  for (const char* name : {"station.log", "station.log.1", "station.log.2", "station.log.3"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(folder_ / name));
    // The allowance is for a line that carries a file past the limit.
    EXPECT_LE(fs::file_size(folder_ / name), (1u << 20) + 1024);
  }
  EXPECT_FALSE(fs::exists(folder_ / "station.log.4"));
  // The newest line is in the file without a number.
  EXPECT_NE(FileText(log).find("5999 x"), std::string::npos);
}

TEST_F(EventLogTest, ALongMessageIsCutToOneLine) {
  const fs::path log = folder_ / "long.log";
  SetEventLogPath(log.c_str());
  const std::string longText(5000, 'y');
  LogEvent(LogLevel::kInfo, "test", "%s", longText.c_str());
  const std::string text = FileText(log);
  // At most 1024 characters, with the newline kept although the text before it is cut.
  EXPECT_LT(text.size(), 1025u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
