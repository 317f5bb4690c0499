// The program's window start-up under the headless window layer: the
// subsystems initialised as at start-up, the icon pictures, the shared
// resources and the class, then a test clock for the window timers.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"
#include "tests/ui/program_state_fixture.h"
#include "ui/window_record.h"

namespace program_windows {

using program_state::kTestClockStart;

class ProgramWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealClock();  // the delay calibration needs a clock that moves
    ASSERT_TRUE(program_state::StartProgramWindows());
    UseTestClock(kTestClockStart, 1000);
  }
  void TearDown() override {
    program_state::DestroyProgramWindows();
    UseRealClock();
  }

  // A top-level window of the program's class whose handler only counts on
  // DefWindowProcA: an owner for the windows under test.
  static HWND OpenOwnerWindow(int16_t quitCode = 0) {
    ownerQuitCode = quitCode;
    WindowRecord recordTemplate{};
    recordTemplate.handler = OwnerHandler;
    return CreateWindowExA(0, kWindowClassName, "owner", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0,
                           0, 400, 300, nullptr, nullptr, ProgramInstance, &recordTemplate);
  }

  static bool QuitPosted() {
    MSG message{};
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
  }

  static inline int16_t ownerQuitCode = 0;

 private:
  static LRESULT OwnerHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
    if (message == WM_CREATE) {
      record->quitCode = ownerQuitCode;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

}  // namespace program_windows
