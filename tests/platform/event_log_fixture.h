// The event log's tests: a fresh folder for the log, and the variables that
// choose its default place put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log/event_log.h"
#include "tests/support/environment.h"
#include "tests/support/temporary_folder.h"

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTemporaryFolder("event-log"); }
  void TearDown() override {
    SetEventLogPath("-");
    for (const Saved& saved : saved_) {
      if (saved.value.empty()) {
        UnsetEnvironment(saved.name);
      } else {
        SetEnvironment(saved.name, saved.value.c_str());
      }
    }
    std::filesystem::remove_all(folder_);
  }

  // A log of a full mebibyte and an older file beside it, as rotation finds
  // them.
  std::filesystem::path FullLogBesideAnOlderOne() const {
    const std::filesystem::path log = folder_ / "station.log";
    std::ofstream(log, std::ios::binary) << std::string(1 << 20, 'x') << '\n';
    std::ofstream(folder_ / "station.log.1", std::ios::binary) << "older\n";
    return log;
  }

  // Two events into a log whose rotation fails: the full file is kept and
  // grows, the failure is said once, and logging goes on.
  void ExpectRotationGivenUp(const std::filesystem::path& log) {
    SetEventLogPath(log.string().c_str());
    LogEvent(LogLevel::kInfo, "test", "first");
    LogEvent(LogLevel::kInfo, "test", "second");
    const std::string text = FileText(log);
    EXPECT_EQ(text.find(std::string(1 << 20, 'x')), 0u);
    const std::string warning = " warning log: " + log.string() + " not rotated: ";
    const std::size_t first = text.find(warning);
    ASSERT_NE(first, std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
    EXPECT_NE(text.find(" info test: second\n"), std::string::npos);
  }

  struct Saved {
    const char* name;
    std::string value;
  };
  static Saved Save(const char* name) {
    const char* value = std::getenv(name);
    return {name, value != nullptr ? value : ""};
  }

  std::filesystem::path folder_;
  const Saved saved_[3] = {Save(kStateHomeVariable), Save("HOME"), Save("TMPDIR")};
};
