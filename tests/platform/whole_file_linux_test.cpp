/*
 * Replaces files through ReplaceFileWhole and reads them back through ReadFileWhole, with paths
 * and names as long as the system allows. Each path is written twice, so the first call has to
 * create the file and the second has to replace it. The folder is then searched for a second file
 * that a replacement might have left behind. A replacement that fails has to give its reason in
 * errno, which is where the tests read it.
 */
#include "platform/files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temporary_folder.h"
#include "tests/ui/deep_path.h"

namespace {

// Every path the system can open is replaced whole, however little room its
// length or its name's leaves for the hidden temporary beside it.
TEST(WholeFileTest, ReplacesFilesAtTheLimitsOfPathAndName) {
  const std::string folder = MakeTemporaryFolder("telvorant-whole-file");
  struct Case {
    const char* what;
    std::string path;
  };
  // The long names are 250 letters and the 5 bytes of ".json", 255 in all, the longest name Linux
  // file systems commonly take. A path of 4095 bytes and its closing null fill PATH_MAX, 4096.
  const Case cases[] = {
      {"a short path", folder + "/short/run.json"},
      {"a name of 255 bytes", folder + "/long-name/" + std::string(250, 'n') + ".json"},
      {"a path of 4095 bytes", DeepPath(folder + "/deep", "run.json", 4095)},
      {"a path of 4095 bytes ending in a long name",
       DeepPath(folder + "/deeper", std::string(250, 'm') + ".json", 4095)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path(c.path);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(ReplaceFileWhole(c.path, "old")) << std::strerror(errno);
    ASSERT_TRUE(ReplaceFileWhole(c.path, "new text")) << std::strerror(errno);
    std::string text;
    ASSERT_TRUE(ReadFileWhole(c.path, text)) << std::strerror(errno);
    EXPECT_EQ(text, "new text");
    struct stat facts {};
    ASSERT_EQ(stat(c.path.c_str(), &facts), 0);
    // The bits are compared exactly, so a file left at 0600, as mkstemp makes them, would fail
    // here.
    EXPECT_EQ(facts.st_mode & 0777, 0644u);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
      entries += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(entries, 1) << "a temporary was left beside the file";
  }
  std::filesystem::remove_all(folder);
}

TEST(WholeFileTest, FolderThatIsMissingLeavesNothingAndSaysWhy) {
  // Cleared first, so that an ENOENT left by an earlier call cannot pass for this one's.
  errno = 0;
  EXPECT_FALSE(ReplaceFileWhole("/nonexistent-telvorant/run.json", "x"));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
