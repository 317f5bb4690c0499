// The main window's tests' state: a profile in a fresh temporary store with
// a data folder beside it, the program's windows started, the test clock, and
// the simulator on the profile's port; and the operator's moves on the window.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "datafile/run_record.h"
#include "buslink/delays.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "platform/clock/clock.h"
#include "platform/files/files.h"
#include "platform/registry/registry.h"
#include "platform/serial/scripted_port_device.h"
#include "platform/serial/serial.h"
#include "platform/window/operator_driver.h"
#include "settings/profile_store.h"
#include "settings/program_setup.h"
#include "sim/station_simulator.h"
#include "tests/ui/deep_path.h"
#include "tests/support/environment.h"
#include "tests/ui/program_state_fixture.h"
#include "ui/cell_window.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/window_record.h"

namespace main_window_fixture {

using namespace main_window_layout;

using namespace program_state;

inline constexpr char kProfile[] = "Lab A";
inline constexpr int kPort = 7;
inline constexpr DWORD kTickMilliseconds = 60;

// The fields of one "ParamSetup" value: sample rate, then kind, current,
// lower limit, upper limit, duration per step; steps not given are Stop.
inline std::string ProgramValue(const std::vector<std::string>& fields) {
  std::string value;
  for (const std::string& field : fields) {
    value += field + '\0';
  }
  for (size_t step = (fields.size() - 1) / 5; step < 8; ++step) {
    value += std::string("0\0\0\0\0\0", 6);
  }
  return value;
}

// Charge at 500 mA with a row every second, then Idle, then Stop.
inline const std::vector<std::string> kChargeIdleProgram = {"1", "1", "500", "", "", "",
                                                     "3", "",    "", "", ""};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = UseTemporaryRegistryStore("telvorant-main");
    dataFolder_ = folder_ + "/data files";
    std::filesystem::create_directory(dataFolder_);
    savedPath_ = getenv("PATH") != nullptr ? getenv("PATH") : "";

    UseRealClock();  // the delay calibration needs a clock that moves
    ASSERT_TRUE(StartProgramWindows());
    // The simulator follows the lines, not their timing.
    LoopsPerMillisecond = 1;
    LoopsPerMicrosecond = 1;
    ClearPrograms();
    InstallUserInterfaceSinks();
    UseTestClock(kTestClockStart, 1000);
    UseDeadPortMap();
    AttachStationSimulator(kPort);
  }

  void TearDown() override {
    DestroyProgramWindows();
    CloseBusPort();
    ResetPortMap();
    UseRealClock();
    SetEnvironment("PATH", savedPath_.c_str());
    EXPECT_EQ(OpenRegistryKeyCount(), 0);
    DropTemporaryRegistryStore(folder_);
  }

  // The channel table's programs as the process starts with them.
  static void ClearPrograms() {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
      for (int step = 1; step <= kStepCount; ++step) {
        Channels[channel].steps[step] = ProgramStep{};
      }
      Channels[channel].sampleRate = 0;
    }
  }

  void StoreProfile(const char* channels, const char* port = "COM7") {
    ProfileKeyPath keyPath;
    ASSERT_TRUE(OpenOrCreateProfileKey(kProfile, keyPath));
    ASSERT_TRUE(WriteProfileValues(keyPath.text, kProfile, channels, port, dataFolder_.c_str()));
  }

  static void StoreProgram(int channel, const std::vector<std::string>& fields) {
    const std::string value = ProgramValue(fields);
    ProfileKeyPath keyPath;
    ASSERT_TRUE(FindProfileKey(kProfile, keyPath));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, keyPath.text, &key), ERROR_SUCCESS);
    const std::string name = "ParamSetup" + std::to_string(channel);
    RegSetValueExA(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                   static_cast<DWORD>(value.size()));
    RegCloseKey(key);
  }

  static void Tick(int ticks = 1) {
    for (int tick = 0; tick < ticks; ++tick) {
      StepTestClock(kTickMilliseconds);
      ProcessPendingMessages();
    }
  }

  // The operator's input goes through the queue like the screen's.
  static bool Click(HWND control) {
    const bool taken = ClickControl(control);
    ProcessPendingMessages();
    return taken;
  }
  static bool CloseBox(HWND window) {
    const bool taken = CloseWithCloseBox(window);
    ProcessPendingMessages();
    return taken;
  }

  static HWND Control(int id) { return GetDlgItem(MainWindowHandle, id); }
  static HWND RowControl(int channel, int column) {
    return Control(RowControlId(channel, column));
  }
  static std::string StatusPart(size_t part) {
    const auto texts = StatusBarTexts(Control(kStatusBarId));
    return part < texts.size() ? texts[part] : std::string("<no part>");
  }

  static HWND CellWindow(int channel) {
    return FindTopLevelWindow(("channel" + std::to_string(channel) + kCellCaptionSuffix).c_str());
  }
  static bool Press(HWND window, UINT key) {
    const bool taken = PressKey(window, key);
    ProcessPendingMessages();
    return taken;
  }

  // Answers the save dialog with `name` in the data folder, presses "|>" and
  // starts without the cell's details.
  void StartThroughDialog(int channel, const char* name) {
    AnswerNextSaveDialog(name);
    ASSERT_TRUE(Click(RowControl(channel, kStartButtonColumn)));
    ASSERT_TRUE(Press(CellWindow(channel), VK_ESCAPE));
  }

  std::string DataFile(const char* name) const {
    std::ifstream file(dataFolder_ + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }

  std::string folder_;
  std::string dataFolder_;
  std::string savedPath_;
};

}  // namespace main_window_fixture
