// A stand-in for the main window under the headless window layer: a window
// with the controls the run tick and the display sinks address by
// identifier, for the channels asked for. The identifiers are the main
// window's own, written out here so a wrong one in the code shows.
#pragma once

#include <string>

#include "ui/main_window_handle.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"

namespace test_main_window {

inline constexpr int kCellColumns[] = {1, 2, 3, 4, 5, 6};
inline constexpr int kStartButton = 9;
inline constexpr int kStatusBar = 195;
inline constexpr int kLinkPicture = 200;

inline HMENU IdOf(int id) { return reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)); }

// Creates the window, puts it into MainWindowHandle and returns it.
inline HWND OpenTestMainWindow(int channels) {
  ResetWindowSystem();
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "TESTMAINWINDOW";
  RegisterClassExA(&windowClass);
  const HWND window = CreateWindowExA(0, "TESTMAINWINDOW", "main", WS_CAPTION | WS_SYSMENU, 0, 0,
                                      590, 25 * channels + 105, nullptr, nullptr, instance, nullptr);
  for (int channel = 1; channel <= channels; ++channel) {
    const int y = 50 + 25 * (channel - 1);
    for (const int column : kCellColumns) {
      CreateWindowExA(0, "STATIC", "xxx", WS_CHILD | WS_VISIBLE | SS_SUNKEN, 25 + 45 * column, y,
                      40, 15, window, IdOf(channel * 100 + column), instance, nullptr);
    }
    CreateWindowExA(0, "BUTTON", "|>", WS_CHILD | WS_VISIBLE | BS_ICON, 462, y - 2, 20, 20, window,
                    IdOf(channel * 100 + kStartButton), instance, nullptr);
  }
  CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 20, 10, 32, 32, window,
                  IdOf(kLinkPicture), instance, nullptr);
  const HWND statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                         0, window, IdOf(kStatusBar), instance, nullptr);
  int parts[] = {80, 126, -1};
  SendMessageA(statusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  MainWindowHandle = window;
  return window;
}

inline std::string StatusPart(size_t part) {
  const auto texts = StatusBarTexts(GetDlgItem(MainWindowHandle, kStatusBar));
  return part < texts.size() ? texts[part] : std::string("<no part>");
}

inline HWND StartButton(int channel) {
  return GetDlgItem(MainWindowHandle, channel * 100 + kStartButton);
}

}  // namespace test_main_window
