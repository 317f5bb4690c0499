/*
 * Opens the Error Counters window over an owner, sets the global BusCounters, steps the test clock
 * and reads the five value controls back. The window copies the counters at intervals of 200 ms,
 * so a change shows only after the clock has reached the next refresh and the pending messages
 * have been handled; Wait does both. Closing is checked for ending this refresh as well as for
 * releasing the owner.
 */
#include "ui/error_counters_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buslink/word_transfer.h"
#include "platform/window/renderer.h"
#include "program_windows_fixture.h"

namespace {

using program_windows::ProgramWindowsTest;

// In the order of the BusCounters members, so the values read back can be compared with the
// initialiser lists.
constexpr int kValueIds[] = {201, 202, 203, 204, 205};

class ErrorCountersWindowTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    owner = OpenOwnerWindow(1);
    OpenErrorCountersWindow(owner);
    counters = FindTopLevelWindow("Error Counters - Telvorant");
  }

  std::vector<std::string> ShownValues() const {
    std::vector<std::string> values;
    for (const int id : kValueIds) {
      values.push_back(ControlText(GetDlgItem(counters, id)));
    }
    return values;
  }

  static void Wait(DWORD milliseconds) {
    StepTestClock(milliseconds);
    ProcessPendingMessages();
  }

  HWND owner = nullptr;
  HWND counters = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(ErrorCountersWindowTest, LaidOutWithLabelsAndPlaceholders) {
  ASSERT_NE(counters, nullptr);
  RECT outer{};
  GetWindowRect(counters, &outer);
  EXPECT_EQ(outer.right - outer.left, 250);
  EXPECT_EQ(outer.bottom - outer.top, 225);
  EXPECT_EQ(GetWindowLongA(counters, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME);

  struct Expected {
    const char* text;
    int id;
    RECT rect;
  };
  // The child windows in order: the button, five labels, five values. A label and its value share
  // a row, so "corrected" and 205 both span 90 to 105. Labels have the identifier -1, as nothing
  // looks them up.
  const Expected expected[] = {
      {"OK", 102, {100, 120, 160, 140}},      {"bus cycles", -1, {10, 30, 110, 45}},
      {"resyncs", -1, {10, 45, 110, 60}},     {"cycles ok", -1, {10, 60, 110, 75}},
      {"resync ok", -1, {10, 75, 110, 90}},   {"corrected", -1, {10, 90, 110, 105}},
      {"---", 201, {150, 30, 230, 45}},       {"---", 202, {150, 45, 230, 60}},
      {"---", 203, {150, 60, 230, 75}},       {"---", 204, {150, 75, 230, 90}},
      {"---", 205, {150, 90, 230, 105}},
  };
  for (int index = 0; index < 11; ++index) {
    SCOPED_TRACE(index);
    const HWND control = ChildWindowAt(counters, index);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ControlText(control), expected[index].text);
    EXPECT_EQ(GetDlgCtrlID(control), expected[index].id);
    const RECT rect = ControlRect(control);
    EXPECT_EQ(rect.left, expected[index].rect.left);
    EXPECT_EQ(rect.top, expected[index].rect.top);
    EXPECT_EQ(rect.right, expected[index].rect.right);
    EXPECT_EQ(rect.bottom, expected[index].rect.bottom);
    EXPECT_EQ(ControlFont(control), nullptr);
    // BS_PUSHBUTTON and SS_LEFT are both 0, so the same two flags describe the button and the
    // left-aligned texts.
    EXPECT_EQ(GetWindowLongA(control, GWL_STYLE), static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE));
  }
  EXPECT_EQ(ChildWindowAt(counters, 11), nullptr);
}

TEST_F(ErrorCountersWindowTest, EachRefreshShowsTheCountersInOrder) {
  BusCounters = {40, 3, 36, 2, 0};
  // One millisecond short of the first refresh the placeholders still stand; the next Wait
  // completes the 200 ms.
  Wait(199);
  EXPECT_EQ(ShownValues(), Texts(5, "---"));
  Wait(1);
  EXPECT_EQ(ShownValues(), (Texts{"40", "3", "36", "2", "0"}));
  // The lowest int is written as a difference because 2147483648 does not fit an int. With its
  // sign it takes 11 characters, the longest text a 32-bit counter can need.
  BusCounters = {-2147483647 - 1, 2147483647, 0, 7, 0};
  Wait(200);
  EXPECT_EQ(ShownValues(), (Texts{"-2147483648", "2147483647", "0", "7", "0"}));
}

TEST_F(ErrorCountersWindowTest, ClosingStopsTheRefreshAndGivesTheOwnerBack) {
  for (const bool byOk : {true, false}) {
    SCOPED_TRACE(byOk ? "OK" : "close box");
    ASSERT_NE(counters, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner));
    ASSERT_TRUE(byOk ? ClickDialogItem(counters, 102) : CloseWithCloseBox(counters));
    ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(counters));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(QuitPosted());
    // Five refresh periods pass without a single message to handle, so the timer went with the
    // window.
    StepTestClock(1000);
    EXPECT_EQ(ProcessPendingMessages(), 0);
    // Gives the second pass a window of its own to close by the close box.
    OpenErrorCountersWindow(owner);
    counters = FindTopLevelWindow("Error Counters - Telvorant");
  }
}

}  // namespace
