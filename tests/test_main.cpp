// The main of every test program: the tests run in a home of their own, so
// that nothing they start (the program, its log, its registry store, its
// deleted profiles, the sync) reads or writes the user's real folders, even
// when a test program is run by hand rather than by ctest.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// A fresh folder below the system's temporary folder, with the folders the
// XDG variables name inside it.
std::filesystem::path MakeTestHome() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path home =
        base / ("telvorant-test-home-" + std::to_string(getpid()) + "-" + std::to_string(attempt));
    std::error_code error;
    if (std::filesystem::create_directory(home, error)) return home;
    if (error) return {};
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path home = MakeTestHome();
  if (home.empty()) {
    std::fprintf(stderr, "no temporary folder for the tests' home\n");
    return 1;
  }
  SetVariable("HOME", home.string());
  SetVariable("XDG_CONFIG_HOME", (home / "config").string());
  SetVariable("XDG_STATE_HOME", (home / "state").string());
  SetVariable("XDG_DATA_HOME", (home / "data").string());
#ifdef _WIN32
  _putenv_s("TELVORANT_REGISTRY", "");
#else
  unsetenv("TELVORANT_REGISTRY");
#endif
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return status;
}
