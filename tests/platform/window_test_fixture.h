// A small window world for the window-layer tests: a fresh layer under a test
// clock, one registered class whose procedure logs every message and lets a
// test answer some of them itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"

// Gives a window test a reset window layer, a test clock and a registered class whose traffic can
// be inspected. A message to a window of that class is appended to MessageLog, offered to Handler,
// and passed to DefWindowProcA if Handler is empty or declines. Both globals are shared by the
// whole test program, so SetUp clears them. A fixture that overrides SetUp must call this one
// before it opens windows, as the class is registered here.
struct LoggedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<LoggedMessage> MessageLog;
inline MessageHandler Handler;

inline LRESULT LoggingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logging comes before Handler, so answered messages are kept too, and a message sent from
  // inside Handler appears after the one that caused it.
  MessageLog.push_back(LoggedMessage{window, message, wParam, lParam});
  if (Handler) {
    if (const std::optional<LRESULT> result = Handler(window, message, wParam, lParam)) {
      return *result;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

inline constexpr const char* kTestClass = "TESTWINDOW";
inline constexpr DWORD kTestClockStart = 1000;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseTestClock(0, kTestClockStart);
    MessageLog.clear();
    Handler = nullptr;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = LoggingProcedure;
    windowClass.cbWndExtra = 4;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kTestClass;
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
  }

  void TearDown() override {
    // Handlers may capture a test's locals by reference, and those are gone by now. Dropping
    // Handler first keeps messages sent during the reset from reaching them.
    Handler = nullptr;
    ResetWindowSystem();
    UseRealClock();
  }

  // A shown top-level window of the test class.
  static HWND OpenWindow(const char* title = "Test", DWORD style = WS_CAPTION | WS_SYSMENU,
                         HWND owner = nullptr) {
    const HWND window = CreateWindowExA(0, kTestClass, title, style, 100, 100, 300, 200, owner,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
    // Creating and showing leave messages in MessageLog, so a test that counts entries clears the
    // log after this call.
    ShowWindow(window, SW_SHOW);
    return window;
  }

  static HWND AddControl(HWND parent, const char* className, const char* text, int id,
                         DWORD style = 0, int x = 10, int y = 10, int width = 60, int height = 20) {
    // For a child window the menu argument carries the control's identifier.
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                           GetModuleHandleA(nullptr), nullptr);
  }

  // The messages of one kind that reached `window`, in order.
  static std::vector<LoggedMessage> Received(HWND window, UINT message) {
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& logged : MessageLog) {
      if (logged.window == window && logged.message == message) {
        found.push_back(logged);
      }
    }
    return found;
  }

  static std::vector<WPARAM> Commands(HWND window) {
    std::vector<WPARAM> commands;
    for (const LoggedMessage& logged : Received(window, WM_COMMAND)) {
      // The low word is the control's identifier and the high word its notification code, so a
      // plain button click equals the bare identifier.
      commands.push_back(logged.wParam);
    }
    return commands;
  }
};
