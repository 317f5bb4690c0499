// Every test program runs in a home of its own: what the program would keep
// in the user's folders lands in a temporary one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"
#include "platform/serial/system_ports.h"

namespace {

// On Windows the store is the system's registry, not a file.
#ifdef _WIN32
constexpr bool kStoreIsAFile = false;
#else
constexpr bool kStoreIsAFile = true;
#endif

TEST(TestHomeTest, UsersFoldersLieInATemporaryHome) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const std::string temporary =
      (std::filesystem::temp_directory_path() / "telvorant-test-home-").string();
  EXPECT_EQ(std::string(home).rfind(temporary, 0), 0u) << home;
  SetRegistryStorePath(nullptr);
  std::vector<std::string> paths = {TelvorantStateFolder(), TelvorantConfigFolder(),
                                    DefaultPortsFilePath()};
  if (kStoreIsAFile) paths.push_back(RegistryStoreFile());
  const std::string inside = (std::filesystem::path(home) / "").string();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(inside, 0), 0u);
  }
}

}  // namespace
