// A profile store in a fresh temporary registry file, the channel table and
// ProfileSettings reset as at start-up, and raw access to the profile keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/channel_table.h"
#include "platform/registry/registry.h"
#include "settings/profile_store.h"
#include "tests/support/temporary_folder.h"

// On Windows the store is the system's registry (a key of the store's own),
// not a REGEDIT4 file of the layer's; texts stored without the zero they end
// in read back as the system converts them.
#ifdef _WIN32
inline constexpr bool kStoreIsAFile = false;
#else
inline constexpr bool kStoreIsAFile = true;
#endif

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("telvorant-settings");
    storePath_ = folder_ + "/user.reg";
    SetRegistryStorePath(storePath_.c_str());
    StartFresh();
    InitProfileSettings();
  }

  // The channel table as the program starts with it: all zero, then the
  // engine's initialisation.
  static void StartFresh() {
    for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
      Channels[channel].steps = {};
      Channels[channel].sampleRate = 0;
    }
    InitEngine();
  }

  void TearDown() override {
    // No operation keeps a key open past its own run.
    EXPECT_EQ(OpenRegistryKeyCount(), 0);
    SetRegistryStorePath(nullptr);
    std::filesystem::remove_all(folder_);
  }

  static std::string KeyPathOf(const std::string& subkey) {
    return std::string(kProfileRootPath) + "\\" + subkey;
  }

  // Sets a value of a profile subkey (created when missing) to exact bytes.
  static void SetRaw(const std::string& subkey, const char* valueName, DWORD type,
                     const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, KeyPathOf(subkey).c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, valueName, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }

  // A REG_SZ text with its terminating zero.
  static void SetText(const std::string& subkey, const char* valueName, const std::string& text) {
    SetRaw(subkey, valueName, REG_SZ, text + '\0');
  }

  static void MakeSubkey(const std::string& subkey) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, KeyPathOf(subkey).c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // A value's bytes, or "<missing>".
  static std::string RawValue(const std::string& subkey, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, KeyPathOf(subkey).c_str(), &key) != ERROR_SUCCESS) {
      return "<missing>";
    }
    std::string bytes(4096, '\0');
    DWORD size = static_cast<DWORD>(bytes.size());
    const LSTATUS status = RegQueryValueExA(key, valueName, nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(bytes.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "<missing>";
    bytes.resize(size);
    return bytes;
  }

  std::string StoreText() const {
    std::ifstream file(storePath_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string folder_;
  std::string storePath_;
};
