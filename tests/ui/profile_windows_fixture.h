// The state the profile list and the profile editor open in: the start-up's
// subsystems, shared resources and window class under the headless window
// layer, a profile store in a fresh temporary registry file, and a port map in
// which no COM number leads to a port until a test puts the simulator there.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "platform/registry/registry.h"
#include "platform/serial/serial.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"
#include "settings/profile_store.h"
#include "tests/ui/program_state_fixture.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

class ProfileWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = program_state::UseTemporaryRegistryStore("telvorant-profiles");
    program_state::UseDeadPortMap();
    ASSERT_TRUE(program_state::StartProgramWindows());
  }

  void TearDown() override {
    program_state::DestroyProgramWindows();
    CloseBusPort();
    ResetPortMap();
    EXPECT_EQ(OpenRegistryKeyCount(), 0);
    program_state::DropTemporaryRegistryStore(folder_);
  }

  // The operator's input is queued; the window reacts once it is dispatched.
  static bool Act(bool accepted) {
    ProcessPendingMessages();
    return accepted;
  }

  static void StoreProfile(const char* name, const char* channels, const char* port,
                           const char* dataPath) {
    ProfileKeyPath keyPath;
    ASSERT_TRUE(OpenOrCreateProfileKey(name, keyPath));
    ASSERT_TRUE(WriteProfileValues(keyPath.text, name, channels, port, dataPath));
  }

  // A profile's four texts as the store gives them to the editor; "<absent>"
  // for one it cannot read.
  static std::vector<std::string> StoredTexts(const char* name) {
    const ProfileValues values = ReadProfileValues(name);
    std::vector<std::string> texts;
    for (const ProfileText* text : {&values.name, &values.channels, &values.port,
                                    &values.dataPath}) {
      texts.push_back(text->present ? text->text : "<absent>");
    }
    return texts;
  }

  static std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (const ProfileName& name : ListProfiles()) {
      names.push_back(name.text);
    }
    return names;
  }

  // The quit message the loop would end with, or -1 when none is queued.
  static int QueuedQuitCode() {
    MSG message{};
    if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      return -1;
    }
    return static_cast<int>(message.wParam);
  }

  static void ExpectMessageBox(const ShownMessageBox& box, HWND owner, const char* text,
                               const char* title) {
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONWARNING));
  }

  std::string folder_;
};
