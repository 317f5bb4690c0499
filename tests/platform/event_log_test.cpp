// The event log: one dated line per event, in the default place or the one
// chosen, rotated by size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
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
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    SetEventLogPath("-");
    unsetenv("XDG_STATE_HOME");
    RestoreEnvironment("HOME", home_);
    RestoreEnvironment("TMPDIR", temporary_);
    fs::remove_all(folder_);
  }

  static std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }
  static void RestoreEnvironment(const char* name, const std::string& value) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }

  fs::path folder_;
  std::string home_ = Environment("HOME");
  std::string temporary_ = Environment("TMPDIR");
};

TEST_F(EventLogTest, EachEventIsOneDatedLineInTheStateFolder) {
  setenv("XDG_STATE_HOME", folder_.c_str(), 1);
  SetEventLogPath(nullptr);
  const fs::path expected = folder_ / "telvorant" / "telvorant.log";
  EXPECT_EQ(EventLogPath(), expected.string());

  LogEvent(LogLevel::kInfo, "port", "COM%d (%s) opened", 1, "/dev/ttyS0");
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
  const fs::path log = folder_ / "station.log";
  std::ofstream(log, std::ios::binary) << std::string(1 << 20, 'x') << '\n';
  std::ofstream(folder_ / "station.log.1", std::ios::binary) << "older\n";
  fs::create_directories(folder_ / "station.log.2" / "in the way");
  fs::create_directories(folder_ / "station.log.3" / "in the way");
  SetEventLogPath(log.c_str());
  LogEvent(LogLevel::kInfo, "test", "first");
  LogEvent(LogLevel::kInfo, "test", "second");
  EXPECT_EQ(FileText(folder_ / "station.log.1"), "older\n");
  const std::string text = FileText(log);
  EXPECT_EQ(text.find(std::string(1 << 20, 'x')), 0u);
  const std::string warning = " warning log: " + log.string() + " not rotated: ";
  const std::size_t first = text.find(warning);
  ASSERT_NE(first, std::string::npos) << text.substr(0, 200);
  EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
  EXPECT_NE(text.find(" info test: second\n"), std::string::npos);
}

// Without XDG_STATE_HOME and HOME the log goes to a folder of the user's own
// in the temporary folder; one another user could have made or linked there
// is not used, and the file is not followed through a link.
TEST_F(EventLogTest, WithoutAHomeTheLogIsInAPrivateFolderOfOurOwn) {
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  const fs::path temporary = folder_ / "tmp";
  setenv("TMPDIR", temporary.c_str(), 1);
  const fs::path own = temporary / ("telvorant-" + std::to_string(getuid()));
  const fs::path elsewhere = folder_ / "elsewhere";
  const fs::path elsewhereLog = elsewhere / "telvorant.log";
  const struct {
    const char* planted;
    bool logged;
  } cases[] = {
      {"nothing", true},
      {"a link to another folder", false},
      {"a folder others may write", false},
      {"a folder of another user", false},
      {"a link as the log file", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planted);
    fs::remove_all(temporary);
    fs::remove_all(elsewhere);
    fs::create_directories(temporary);
    fs::create_directories(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all);
    const std::string planted = c.planted;
    if (planted == "a link to another folder") {
      fs::create_directory_symlink(elsewhere, own);
    } else if (planted == "a folder others may write") {
      fs::create_directory(own);
      fs::permissions(own, fs::perms::all);
    } else if (planted == "a folder of another user") {
      if (geteuid() != 0) continue;
      fs::create_directory(own);
      fs::permissions(own, fs::perms::owner_all);
      ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    } else if (planted == "a link as the log file") {
      fs::create_directory(own);
      fs::permissions(own, fs::perms::owner_all);
      fs::create_symlink(elsewhereLog, own / "telvorant.log");
    }
    SetEventLogPath(nullptr);
    LogEvent(LogLevel::kInfo, "test", "here");
    EXPECT_FALSE(fs::exists(elsewhereLog));
    if (c.logged) {
      EXPECT_EQ(EventLogPath(), (own / "telvorant.log").string());
      EXPECT_EQ(fs::symlink_status(own).permissions() & fs::perms::all, fs::perms::owner_all);
      EXPECT_NE(FileText(own / "telvorant.log").find(" info test: here\n"), std::string::npos);
    } else if (planted != "a link as the log file") {
      EXPECT_EQ(EventLogPath(), "");
      EXPECT_FALSE(fs::exists(own / "telvorant.log"));
    }
    SetEventLogPath("-");
  }
}

TEST_F(EventLogTest, ALongMessageIsCutToOneLine) {
  const fs::path log = folder_ / "long.log";
  SetEventLogPath(log.c_str());
  const std::string longText(5000, 'y');
  LogEvent(LogLevel::kInfo, "test", "%s", longText.c_str());
  const std::string text = FileText(log);
  EXPECT_LT(text.size(), 1025u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
