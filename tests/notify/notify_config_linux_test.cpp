// A password in notify.conf kept only in a file no one else can read: POSIX
// modes and XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "notify/notify_config.h"
#include "tests/notify/notify_conf_example.h"

namespace {

using notify_test::kExample;

TEST(NotifyConfigTest, APasswordOthersCanReadRefusesTheFile) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("notify-conf-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "telvorant");
  const std::string path = (folder / "telvorant" / "notify.conf").string();
  std::ofstream(path) << kExample;
  // NotifyConfigPath() must follow this variable; otherwise the test would work on the user's own
  // file.
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(NotifyConfigPath(), path);

  struct Case {
    mode_t mode;
    bool refused;
  };
  // One read bit for the group or for others is enough to refuse the file, while 0600 and 0400
  // leave it to the owner. chmod() sets the modes exactly, whatever the umask.
  for (const Case c : {Case{0644, true}, Case{0640, true}, Case{0604, true}, Case{0600, false},
                       Case{0400, false}}) {
    // Traced in decimal: 0644 appears as 420.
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
      // The example also configures desktop and hook, so a refusal has to discard the whole file,
      // not just the mail section.
      EXPECT_FALSE(AnyWayConfigured(reading.config));
    } else {
      EXPECT_EQ(reading.status, NotifyConfigStatus::kRead) << reading.problem;
    }
  }
  // Without a password the file may be read by anyone.
  std::ofstream(path) << "[desktop]\nevents = all\n";
  chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadNotifyConfig(path).status, NotifyConfigStatus::kRead);

  // A missing file is a status of its own, not a refusal.
  std::filesystem::remove(path);
  EXPECT_EQ(ReadNotifyConfig(path).status, NotifyConfigStatus::kAbsent);
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(folder);
}

}  // namespace
