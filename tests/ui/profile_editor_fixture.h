// The profile editor's tests' state: the editor over a plain top-level window
// standing in for the profile list, and the operator's moves on it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/event_log.h"
#include "platform/serial/port_text.h"
#include "platform/serial/serial.h"
#include "tests/ui/profile_windows_fixture.h"
#include "tests/ui/system_window_facts.h"
#include "ui/profile_editor_window.h"

namespace profile_editor_fixture {

// The editor over a plain top-level window standing in for the profile list.
class ProfileEditorTest : public ProfileWindowsTest {
 protected:
  void SetUp() override {
    ProfileWindowsTest::SetUp();
    WNDCLASSEXA ownerClass{};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcA;
    ownerClass.hInstance = ProgramInstance;
    ownerClass.lpszClassName = "TESTOWNER";
    RegisterClassExA(&ownerClass);
    owner_ = CreateWindowExA(0, "TESTOWNER", "owner", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                             280, 200, nullptr, nullptr, ProgramInstance, nullptr);
  }

  HWND Open(const char* name) {
    editor_ = OpenProfileEditorWindow(owner_, name);
    return editor_;
  }

  HWND Item(int id) const { return GetDlgItem(editor_, id); }
  std::string Field(int id) const { return ControlText(Item(id)); }

  void Type(int id, const char* text) { ASSERT_TRUE(Act(TypeText(Item(id), text))); }

  void FillIn(const char* name, const char* channels, const char* port, const char* dataPath) {
    Type(kEditorNameFieldId, name);
    Type(kEditorChannelsFieldId, channels);
    Type(kEditorPortFieldId, port);
    Type(kEditorDataPathFieldId, dataPath);
  }

  bool Click(int id) { return Act(ClickControl(Item(id))); }

  bool EditorOpen() const { return IsWindow(editor_) != FALSE; }

  HWND owner_ = nullptr;
  HWND editor_ = nullptr;
};

}  // namespace profile_editor_fixture
