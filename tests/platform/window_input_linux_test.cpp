// The operator's input: refused by disabled and hidden windows, WM_ENABLE on
// each change of the enabled state, focus, and Tab as the setup window uses it.
#include <tuple>

#include "tests/platform/window_test_fixture.h"

namespace {

// Gives each test a window with a button, an edit field and a list that holds one item, so that
// every kind of input has a control to take it.
class WindowInputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window = OpenWindow();
    button = AddControl(window, "BUTTON", "Start!", 101);
    edit = AddControl(window, "EDIT", "", 103);
    list = AddControl(window, "LISTBOX", "", 100, LBS_NOTIFY);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Lab A"));
  }

  // Every kind of input to the window's controls; each true when taken.
  std::vector<bool> TryAllInput() {
    // A braced list is evaluated from left to right, so the inputs are tried in this order. The
    // close box comes last because it may take the window away from the others.
    return {ClickControl(button), TypeText(edit, "x"), ChooseItem(list, 0), FocusControl(edit),
            PressTab(window), CloseWithCloseBox(window)};
  }

  HWND window = nullptr;
  HWND button = nullptr;
  HWND edit = nullptr;
  HWND list = nullptr;
};

// One false for each of the six inputs that TryAllInput tries.
const std::vector<bool> kAllRefused(6, false);

TEST_F(WindowInputTest, DisabledWindowTakesNoInput) {
  EnableWindow(window, FALSE);
  EXPECT_EQ(TryAllInput(), kAllRefused);
  ProcessPendingMessages();
  EXPECT_TRUE(Commands(window).empty());
  // The close box was tried as well, so the window still being there shows that it was refused.
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(ControlText(edit), "");
  EXPECT_FALSE(ControlModified(edit));
  // A control takes input only if its parent does too. Disabling the parent leaves the child's own
  // flag as it was, so the child works again once the parent is enabled.
  EXPECT_FALSE(ControlTakesInput(button));
  EXPECT_TRUE(ControlEnabled(button)) << "its own flag is untouched";
}

TEST_F(WindowInputTest, HiddenWindowTakesNoInput) {
  // The window stays enabled here: being hidden is enough to refuse input.
  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(TryAllInput(), kAllRefused);
}

TEST_F(WindowInputTest, DisabledControlTakesNoInputOthersDo) {
  for (HWND control : {button, edit, list}) {
    EnableWindow(control, FALSE);
  }
  EXPECT_FALSE(ClickControl(button));
  EXPECT_FALSE(TypeText(edit, "x"));
  EXPECT_FALSE(ChooseItem(list, 0));
  EXPECT_FALSE(FocusControl(edit));
  // Tab and the close box are input to the window itself, which is still enabled.
  EXPECT_TRUE(PressTab(window));
  EXPECT_TRUE(CloseWithCloseBox(window));
}

TEST_F(WindowInputTest, ClickSendsNothingWhenDisabledBeforeItIsDispatched) {
  // Both clicks are accepted while the button is enabled, and wait in the queue together.
  ASSERT_TRUE(ClickControl(button));
  ASSERT_TRUE(ClickControl(button));
  Handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND) {
      // Runs while the first click is being handled, so the second click finds the button disabled
      // when its turn comes. That leaves one command, not two.
      EnableWindow(button, FALSE);  // as "|>" disables itself when a start succeeds
    }
    return std::nullopt;
  };
  ProcessPendingMessages();
  EXPECT_EQ(Commands(window), (std::vector<WPARAM>{101}));
}

// EnableWindow returns whether the window was disabled before the call, not whether the call
// worked. Of the four calls the first and third change nothing, so two messages are left.
TEST_F(WindowInputTest, EnableWindowSendsWmEnableOnChangeOnly) {
  EXPECT_FALSE(EnableWindow(window, TRUE)) << "was enabled";
  EXPECT_TRUE(Received(window, WM_ENABLE).empty());
  EXPECT_FALSE(EnableWindow(window, FALSE));
  EXPECT_TRUE(EnableWindow(window, FALSE)) << "was disabled";
  EXPECT_TRUE(EnableWindow(window, TRUE));
  const std::vector<LoggedMessage> enables = Received(window, WM_ENABLE);
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(enables[1].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(WindowInputTest, DisablingTheWindowWithTheFocusDropsIt) {
  // The focus is in a child of the window that gets disabled, so the loss has to reach down to
  // children.
  SetFocus(edit);
  EnableWindow(window, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowInputTest, FocusMovesWithMessages) {
  // Opening the window has already moved the focus, so those messages are thrown away before
  // counting.
  MessageLog.clear();
  EXPECT_EQ(SetFocus(edit), window) << "a shown window takes the focus";
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Received(window, WM_KILLFOCUS).size(), 1u);
  ClickControl(button);
  ProcessPendingMessages();
  EXPECT_EQ(GetFocus(), button) << "a click focuses the button";
}

TEST_F(WindowInputTest, TabReachesTheWindowAsKeyDown) {
  SetFocus(edit);
  // The focus is in the edit field, yet the key is looked for at the window below, where the
  // program handles Tab.
  ASSERT_TRUE(PressTab(edit));
  ProcessPendingMessages();
  const std::vector<LoggedMessage> keys = Received(window, WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].wParam, VK_TAB);
  EXPECT_EQ(Received(window, WM_CHAR).size(), 1u) << "TranslateMessage makes the character";
  EXPECT_EQ(GetFocus(), edit) << "default handling moves nothing";
}

class WindowTabOrderTest : public WindowTest {};

// Walks the tab stops of a window that handles Tab itself. The labels, the radio button and the
// "Set" button are made without WS_TABSTOP and have to be passed over.
TEST_F(WindowTabOrderTest, NextTabItemFollowsCreationOrderOverEnabledTabStops) {
  const HWND dialog = OpenWindow("channel3 - Program Setup - Telvorant", WS_POPUP | WS_CAPTION);
  AddControl(dialog, "STATIC", "N", -1);
  const HWND kind = AddControl(dialog, "COMBOBOX", "", 202, CBS_DROPDOWNLIST | WS_TABSTOP);
  const HWND current = AddControl(dialog, "EDIT", "", 203, WS_TABSTOP);
  const HWND lower = AddControl(dialog, "EDIT", "", 204, WS_TABSTOP);
  AddControl(dialog, "BUTTON", "", 201, BS_AUTORADIOBUTTON | WS_GROUP);
  const HWND rate = AddControl(dialog, "EDIT", "", 120, WS_TABSTOP | WS_GROUP);
  AddControl(dialog, "BUTTON", "Set", 104);
  Handler = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (window == dialog && message == WM_KEYDOWN && wParam == VK_TAB) {
      // FALSE asks for the next stop and TRUE for the one before. The search starts from the
      // control that has the focus now.
      SetFocus(GetNextDlgTabItem(dialog, GetFocus(), FALSE));
      return 0;
    }
    return std::nullopt;
  };
  EnableWindow(current, FALSE);

  std::vector<HWND> visited;
  // Three stops are left once one field is disabled, so the fourth press has to come round to the
  // first.
  for (int press = 0; press < 4; ++press) {
    PressTab(dialog);
    ProcessPendingMessages();
    visited.push_back(GetFocus());
  }
  EXPECT_EQ(visited, (std::vector<HWND>{kind, lower, rate, kind}))
      << "from the window itself to the first stop, skipping the disabled field, wrapping";
  // Going back from the first stop wraps to the last one, and with no control given the search
  // begins at the first.
  EXPECT_EQ(GetNextDlgTabItem(dialog, kind, TRUE), rate);
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), kind);
}

}  // namespace

class WindowMouseTest : public WindowTest {};

// Sends a drag, a double click and a turn of the wheel, then compares every mouse message with its
// buttons and its point, in order.
TEST_F(WindowMouseTest, MouseMessagesCarryThePointAndTheButton) {
  const HWND window = OpenWindow();
  ASSERT_TRUE(DragMouse(window, 10, 20, -5, 300));
  ASSERT_TRUE(DoubleClickMouse(window, 7, 8));
  ASSERT_TRUE(TurnWheel(window, 30, 40, -2));
  ProcessPendingMessages();
  std::vector<std::tuple<UINT, WPARAM, int, int>> mouse;
  for (const LoggedMessage& logged : MessageLog) {
    // The message numbers of the mouse lie together from WM_MOUSEMOVE to WM_MOUSEWHEEL, so this
    // range leaves out focus, paint and other traffic.
    if (logged.window == window && logged.message >= WM_MOUSEMOVE &&
        logged.message <= WM_MOUSEWHEEL) {
      // The macros read each half as a signed number. LOWORD would turn the drag's x of -5 into
      // 65531.
      mouse.emplace_back(logged.message, logged.wParam, GET_X_LPARAM(logged.lParam),
                         GET_Y_LPARAM(logged.lParam));
    }
  }
  // Wheel messages carry a point on the screen, while the other mouse messages here carry one
  // inside the window, so the expected point is converted.
  POINT wheelPoint{30, 40};
  ClientToScreen(window, &wheelPoint);
  // Two notches back are -2 * 120 = -240. The turn goes in the high word as 16 bits, 0xFF10, and
  // the low word is 0 because no button is held.
  const WPARAM wheelTurn = MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA));
  // Without CS_DBLCLKS the second press of a double click is a plain press.
  const std::vector<std::tuple<UINT, WPARAM, int, int>> expected{
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20}, {WM_MOUSEMOVE, MK_LBUTTON, -5, 300},
      {WM_LBUTTONUP, 0, -5, 300},           {WM_LBUTTONDOWN, MK_LBUTTON, 7, 8},
      {WM_LBUTTONUP, 0, 7, 8},              {WM_LBUTTONDOWN, MK_LBUTTON, 7, 8},
      {WM_LBUTTONUP, 0, 7, 8},              {WM_MOUSEWHEEL, wheelTurn, wheelPoint.x, wheelPoint.y}};
  EXPECT_EQ(mouse, expected);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheelTurn), -240);
}

TEST_F(WindowMouseTest, ClassWithDoubleClicksGetsThem) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // Windows sends WM_LBUTTONDBLCLK only to classes with this style, so the test registers a class
  // of its own.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = LoggingProcedure;
  windowClass.lpszClassName = "DOUBLECLICKS";
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  const HWND window = CreateWindowExA(0, "DOUBLECLICKS", "", WS_CAPTION, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
  // The window is made without WS_VISIBLE, and a hidden window refuses input, so it has to be
  // shown first.
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(DoubleClickMouse(window, 1, 2));
  ProcessPendingMessages();
  // The second press arrives as the double click in place of a plain press, so one of each is
  // left.
  EXPECT_EQ(Received(window, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Received(window, WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(WindowMouseTest, OnlyASizingFrameIsResizedByTheOperator) {
  const HWND fixed = OpenWindow();
  EXPECT_FALSE(ResizeWindow(fixed, 500, 400));
  // WS_OVERLAPPEDWINDOW includes WS_THICKFRAME, the frame an operator can drag. The first window
  // has none and refuses.
  const HWND sizable = OpenWindow("Sizable", WS_OVERLAPPEDWINDOW);
  // Opening a window may send WM_SIZE too, so the log is emptied to count only the resize.
  MessageLog.clear();
  ASSERT_TRUE(ResizeWindow(sizable, 500, 400));
  RECT client{};
  GetClientRect(sizable, &client);
  // The size given is that of the client area without the frame, and WM_SIZE carries the same two
  // numbers, width in the low word and height in the high word.
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 400);
  ProcessPendingMessages();
  const std::vector<LoggedMessage> sized = Received(sizable, WM_SIZE);
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_EQ(sized[0].lParam, MAKELPARAM(500, 400));
}
