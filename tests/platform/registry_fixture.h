// A registry store in a fresh temporary folder, and small helpers for
// reading values and files back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "telvorant-reg-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    storePath_ = folder_ + "/user.reg";
    SetRegistryStorePath(storePath_.c_str());
  }

  void TearDown() override {
    SetRegistryStorePath(nullptr);
    std::filesystem::remove_all(folder_);
  }

  // Forgets what was read, as a fresh start of the program would.
  void Reload() { SetRegistryStorePath(storePath_.c_str()); }

  HKEY CreateKey(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS) << path;
    return key;
  }

  std::string folder_;
  std::string storePath_;
};

inline std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A value read back: the status of the read, its type and exact bytes.
struct ReadValue {
  LSTATUS status;
  DWORD type;
  std::vector<BYTE> data;
};

inline ReadValue QueryValue(HKEY key, const char* name) {
  ReadValue value{ERROR_SUCCESS, REG_NONE, {}};
  DWORD size = 0;
  value.status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
  if (value.status != ERROR_SUCCESS) return value;
  value.data.resize(size);
  value.status = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
  return value;
}

inline std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Subkey names of `key` in enumeration order.
inline std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[300];
  for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    names.emplace_back(name);
  }
  return names;
}
