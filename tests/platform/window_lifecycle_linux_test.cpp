// Window classes, creation and destruction: the creation parameter, failing
// creations, the extra value, parent and owner, and the order of WM_DESTROY.
#include <string>

#include "tests/platform/window_test_fixture.h"

namespace {

using WindowLifecycleTest = WindowTest;

// Walks MessageLog from front to back, so the result keeps the order in which WM_DESTROY was
// logged. A window of a class with its own procedure, such as BUTTON, leaves no entry here. The
// log also holds whatever was destroyed earlier in the test, so clear it just before the
// DestroyWindow call to be examined.
std::vector<HWND> DestroyedInOrder() {
  std::vector<HWND> order;
  for (const LoggedMessage& logged : MessageLog) {
    if (logged.message == WM_DESTROY) {
      order.push_back(logged.window);
    }
  }
  return order;
}

TEST_F(WindowLifecycleTest, CreationParameterReachesCreateStruct) {
  int marker = 0;
  LPVOID seen = nullptr;
  std::string className;
  Handler = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_CREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      seen = creation->lpCreateParams;
      // Copying the name into a string during WM_CREATE means the check after creation does not
      // depend on how long the structure's pointer stays valid.
      className = creation->lpszClass;
    }
    return std::nullopt;
  };
  // The class name is spelled in lower case on purpose: the lookup must still find the class, and
  // the create structure must report the caller's own spelling.
  const HWND window = CreateWindowExA(0, "testwindow", "T", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, &marker);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(seen, &marker);
  EXPECT_EQ(className, "testwindow");
  EXPECT_EQ(MessageLog.front().message, static_cast<UINT>(WM_NCCREATE));
}

TEST_F(WindowLifecycleTest, MinusOneFromCreateFailsTheCreationAfterDestroying) {
  HWND created = nullptr;
  Handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE) {
      created = window;
      // The child exists before the handler refuses, so the failing creation also has a control to
      // clean up.
      AddControl(window, "BUTTON", "child", 5);
      return -1;
    }
    return std::nullopt;
  };
  // The caller gets null, but the handle captured during WM_CREATE was a real window. The checks
  // below use it to show that the failure ran the normal destruction, with WM_DESTROY and
  // WM_NCDESTROY arriving once and no top-level window left over.
  EXPECT_EQ(CreateWindowExA(0, kTestClass, "T", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  ASSERT_NE(created, nullptr);
  EXPECT_FALSE(IsWindow(created));
  EXPECT_EQ(Received(created, WM_DESTROY).size(), 1u);
  EXPECT_EQ(Received(created, WM_NCDESTROY).size(), 1u);
  EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(WindowLifecycleTest, ExtraValueAtIndexZeroHoldsAnAddress) {
  const HWND window = OpenWindow();
  EXPECT_EQ(GetWindowLongA(window, 0), 0);
  int record = 0;
  const auto address = reinterpret_cast<LONG_PTR>(&record);
  // SetWindowLongA returns the previous value, which is the 0 read above. The full LONG_PTR must
  // survive the round trip: cut to 32 bits, the address of a stack variable on a 64-bit system
  // would no longer compare equal.
  EXPECT_EQ(SetWindowLongA(window, 0, address), 0);
  EXPECT_EQ(GetWindowLongA(window, 0), address);
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(window, 0)), &record);
  EXPECT_EQ(GetWindowLongA(window, 4), 0) << "4 extra bytes give index 0 only";
}

TEST_F(WindowLifecycleTest, ClassRegistrationRules) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = 48;  // as written for 32-bit Windows
  windowClass.lpfnWndProc = LoggingProcedure;
  windowClass.lpszClassName = "TestWindow";
  // This refusal alone says nothing about the size of 48, because the name is already taken. The
  // same structure succeeding as "OTHER" proves that 48 is accepted.
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "names compare without case";
  windowClass.lpszClassName = "OTHER";
  EXPECT_NE(RegisterClassExA(&windowClass), 0);
  windowClass.cbSize = 12;
  // A fresh name leaves the size of 12 as the one thing that can make this registration fail.
  windowClass.lpszClassName = "THIRD";
  EXPECT_EQ(RegisterClassExA(&windowClass), 0);

  const HWND window = OpenWindow();
  // The order matters: the class cannot go while a window uses it, it can go once that window is
  // destroyed, and from then on creating a window by its name gives null.
  EXPECT_FALSE(UnregisterClassA(kTestClass, nullptr)) << "a window of the class exists";
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA(kTestClass, nullptr));
  EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST_F(WindowLifecycleTest, ParentOwnerAndIdentifiers) {
  const HWND owner = OpenWindow("owner");
  const HWND button = AddControl(owner, "BUTTON", "b", 42);
  // The owner argument is the button, a child window. Ownership climbs from it to the top-level
  // window around it, so the popup ends up owned by the window titled "owner".
  const HWND popup = OpenWindow("popup", WS_POPUP | WS_CAPTION, button);
  // This style has neither WS_POPUP nor WS_CHILD, which makes the window overlapped. It still has
  // an owner, but GetParent reports null for it, unlike for the popup.
  const HWND overlapped = OpenWindow("overlapped", WS_SYSMENU, owner);

  EXPECT_EQ(GetParent(button), owner);
  EXPECT_EQ(GetWindow(button, GW_OWNER), nullptr);
  EXPECT_EQ(GetDlgCtrlID(button), 42);
  EXPECT_EQ(GetDlgItem(owner, 42), button);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner) << "the owner is the top-level window";
  EXPECT_EQ(GetParent(popup), owner) << "a popup's parent is its owner";
  EXPECT_EQ(GetWindow(overlapped, GW_OWNER), owner);
  EXPECT_EQ(GetParent(overlapped), nullptr);
  // WS_CAPTION consists of two bits, so the masked style is compared with the whole value; a test
  // for nonzero would also pass with just a border.
  EXPECT_EQ(GetWindowLongA(overlapped, GWL_STYLE) & WS_CAPTION, static_cast<LONG_PTR>(WS_CAPTION))
      << "overlapped windows always get a caption";
  EXPECT_EQ(CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr)
      << "a child needs a parent";
}

TEST_F(WindowLifecycleTest, DestroyingGoesOwnedFirstThenParentBeforeChildren) {
  const HWND main = OpenWindow("main");
  const HWND first = AddControl(main, "BUTTON", "1", 1);
  // For a child window the menu argument carries the control identifier, here 2, which is why an
  // integer is cast to HMENU.
  const HWND panel = CreateWindowExA(0, kTestClass, "panel", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                     main, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  const HWND inner = CreateWindowExA(0, kTestClass, "inner", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5,
                                     panel, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  const HWND owned = OpenWindow("owned", WS_POPUP, main);
  const HWND ownedChild = CreateWindowExA(0, kTestClass, "oc", WS_CHILD, 0, 0, 5, 5, owned,
                                          reinterpret_cast<HMENU>(4), nullptr, nullptr);
  std::vector<bool> childrenAliveAtParentDestroy;
  Handler = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_DESTROY && window == main) {
      // Whether the children are alive has to be sampled inside main's WM_DESTROY, since their
      // handles are dead by the time DestroyWindow returns. This also covers the BUTTON child,
      // which the log cannot show.
      childrenAliveAtParentDestroy = {IsWindow(first) != 0, IsWindow(panel) != 0};
    }
    return std::nullopt;
  };
  MessageLog.clear();
  EXPECT_TRUE(DestroyWindow(main));

  // Main owns "owned", so that window and its child go first. Main follows, then panel, then
  // panel's child inner: a parent is told before its children at both levels.
  EXPECT_EQ(DestroyedInOrder(), (std::vector<HWND>{owned, ownedChild, main, panel, inner}))
      << "BUTTON's own procedure is not logged";
  EXPECT_EQ(childrenAliveAtParentDestroy, (std::vector<bool>{true, true}));
  for (HWND window : {main, first, panel, inner, owned, ownedChild}) {
    EXPECT_FALSE(IsWindow(window));
  }
  EXPECT_FALSE(DestroyWindow(main)) << "a stale handle is refused";
  EXPECT_EQ(SendMessageA(main, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(WindowLifecycleTest, CloseBoxClosesThroughDefaultHandling) {
  // The handler captures this flag by reference, so clearing it later changes the behaviour
  // without installing a new handler.
  bool refuse = true;
  Handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CLOSE && refuse) {
      return 0;
    }
    return std::nullopt;
  };
  const HWND window = OpenWindow();
  ASSERT_TRUE(CloseWithCloseBox(window));
  ProcessPendingMessages();
  EXPECT_EQ(Received(window, WM_CLOSE).size(), 1u);
  EXPECT_TRUE(IsWindow(window)) << "a handler that keeps WM_CLOSE keeps the window";

  refuse = false;
  ASSERT_TRUE(CloseWithCloseBox(window));
  ProcessPendingMessages();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLifecycleTest, DestroyedWindowsTimersAndQueuedMessagesGoWithIt) {
  const HWND window = OpenWindow();
  SetTimer(window, 7, 100, nullptr);
  PostMessageA(window, WM_USER, 1, 2);
  Handler = [&](HWND target, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (target == window && message == WM_DESTROY) {
      // This timer is set when destruction is already under way. Timers must therefore be dropped
      // after WM_DESTROY has been handled, or timer 8 would outlive its window.
      SetTimer(window, 8, 100, nullptr);
    }
    return std::nullopt;
  };
  DestroyWindow(window);
  MessageLog.clear();
  // 500 ms is five periods of either timer, so a surviving one would be due. The log was cleared
  // after the destruction, so anything in it now would have come from a leftover timer or from the
  // WM_USER posted earlier.
  StepTestClock(500);
  EXPECT_EQ(ProcessPendingMessages(), 0);
  EXPECT_TRUE(MessageLog.empty());
  EXPECT_FALSE(KillTimer(window, 7));
  EXPECT_FALSE(KillTimer(window, 8)) << "a timer set while handling WM_DESTROY dies too";
}

TEST_F(WindowLifecycleTest, DestroyingTheFocusedWindowGivesTheFocusToAnEnabledOwner) {
  const HWND owner = OpenWindow("owner");
  const HWND popup = OpenWindow("popup", WS_POPUP | WS_CAPTION, owner);
  // The popup was opened last and holds the focus, which the next step depends on: destroying a
  // window without the focus would prove nothing about where it goes.
  EXPECT_EQ(GetFocus(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetFocus(), owner);
}

}  // namespace
