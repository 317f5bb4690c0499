// The program setup window's tests' state: the window over an owner and an
// anchor, the simulator on a port, the test clock, and the operator's moves
// and readings on the window.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "engine/run_control.h"
#include "platform/serial/serial.h"
#include "platform/window/operator_driver.h"
#include "tests/ui/program_windows_fixture.h"
#include "settings/profile_store.h"
#include "settings/program_file.h"
#include "settings/program_setup.h"
#include "settings/step_parameters.h"
#include "sim/station_simulator.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui/deep_path.h"
#include "tests/ui/system_window_facts.h"
#include "ui/program_setup_window.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

namespace program_setup_fixture {

using program_windows::ProgramWindowsTest;

// 2026-01-05 09:00 UTC, the test clock's start.
inline constexpr int32_t kStartSeconds = 1767603600;
inline constexpr int kPort = 7;

inline constexpr int kAnchorLeft = 400;
inline constexpr int kAnchorTop = 75;

inline std::string CaptionOf(int16_t channel) {
  return "channel" + std::to_string(channel) + " - Program Setup - Telvorant";
}

inline int FieldId(int step, int offset) { return StepControlId(step, offset); }

// Everything the window may write into a channel, as one comparable text;
// the duration number of a Stop or Cycle step is left out, as nothing reads it.
inline std::string ProgramDump(int16_t channel) {
  const ChannelRecord& record = Channels[channel];
  std::string dump = "rate " + std::to_string(record.sampleRate) + "\n";
  for (int step = 1; step <= kStepCount; ++step) {
    const ProgramStep& s = record.steps[step];
    const bool timeRead = s.kind != StepKind::Stop && s.kind != StepKind::Cycle;
    char line[256];
    std::snprintf(line, sizeof line, "%d kind %d I %g [%s] low %g [%s] up %g [%s] t %g [%s]\n",
                  step, static_cast<int>(s.kind), s.current, s.currentText, s.uLow, s.uLowText,
                  s.uUp, s.uUpText, timeRead ? s.time : 0.0, s.timeText);
    dump += line;
  }
  return dump;
}

inline void StoreStep(int16_t channel, int16_t step, StepKind kind, const StepFieldTexts& texts) {
  Channels[channel].steps[step].kind = kind;
  ASSERT_TRUE(ValidateStepFields(channel, step, true, kind, texts, {true, true, true, true}));
}

// One row as typed; a null current is not typed (the kind disables it).
struct RowEntry {
  int step;
  StepKind kind;
  const char* current;
  const char* uLow;
  const char* uUp;
};

class ProgramSetupWindowTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    ProfileSettings.channelCount = 4;
    owner = OpenOwnerWindow();
    anchor = CreateWindowExA(0, "BUTTON", "Setup", WS_CHILD | WS_VISIBLE, kAnchorLeft, kAnchorTop,
                             40, 20, owner, reinterpret_cast<HMENU>(std::intptr_t{310}),
                             ProgramInstance, nullptr);
  }

  // Destroying the owner destroys a setup window left open, so the records
  // of both are released as in the program.
  void TearDown() override {
    DestroyWindow(owner);
    CloseBusPort();
    DetachAllPortDevices();
    ProgramWindowsTest::TearDown();
  }

  // Opens as the main window does; the window is found by its caption.
  HWND Open(int16_t channel) {
    const std::string title = "channel" + std::to_string(channel);
    OpenProgramSetupWindow(owner, channel, title.c_str(), anchor);
    ProcessPendingMessages();
    const HWND window = FindTopLevelWindow(CaptionOf(channel).c_str());
    EXPECT_NE(window, nullptr) << CaptionOf(channel);
    return window;
  }

  static void Type(HWND window, int id, const char* text) {
    ASSERT_TRUE(TypeText(GetDlgItem(window, id), text)) << "field " << id;
    ProcessPendingMessages();
  }

  static void ChooseKind(HWND window, int step, StepKind kind) {
    ASSERT_TRUE(ChooseItem(GetDlgItem(window, FieldId(step, kKindListOffset)),
                           static_cast<int>(kind)));
    ProcessPendingMessages();
  }

  static void TypeRow(HWND window, const RowEntry& row) {
    ChooseKind(window, row.step, row.kind);
    if (row.current != nullptr) {
      Type(window, FieldId(row.step, kCurrentFieldOffset), row.current);
    }
    Type(window, FieldId(row.step, kLowerLimitFieldOffset), row.uLow);
    Type(window, FieldId(row.step, kUpperLimitFieldOffset), row.uUp);
  }

  static void Click(HWND window, int id) {
    ASSERT_TRUE(ClickDialogItem(window, id)) << "control " << id;
    ProcessPendingMessages();
  }

  static std::string Text(HWND window, int id) { return ControlText(GetDlgItem(window, id)); }

  static std::vector<bool> RowFieldsEnabled(HWND window, int step) {
    std::vector<bool> enabled;
    for (const int offset : {kCurrentFieldOffset, kLowerLimitFieldOffset, kUpperLimitFieldOffset,
                             kDurationFieldOffset, kChargeEndFieldOffset, kCountFieldOffset}) {
      enabled.push_back(ControlEnabled(GetDlgItem(window, FieldId(step, offset))));
    }
    return enabled;
  }

  // Clicks "Set", answering the one error box it must show.
  static void SetExpectingError(HWND window) {
    ClearShownRecords();
    AnswerNextMessageBox(IDOK);
    Click(window, kSetButtonId);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    const ShownMessageBox& box = ShownMessageBoxes()[0];
    EXPECT_EQ(box.owner, window);
    EXPECT_EQ(box.text, "Set valid parameter");
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.style, MB_ICONERROR);
  }

  HWND owner = nullptr;
  HWND anchor = nullptr;
};

}  // namespace program_setup_fixture
