// Outer and client rectangles, moving, sizing and showing, as the windows
// place themselves and their controls.
#include <ostream>

#include "tests/platform/window_test_fixture.h"

// RECT lives in the global namespace, so its comparison must too.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the four edges instead of raw bytes. Like the comparison, it must
// be in RECT's own namespace to be found.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using WindowPlacementTest = WindowTest;

RECT RectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A client rectangle starts at 0, 0, so its right and bottom are also the client width and height.
// RectOf gives screen coordinates instead, so the two can be compared in size but not in position.
RECT ClientOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

TEST_F(WindowPlacementTest, FramesFollowTheStyles) {
  struct Case {
    DWORD exStyle;
    DWORD style;
    // Both values are totals over opposite sides. A caption frame takes 3 on the left and 3 on the
    // right, and 22 above plus 3 below, giving 6 and 25.
    LONG frameWidth;
    LONG frameHeight;
  };
  const Case cases[] = {
      {0, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 6, 25},  // main window
      {WS_EX_DLGMODALFRAME, WS_SYSMENU, 6, 25},               // profile list: overlapped
      {WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU, 6, 25},
      {0, WS_POPUP, 0, 0},
      {0, WS_POPUP | WS_BORDER, 2, 2},
      {0, WS_OVERLAPPEDWINDOW, 8, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const HWND window = CreateWindowExA(c.exStyle, kTestClass, "", c.style, 10, 20, 280, 200,
                                        nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RectOf(window), (RECT{10, 20, 290, 220}));
    // For the first case the client area is 280 - 6 = 274 wide and 200 - 25 = 175 high.
    EXPECT_EQ(ClientOf(window), (RECT{0, 0, 280 - c.frameWidth, 200 - c.frameHeight}));
    DestroyWindow(window);
  }
}

TEST_F(WindowPlacementTest, ChildrenArePlacedInTheParentsClientArea) {
  const HWND window = CreateWindowExA(0, kTestClass, "", WS_CAPTION, 100, 50, 590, 130, nullptr,
                                      nullptr, nullptr, nullptr);
  const HWND button = AddControl(window, "BUTTON", "Setup", 108, 0, 415, 48, 40, 20);
  EXPECT_EQ(ControlRect(button), (RECT{415, 48, 455, 68}));
  // The parent's corner is at 100, 50 and its frame adds 3 and 22, so the button's corner at 415,
  // 48 lands at 518, 120 on the screen.
  EXPECT_EQ(RectOf(button), (RECT{100 + 3 + 415, 50 + 22 + 48, 100 + 3 + 455, 50 + 22 + 68}));
  const HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD, 5, 5, 45, 20, window,
                                     reinterpret_cast<HMENU>(3), nullptr, nullptr);
  // The client edge takes 2 on each side, which leaves 45 - 4 = 41 by 20 - 4 = 16.
  EXPECT_EQ(ClientOf(field), (RECT{0, 0, 41, 16}));
  POINT point{0, 0};
  // The button has no frame, so its client origin is its outer corner, 518 on the screen.
  // Converting back through the parent subtracts 100 + 3 and gives 415 again.
  ClientToScreen(button, &point);
  EXPECT_EQ(point.x, 518);
  ScreenToClient(window, &point);
  EXPECT_EQ(point.x, 415);

  const HWND panel = CreateWindowExA(0, kTestClass, "", WS_CHILD | WS_BORDER, 5, 5, 50, 50, window,
                                     reinterpret_cast<HMENU>(4), nullptr, nullptr);
  MessageLog.clear();
  MoveWindow(panel, 20, 30, 50, 50, FALSE);
  const std::vector<LoggedMessage> moves = Received(panel, WM_MOVE);
  ASSERT_EQ(moves.size(), 1u);
  // WM_MOVE reports the client corner, not the outer one. The panel's one-pixel border turns the
  // requested 20, 30 into 21, 31.
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(21, 31)) << "a child's client corner in its parent's";
}

TEST_F(WindowPlacementTest, MoveWindowSendsSizeAndKeepsTheFrame) {
  const HWND window = CreateWindowExA(0, kTestClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 30,
                                      40, 480, 320, nullptr, nullptr, nullptr, nullptr);
  MessageLog.clear();
  // Sizing for a client area of 335 x 325, as the program setup window does.
  const RECT outer = RectOf(window);
  const RECT client = ClientOf(window);
  // Outer size minus client size is the frame, which is added to the wanted client size. Here the
  // client is 474 x 295, so the new outer size is 335 + 480 - 474 = 341 by 325 + 320 - 295 = 350.
  // Using client.right and client.bottom as sizes relies on the client rectangle starting at 0, 0.
  MoveWindow(window, outer.left, outer.top, 335 + (outer.right - outer.left) - client.right,
             325 + (outer.bottom - outer.top) - client.bottom, FALSE);
  EXPECT_EQ(ClientOf(window), (RECT{0, 0, 335, 325}));
  const std::vector<LoggedMessage> sizes = Received(window, WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(335, 325));
  EXPECT_TRUE(Received(window, WM_MOVE).empty()) << "the corner stayed";
}

TEST_F(WindowPlacementTest, SetWindowPosMovesShowsAndKeepsTheSize) {
  const HWND owner = OpenWindow("owner");
  const HWND window = CreateWindowExA(0, kTestClass, "", WS_POPUP | WS_CAPTION, 30, 40, 341, 350,
                                      owner, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  SetWindowPos(window, owner, 200, 60, 341, 350, SWP_SHOWWINDOW);
  EXPECT_EQ(RectOf(window), (RECT{200, 60, 541, 410}));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), window) << "showing activates";
  // SWP_NOMOVE makes the 0, 0 position irrelevant, so only the size changes. The next call does
  // the reverse: SWP_NOSIZE must keep the 10 x 10 size although zeros are passed for it.
  SetWindowPos(window, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(RectOf(window), (RECT{200, 60, 210, 70}));
  SetWindowPos(window, nullptr, 5, 6, 0, 0, SWP_NOSIZE);
  EXPECT_EQ(RectOf(window), (RECT{5, 6, 15, 16}));
}

TEST_F(WindowPlacementTest, DefaultPositionAndVisibility) {
  const HWND first = CreateWindowExA(0, kTestClass, "", WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT,
                                     250, 225, nullptr, nullptr, nullptr, nullptr);
  // CW_USEDEFAULT is given for x alone here and for both coordinates above; both forms must choose
  // a default position.
  const HWND second = CreateWindowExA(0, kTestClass, "", WS_CAPTION | WS_VISIBLE, CW_USEDEFAULT, 0,
                                      250, 225, nullptr, nullptr, nullptr, nullptr);
  const RECT a = RectOf(first);
  const RECT b = RectOf(second);
  EXPECT_EQ(a.right - a.left, 250);
  EXPECT_EQ(a.bottom - a.top, 225);
  EXPECT_NE(a.left, b.left) << "default positions cascade";
  EXPECT_FALSE(IsWindowVisible(first));
  EXPECT_TRUE(IsWindowVisible(second)) << "WS_VISIBLE shows after creation";
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded,
  // so the first call gives FALSE and the second TRUE.
  EXPECT_EQ(ShowWindow(first, SW_SHOW), FALSE);
  EXPECT_EQ(ShowWindow(first, SW_SHOW), TRUE);
}

TEST_F(WindowPlacementTest, WindowIsNotVisibleWhileItIsBeingCreated) {
  // Starts as true so that the test fails if the handler does not run at all.
  bool visibleDuringCreate = true;
  Handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE) {
      visibleDuringCreate = IsWindowVisible(window) != FALSE;
    }
    return std::nullopt;
  };
  CreateWindowExA(0, kTestClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                  nullptr);
  EXPECT_FALSE(visibleDuringCreate);
}

TEST_F(WindowPlacementTest, StatusBarSitsAlongTheBottomAfterEachSize) {
  const HWND window = CreateWindowExA(0, kTestClass, "", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                      0, 0, 590, 355, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  // The bar is created with no position or size and has to place itself. The client area is 584 x
  // 330, so the bar covers 310 to 330.
  const HWND bar = AddControl(window, "msctls_statusbar32", "", 195, 0, 0, 0, 0, 0);
  const RECT client = ClientOf(window);
  EXPECT_EQ(ControlRect(bar), (RECT{0, client.bottom - 20, client.right, client.bottom}));
  EXPECT_GT(client.bottom - 20, 295) << "below the tenth row";

  Handler = [&](HWND target, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (target == window && message == WM_SIZE) {
      // The parent passes its WM_SIZE on, and the bar lays itself out again from the parent's
      // current client area; the zero lParam carries no size.
      SendDlgItemMessageA(window, 195, WM_SIZE, 0, 0);
      return 0;
    }
    return std::nullopt;
  };
  MoveWindow(window, 0, 0, 590, 130, FALSE);
  // The client height is now 130 - 25 = 105, which puts the top of the 20-pixel bar at 85.
  EXPECT_EQ(ControlRect(bar), (RECT{0, 85, 584, 105}));

  // Minimizing also sends WM_SIZE, which the handler forwards to the bar. After restoring, the bar
  // must be back at the same rectangle, whatever layout the minimized state gave it.
  MessageLog.clear();
  ASSERT_TRUE(MinimizeWindow(window));
  ProcessPendingMessages();
  ASSERT_TRUE(RestoreWindow(window));
  ProcessPendingMessages();
  const std::vector<LoggedMessage> sizes = Received(window, WM_SIZE);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(ControlRect(bar), (RECT{0, 85, 584, 105}));
}

}  // namespace
