// The event log's file on Linux: private to its user, and where there is no
// home, in a folder of the user's own that no one else can plant.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/event_log_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(EventLogTest, TheDefaultFileIsTheUsersAlone) {
  SetEnvironment(kStateHomeVariable, folder_.c_str());
  SetEventLogPath(nullptr);
  LogEvent(LogLevel::kInfo, "test", "here");
  const fs::path log = folder_ / "telvorant" / "telvorant.log";
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Without XDG_STATE_HOME and HOME the log goes to a folder of the user's own
// in the temporary folder; one another user could have made or linked there
// is not used, and the file is not followed through a link.
TEST_F(EventLogTest, WithoutAHomeTheLogIsInAPrivateFolderOfOurOwn) {
  UnsetEnvironment("XDG_STATE_HOME");
  UnsetEnvironment("HOME");
  const fs::path temporary = folder_ / "tmp";
  SetEnvironment("TMPDIR", temporary.c_str());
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

}  // namespace
