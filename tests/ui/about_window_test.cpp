/*
 * Opens the About window over an owner window and checks its frame, its controls and how the owner
 * is blocked and released. SetUp creates the owner first because OpenAboutWindow takes it, then
 * finds the new window by its title. Closing is driven through the OK button or the close box, and
 * ProcessPendingMessages has to run before the outcome is checked.
 */
#include "ui/about_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/renderer.h"
#include "program_windows_fixture.h"
#include "ui/shared_resources.h"

namespace {

using program_windows::ProgramWindowsTest;

class AboutWindowTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    owner = OpenOwnerWindow(1);
    OpenAboutWindow(owner);
    about = FindTopLevelWindow("About - Telvorant");
  }
  HWND owner = nullptr;
  HWND about = nullptr;
};

TEST_F(AboutWindowTest, ShowsEmblemVersionAndOkAsLaidOut) {
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_EQ(GetWindow(about, GW_OWNER), owner);
  // WS_CAPTION consists of two bits, so the masked style is compared with the full mask; a test
  // for non-zero would pass with just one of them.
  EXPECT_EQ(GetWindowLongA(about, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU),
            static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME);
  RECT outer{};
  GetWindowRect(about, &outer);
  EXPECT_EQ(outer.right - outer.left, 200);
  EXPECT_EQ(outer.bottom - outer.top, 125);

  struct Expected {
    const char* text;
    RECT rect;
    HFONT font;
    HICON image;
  };
  const Expected expected[] = {
      {"OK", {70, 70, 130, 90}, NormalFont, nullptr},
      {"Telvorant 3.0beta-20050119", {10, 50, 190, 65}, NormalFont, nullptr},
      {"", {85, 15, 117, 47}, nullptr, EmblemIcon},
  };
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    const HWND control = ChildWindowAt(about, index);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ControlText(control), expected[index].text);
    const RECT rect = ControlRect(control);
    EXPECT_EQ(rect.left, expected[index].rect.left);
    EXPECT_EQ(rect.top, expected[index].rect.top);
    EXPECT_EQ(rect.right, expected[index].rect.right);
    EXPECT_EQ(rect.bottom, expected[index].rect.bottom);
    EXPECT_EQ(ControlFont(control), expected[index].font);
    EXPECT_EQ(ControlImage(control), expected[index].image);
  }
  EXPECT_EQ(GetDlgCtrlID(ChildWindowAt(about, 0)), 102);
  // The static types are numbers within the mask, not separate flags: SS_CENTER is 1 and SS_ICON
  // is 3, so testing the SS_CENTER bit alone would also accept an icon.
  EXPECT_EQ(GetWindowLongA(ChildWindowAt(about, 1), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  EXPECT_EQ(GetWindowLongA(ChildWindowAt(about, 2), GWL_STYLE) & SS_TYPEMASK, SS_ICON);
  // The loop looks at three children; this catches a fourth.
  EXPECT_EQ(ChildWindowAt(about, 3), nullptr);
}

TEST_F(AboutWindowTest, OwnerIsDisabledWhileOpenAndEnabledAfterEitherWayOfClosing) {
  // Each pass closes the window left by SetUp or by the pass before and opens a new one at its
  // end, which also shows that it can be opened again.
  for (const bool byOk : {true, false}) {
    SCOPED_TRACE(byOk ? "OK" : "close box");
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner));
    ASSERT_TRUE(byOk ? ClickDialogItem(about, 102) : CloseWithCloseBox(about));
    ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindow(owner));
    // Closing this window must not end the program's message loop.
    EXPECT_FALSE(QuitPosted());
    OpenAboutWindow(owner);
    about = FindTopLevelWindow("About - Telvorant");
  }
}

TEST_F(AboutWindowTest, OwnerTakesNoInputWhileOpen) {
  // For a child window the menu argument carries the control's identifier, here 7.
  const HWND ownerButton =
      CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, owner,
                      reinterpret_cast<HMENU>(std::intptr_t{7}), ProgramInstance, nullptr);
  // The button itself is enabled; it takes no click because its parent window is disabled.
  EXPECT_FALSE(ClickControl(ownerButton));
  ClickDialogItem(about, 102);
  ProcessPendingMessages();
  EXPECT_TRUE(ClickControl(ownerButton));
}

}  // namespace
