// Every test program runs in a home of its own: what the program would keep
// in the user's folders lands in a temporary one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"

namespace {

TEST(TestHomeTest, UsersFoldersLieInATemporaryHome) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const std::string temporary = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(std::string(home).rfind(temporary + "/telvorant-test-home-", 0), 0u) << home;
  SetRegistryStorePath(nullptr);
  for (const std::string& path : {TelvorantStateFolder(), RegistryStoreFile()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(std::string(home) + "/", 0), 0u);
  }
}

}  // namespace
