// The main of every test program: the tests run in a home of their own, so
// that nothing they start (the program, its log, its registry store, its
// deleted profiles, the sync) reads or writes the user's real folders, even
// when a test program is run by hand rather than by ctest.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/log/event_log.h"

namespace {

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

constexpr char kHomePrefix[] = "telvorant-test-home-";

// Homes of test programs that did not return from main (killed, or a death
// test's child): removed once their process is gone.
void RemoveStaleHomes(const std::filesystem::path& base) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kHomePrefix)) continue;
    const long pid = std::strtol(name.c_str() + sizeof kHomePrefix - 1, nullptr, 10);
#ifdef _WIN32
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    const bool gone = pid > 0 && process == nullptr && GetLastError() == ERROR_INVALID_PARAMETER;
    if (process != nullptr) CloseHandle(process);
#else
    const bool gone = pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
    if (gone) std::filesystem::remove_all(entry.path(), error);
  }
}

// A fresh folder below the system's temporary folder, with the folders the
// XDG variables (on Windows LOCALAPPDATA and APPDATA) name inside it.
std::filesystem::path MakeTestHome() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  RemoveStaleHomes(base);
  for (int attempt = 0;; ++attempt) {
    const std::filesystem::path home =
        base / (kHomePrefix + std::to_string(getpid()) + "-" + std::to_string(attempt));
    std::error_code error;
    if (std::filesystem::create_directory(home, error)) return home;
    if (error) return {};
  }
}

// Everything below the home, deepest first, each removal on its own: under
// Wine std::filesystem::remove_all does not return while a file below is
// open, and a file some test left open only keeps its own folders.
void RemoveHome(const std::filesystem::path& home) {
  std::vector<std::filesystem::path> paths{home};
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(home, error), end;
       !error && entry != end; entry.increment(error)) {
    paths.push_back(entry->path());
  }
  for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
    std::filesystem::remove(*path, error);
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
  SetVariable("LOCALAPPDATA", (home / "AppData" / "Local").string());
  SetVariable("APPDATA", (home / "AppData" / "Roaming").string());
  _putenv_s("TELVORANT_REGISTRY", "");
#else
  unsetenv("TELVORANT_REGISTRY");
#endif
  const int status = RUN_ALL_TESTS();
  // The log's file, by default in the home, is closed so that it can go.
  SetEventLogPath("-");
  RemoveHome(home);
  return status;
}
