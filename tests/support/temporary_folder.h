// A new, empty folder of the tests' own below the system's temporary folder,
// made the same way on every system.
#pragma once

#include <filesystem>
#include <random>
#include <string>

// `prefix` and six random letters; the caller removes it.
inline std::string MakeTemporaryFolder(const std::string& prefix) {
  static std::mt19937 random{std::random_device{}()};
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (;;) {
    std::string name = prefix + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(folder)) return folder.string();
  }
}
