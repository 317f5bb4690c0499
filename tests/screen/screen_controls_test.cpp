// The windows on a real screen: under an Xvfb of the test's own, a window with
// every control class at the program's sizes is clicked and typed into with
// xdotool, and the messages the program relies on must arrive; message boxes
// and the save-file dialog run in the layer's own loop with timers firing.
// Screenshots are kept in screen-artifacts/ below the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/fltk/fltk_renderer.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"
#include "tests/screen/screen_session.h"

// Last: X.h names constants that the layer's headers use as names.
#include <X11/Xlib.h>

// Under LeakSanitizer: fontconfig, which FLTK draws text with, keeps its
// caches until the program ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// One logged message. The lParam is left out because no check here reads it.
struct Received {
  UINT message;
  WPARAM wParam;
};

// Grows for the whole of a test and is cleared only in SetUp, so a check that something has not
// arrived must come before the step that causes it.
std::vector<Received> Messages;

// Keeps what the program's windows act on and moves the focus on Tab as the
// program setup window does; the test closes the window itself.
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only these three kinds are kept, which leaves out painting, focus and mouse traffic.
  if (message == WM_COMMAND || message == WM_KEYDOWN || message == WM_CLOSE) {
    Messages.push_back({message, wParam});
  }
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    // GetNextDlgTabItem walks the WS_TABSTOP controls in creation order, so from kCurrentField the
    // focus goes to kLowField.
    SetFocus(GetNextDlgTabItem(window, GetFocus(), FALSE));
    return 0;
  }
  if (message == WM_CLOSE) {
    // DefWindowProcA would destroy the window on WM_CLOSE, and the test goes on using it after
    // pressing the close box.
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Compares the whole wParam. A button click has notification code 0 and matches the bare
// identifier, while notifications such as EN_CHANGE need MAKEWPARAM with the identifier and the
// code.
bool WasReceived(UINT message, WPARAM wParam) {
  for (const Received& received : Messages) {
    if (received.message == message && received.wParam == wParam) {
      return true;
    }
  }
  return false;
}

bool WasReceived(UINT message) {
  for (const Received& received : Messages) {
    if (received.message == message) {
      return true;
    }
  }
  return false;
}

constexpr const char* kTestClass = "SCREENTEST";
constexpr const char* kTestTitle = "Screen test - Telvorant";
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

enum ControlId : int {
  kCycleCell = 101,
  kTimeCell = 102,
  kFileCell = 107,
  kSetupButton = 108,
  kStartButton = 109,
  kStopButton = 110,
  kNextButton = 111,
  kViewButton = 112,
  kStatusBar = 195,
  kLinkPicture = 200,
  kKindList = 202,
  kCurrentField = 203,
  kLowField = 204,
  kNextRowField = 403,
  kGoMark1 = 221,
  kGoMark2 = 222,
  kGoMark3 = 223,
  kProfileList = 300,
  kNameField = 301,
  // Given to labels and the divider line, which no message addresses by number.
  kNoId = -1,
};

// Normal and Bold are set with WM_SETFONT after creation; System sends nothing and leaves the
// control with the font it starts with.
enum class Face { Normal, Bold, System };

// The arguments of one CreateWindowExA call plus the font. The order of the table matters:
// controls are created in that order, which sets the Tab order and which radio buttons follow the
// WS_GROUP one.
struct ControlSpec {
  const char* className;
  const char* text;
  DWORD style;
  DWORD exStyle;
  int x;
  int y;
  int width;
  int height;
  int id;
  Face face;
};

// A main-window row, a setup-window row with its "Go" marks, a profile list
// and a name field, and a status bar: the program's controls at its sizes.
const ControlSpec kControls[] = {
    {"STATIC", "Cycle", kChild | SS_CENTER, 0, 70, 30, 40, 15, kNoId, Face::Bold},
    {"STATIC", "Uw,mV", kChild | SS_CENTER, 0, 115, 30, 40, 15, kNoId, Face::Bold},
    {"STATIC", "File", kChild | SS_CENTER, 0, 160, 30, 70, 15, kNoId, Face::Bold},
    {"STATIC", "channel10", kChild | SS_CENTER, 0, 5, 50, 59, 15, kNoId, Face::Bold},
    {"STATIC", "xxx", kChild | SS_CENTER | SS_SUNKEN, 0, 70, 50, 40, 15, kCycleCell, Face::Normal},
    {"STATIC", "12.345", kChild | SS_RIGHT | SS_SUNKEN, 0, 115, 50, 40, 15, kTimeCell, Face::Normal},
    {"STATIC", "run1.tlv", kChild | SS_CENTER | SS_SUNKEN, 0, 160, 50, 70, 15, kFileCell, Face::Normal},
    {"BUTTON", "Setup", kChild, 0, 235, 48, 40, 20, kSetupButton, Face::Normal},
    {"BUTTON", "|>", kChild | BS_ICON, 0, 282, 48, 20, 20, kStartButton, Face::Normal},
    {"BUTTON", "[]", kChild | BS_ICON, 0, 302, 48, 20, 20, kStopButton, Face::Normal},
    {"BUTTON", ">>", kChild | BS_ICON, 0, 322, 48, 20, 20, kNextButton, Face::Normal},
    {"BUTTON", "View", kChild, 0, 350, 48, 40, 20, kViewButton, Face::Normal},
    {"STATIC", "", kChild | SS_ICON, 0, 410, 5, 32, 32, kLinkPicture, Face::Normal},
    {"STATIC", "N", kChild | SS_CENTER, 0, 10, 80, 20, 15, kNoId, Face::Normal},
    {"STATIC", "Go", kChild | SS_CENTER, 0, 30, 80, 20, 15, kNoId, Face::Normal},
    {"STATIC", "Label", kChild | SS_CENTER, 0, 50, 80, 45, 15, kNoId, Face::Normal},
    {"STATIC", "I, mA", kChild | SS_CENTER, 0, 125, 80, 45, 15, kNoId, Face::Normal},
    {"STATIC", "Ulow, mV", kChild | SS_CENTER, 0, 175, 80, 45, 15, kNoId, Face::Normal},
    {"STATIC", "1", kChild | SS_CENTER, 0, 10, 100, 20, 15, kNoId, Face::Normal},
    {"COMBOBOX", "", kChild | CBS_DROPDOWNLIST | WS_TABSTOP, 0, 50, 97, 70, 120, kKindList, Face::Normal},
    {"EDIT", "", kChild | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 125, 97, 45, 20, kCurrentField, Face::Normal},
    {"EDIT", "", kChild | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 175, 97, 45, 20, kLowField, Face::Normal},
    {"EDIT", "", kChild | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 125, 122, 45, 20, kNextRowField, Face::Normal},
    {"BUTTON", "", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0, 30, 125, 20, 15, kGoMark1, Face::System},
    {"BUTTON", "", kChild | BS_AUTORADIOBUTTON, 0, 30, 150, 20, 15, kGoMark2, Face::System},
    {"BUTTON", "", kChild | BS_AUTORADIOBUTTON, 0, 30, 175, 20, 15, kGoMark3, Face::System},
    {"STATIC", "", kChild | SS_SUNKEN, 0, 5, 200, 300, 2, kNoId, Face::System},
    {"STATIC", "Profile name:", kChild, 0, 5, 212, 70, 15, kNoId, Face::Normal},
    {"EDIT", "", kChild | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 75, 210, 200, 20, kNameField, Face::Normal},
    {"LISTBOX", "", kChild | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, WS_EX_CLIENTEDGE, 400, 80, 130, 80, kProfileList, Face::Normal},
    {"msctls_statusbar32", "", kChild, 0, 0, 0, 0, 0, kStatusBar, Face::Normal},
};

// The position in this array becomes the list index, so choosing index 2 picks "Discharge".
const char* const kStepKinds[] = {"Stop", "Charge", "Discharge", "Idle", "Cycle"};
// Unsorted and in mixed case on purpose: LBS_SORT has to order them without regard to case, while
// a plain byte comparison would put "Zeta cell" before "alpha".
const char* const kProfileNames[] = {"Zeta cell", "alpha", "Bravo 2", "charlie"};

// 8 x 8 AND masks, each row a byte and a padding byte; the XOR masks are zero.
constexpr BYTE kPlayRows[] = {0xBF, 0x8F, 0x83, 0x80, 0x80, 0x83, 0x8F, 0xBF};
// All bits 0 means all pixels are black, which gives a solid square.
constexpr BYTE kStopRows[] = {0, 0, 0, 0, 0, 0, 0, 0};
// Two triangles side by side: 0x77 is 01110111, so the first row has black pixels in columns 0 and
// 4, and the rows widen to fully black in the middle.
constexpr BYTE kNextRows[] = {0x77, 0x33, 0x11, 0x00, 0x00, 0x11, 0x33, 0x77};
constexpr WORD kDiscPicture = 2002;

HICON MaskIcon(const BYTE (&rows)[8]) {
  BYTE andMask[16] = {};
  const BYTE xorMask[16] = {};
  for (int row = 0; row < 8; ++row) {
    // Fills the even bytes only. The odd ones stay 0 as padding, since each 8-pixel row takes 16
    // bits.
    andMask[row * 2] = rows[row];
  }
  return CreateIcon(GetModuleHandleA(nullptr), 8, 8, 1, 1, andMask, xorMask);
}

// A red disc with a white rim, as the program's link-down picture.
HICON DiscIcon() {
  std::vector<DWORD> pixels(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The centre of a 32-pixel row lies at 15.5, between two pixels. Doubling the coordinates
      // keeps the arithmetic in whole numbers, with values from -31 to 31.
      const int dx = 2 * x - 31;
      const int dy = 2 * y - 31;
      const int distance = dx * dx + dy * dy;
      if (distance <= 30 * 30) {
        // In doubled units the disc has radius 30 and its red part 25. Pixel (15, 15) gives 1 + 1
        // = 2 and is red; (2, 15) gives 729 + 1 = 730, above 625 but within 900, and is white; (0,
        // 0) gives 1922 and stays transparent.
        pixels[static_cast<size_t>(y * 32 + x)] = distance <= 25 * 25 ? 0xFFD00000 : 0xFFFFFFFF;
      }
    }
  }
  RegisterIconResource(kDiscPicture, 32, 32, pixels.data());
  return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDiscPicture));
}

HFONT FontOf(Face face) {
  const auto normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (face != Face::Bold) {
    return normal;
  }
  LOGFONTA description{};
  GetObjectA(normal, sizeof description, &description);
  // Starting from the stock font's description and changing only the weight keeps the face and
  // height equal to the normal text.
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectA(&description);
}

// Works by control identifier, so it must run after all the controls exist.
void FillControls(HWND window) {
  for (int i = 0; i < 5; ++i) {
    // CB_INSERTSTRING with an explicit index keeps the array's order, whereas the LB_ADDSTRING
    // below lets the list box sort.
    SendDlgItemMessageA(window, kKindList, CB_INSERTSTRING, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(kStepKinds[i]));
  }
  // Starts on "Stop", so that picking another row later is a real change of selection.
  SendDlgItemMessageA(window, kKindList, CB_SETCURSEL, 0, 0);
  for (const char* name : kProfileNames) {
    SendDlgItemMessageA(window, kProfileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendDlgItemMessageA(window, kStartButton, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(MaskIcon(kPlayRows)));
  SendDlgItemMessageA(window, kStopButton, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(MaskIcon(kStopRows)));
  SendDlgItemMessageA(window, kNextButton, BM_SETIMAGE, IMAGE_ICON,
                      reinterpret_cast<LPARAM>(MaskIcon(kNextRows)));
  SendDlgItemMessageA(window, kLinkPicture, STM_SETICON, reinterpret_cast<WPARAM>(DiscIcon()), 0);
  // Right edges of the three parts: 0 to 80, 80 to 126, and -1 for a last part that runs to the
  // end of the bar.
  int partRights[] = {80, 126, -1};
  SendDlgItemMessageA(window, kStatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(partRights));
  SendDlgItemMessageA(window, kStatusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("tick 1"));
  SendDlgItemMessageA(window, kStatusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("COM1"));
  SendDlgItemMessageA(window, kStatusBar, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("wait.."));
}

HWND OpenControlsWindow() {
  const HWND window =
      CreateWindowExA(0, kTestClass, kTestTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 40, 40,
                      590, 280, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  for (const ControlSpec& spec : kControls) {
    const HWND control = CreateWindowExA(
        spec.exStyle, spec.className, spec.text, spec.style, spec.x, spec.y, spec.width,
        spec.height, window, reinterpret_cast<HMENU>(static_cast<intptr_t>(spec.id)),
        GetModuleHandleA(nullptr), nullptr);
    if (spec.face != Face::System) {
      SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.face)), FALSE);
    }
  }
  FillControls(window);
  // Showing comes last, so the window first appears with its controls filled.
  ShowWindow(window, SW_SHOW);
  return window;
}

// The centre of a control in screen coordinates, as xdotool wants it.
std::vector<std::string> PointAt(HWND window, int id, int dx = -1, int dy = -1) {
  RECT rect{};
  GetWindowRect(GetDlgItem(window, id), &rect);
  // A negative offset means the middle of that axis. An offset of 0 or more counts from the
  // control's outer left or top edge, so 0 is still a usable offset.
  const int x = dx >= 0 ? rect.left + dx : (rect.left + rect.right) / 2;
  const int y = dy >= 0 ? rect.top + dy : (rect.top + rect.bottom) / 2;
  return {std::to_string(x), std::to_string(y)};
}

bool Operate(std::vector<std::string> command) {
  command.insert(command.begin(), "xdotool");
  // After the insert, command[1] is the caller's first word, so the flag is set just for commands
  // that begin with search.
  return RunWhilePumping(command, command[1] == "search");
}

bool ClickAt(const std::vector<std::string>& point) {
  // Moving and clicking go out in one xdotool run, so nothing else can move the pointer in between
  // from this test.
  return Operate({"mousemove", point[0], point[1], "click", "1"});
}

// What a window manager sends when the operator presses the close box.
bool PressCloseBox(const char* title) {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  const ::Window root = DefaultRootWindow(display);
  ::Window rootReturn = 0;
  ::Window parentReturn = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  bool sent = false;
  // Lists only the direct children of the root window, so the title is found as long as no window
  // manager has wrapped the window in a frame of its own.
  XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count);
  // Stops at the first window with the title to which the message could be sent; the other names
  // fetched on the way are still freed in the loop.
  for (unsigned int i = 0; i < count && !sent; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strcmp(name, title) == 0) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = children[i];
        // A close request is a WM_PROTOCOLS client message in 32-bit format, with the
        // WM_DELETE_WINDOW atom first and a timestamp second.
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", 0);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", 0));
        close.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the X server delivers the event to the client that created the
        // window, which here is the test program itself over its other connection.
        sent = XSendEvent(display, children[i], 0, NoEventMask, &close) != 0;
      }
      XFree(name);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  // Closing the connection also flushes it, so the event leaves even though there is no XFlush
  // above.
  XCloseDisplay(display);
  return sent;
}

std::string TextOf(HWND window, int id) {
  // Zeroed at the start, so a control that gives no text reads as an empty string.
  char text[256] = {};
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

// One display serves the whole suite. It is owned here from SetUpTestSuite to TearDownTestSuite;
// null means it was not started or failed to start, and in the second case DisplayProblem holds
// the reason.
PrivateDisplay* SharedDisplay = nullptr;
std::string DisplayProblem;

class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Nothing is started when tools are missing. SetUp repeats this check and skips each test.
    if (!MissingScreenTools().empty()) {
      return;
    }
    SharedDisplay = new PrivateDisplay;
    if (!SharedDisplay->Start(&DisplayProblem)) {
      // Reset to null so that SetUp can tell a failed start from a running display.
      delete SharedDisplay;
      SharedDisplay = nullptr;
    }
  }

  static void TearDownTestSuite() {
    delete SharedDisplay;
    SharedDisplay = nullptr;
  }

  void SetUp() override {
    const std::string missing = MissingScreenTools();
    if (!missing.empty()) {
      // Must come before the display check: with tools missing the display is null as well, and
      // the test would fail instead of being skipped.
      GTEST_SKIP() << "screen tests need " << missing << " (scripts/setup installs them)";
    }
    ASSERT_NE(SharedDisplay, nullptr) << DisplayProblem;
    ResetWindowSystem();
    ASSERT_TRUE(UseFltkRenderer()) << "the private display could not be opened";
    Messages.clear();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kTestClass;
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    window_ = OpenControlsWindow();
    ASSERT_NE(window_, nullptr);
    // Waits until the X server shows the window, since a click sent earlier would land on whatever
    // is at that spot.
    ASSERT_TRUE(Operate({"search", "--sync", "--onlyvisible", "--name", kTestTitle}))
        << "the window never showed";
  }

  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the window may not have been
    // created.
    if (window_ != nullptr) {
      DestroyWindow(window_);
      PumpUntil([] { return true; });
    }
    ResetWindowSystem();
  }

  HWND window_ = nullptr;
};

// The steps build on one another in one window with one growing log. Reordering them can break the
// checks that something has not arrived and the count of start button clicks near the end.
TEST_F(ScreenTest, ControlsTurnTheOperatorsInputIntoMessages) {
  ASSERT_TRUE(ClickAt(PointAt(window_, kSetupButton)));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_COMMAND, kSetupButton); }));

  ASSERT_TRUE(ClickAt(PointAt(window_, kStartButton)));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_COMMAND, kStartButton); }));

  const std::vector<std::string> field = PointAt(window_, kCurrentField);
  // Click and typing are chained in one run, so the keys follow the click that focuses the field.
  ASSERT_TRUE(Operate({"mousemove", field[0], field[1], "click", "1", "type", "--delay", "30", "1500"}));
  EXPECT_TRUE(PumpUntil([this] { return TextOf(window_, kCurrentField) == "1500"; }))
      << TextOf(window_, kCurrentField);
  EXPECT_TRUE(SendDlgItemMessageA(window_, kCurrentField, EM_GETMODIFY, 0, 0) != 0);
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_COMMAND, MAKEWPARAM(kCurrentField, EN_CHANGE)); }));

  // Escape closes nothing; the Tab after it reaches the window as a key, and
  // the focus the window moves on it takes the next typing.
  ASSERT_TRUE(Operate({"key", "Escape", "Tab"}));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_KEYDOWN, VK_TAB); }));
  // Has to stand before PressCloseBox, because the log is not cleared in between.
  EXPECT_FALSE(WasReceived(WM_CLOSE));
  EXPECT_TRUE(IsWindowVisible(window_));
  // No click comes first: the digit goes wherever Tab left the focus, so finding it in kLowField
  // proves the move.
  ASSERT_TRUE(Operate({"type", "7"}));
  EXPECT_TRUE(PumpUntil([this] { return TextOf(window_, kLowField) == "7"; }))
      << TextOf(window_, kLowField);
  EXPECT_EQ(TextOf(window_, kCurrentField), "1500");

  ASSERT_TRUE(PressCloseBox(kTestTitle));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_CLOSE); }));

  ASSERT_TRUE(ClickAt(PointAt(window_, kGoMark2)));
  EXPECT_TRUE(PumpUntil([this] {
    // RecordingProcedure does nothing for this identifier; BS_AUTORADIOBUTTON has to check itself
    // on the click.
    return SendDlgItemMessageA(window_, kGoMark2, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }));
  EXPECT_EQ(SendDlgItemMessageA(window_, kGoMark1, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // Sorted: alpha, Bravo 2, charlie, Zeta cell; the second row is "Bravo 2".
  ASSERT_TRUE(ClickAt(PointAt(window_, kProfileList, 30, 23)));
  EXPECT_TRUE(PumpUntil([this] {
    // Indexes count from 0, so 1 is the second row.
    return SendDlgItemMessageA(window_, kProfileList, LB_GETCURSEL, 0, 0) == 1;
  }));
  EXPECT_TRUE(WasReceived(WM_COMMAND, MAKEWPARAM(kProfileList, LBN_SELCHANGE)));

  // The list drops below the closed control in rows of 15 pixels.
  ASSERT_TRUE(ClickAt(PointAt(window_, kKindList, 30, 10)));
  ASSERT_TRUE(KeepScreenshot("drop-down.png"));
  // The offset is 20 for the closed control, 1 for the list's border, 30 for two rows and 7 to
  // reach the middle of the third: 58 pixels down, on index 2.
  ASSERT_TRUE(ClickAt(PointAt(window_, kKindList, 30, 20 + 1 + 2 * 15 + 7)));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_COMMAND, MAKEWPARAM(kKindList, CBN_SELCHANGE)); }));
  EXPECT_EQ(SendDlgItemMessageA(window_, kKindList, CB_GETCURSEL, 0, 0), 2);

  // A running channel's start button: pushed and disabled, it takes no click.
  SendDlgItemMessageA(window_, kStartButton, BM_SETSTATE, TRUE, 0);
  EnableWindow(GetDlgItem(window_, kStartButton), FALSE);
  PumpUntil([] { return true; });
  ASSERT_TRUE(ClickAt(PointAt(window_, kStartButton)));
  // The second click acts as a marker. Once its command has arrived, the earlier click on the
  // disabled button has been dealt with too, so the count below is not taken too soon.
  ASSERT_TRUE(ClickAt(PointAt(window_, kViewButton)));
  EXPECT_TRUE(PumpUntil([] { return WasReceived(WM_COMMAND, kViewButton); }));
  // The one command comes from the click at the start of the test, when the button was still
  // enabled.
  EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(),
                          [](const Received& received) {
                            return received.message == WM_COMMAND && received.wParam == kStartButton;
                          }),
            1);

  // Texts are code page characters: typed UTF-8 arrives as Latin-1.
  const std::vector<std::string> name = PointAt(window_, kNameField);
  ASSERT_TRUE(Operate({"mousemove", name[0], name[1], "click", "1", "type", "--delay", "30",
                       "Zelle \xC3\xA4"}));
  EXPECT_TRUE(PumpUntil([this] { return TextOf(window_, kNameField) == "Zelle \xE4"; }))
      << TextOf(window_, kNameField);
  // The escape ends at E9 because p is not a hexadecimal digit. The accented letter puts a
  // character beyond ASCII into the screenshot.
  SetDlgItemTextA(window_, kNameField, "Cell \xE9preuve 3");
  EXPECT_TRUE(KeepScreenshot("controls.png"));
}

// Keys that FLTK would use to move between widgets reach the window as keys
// and leave the focus where it is; only the window's own Tab rule moves it.
TEST_F(ScreenTest, EnterAndArrowsInAFieldMoveNoFocus) {
  const std::vector<std::string> field = PointAt(window_, kCurrentField);
  ASSERT_TRUE(Operate({"mousemove", field[0], field[1], "click", "1"}));
  // Waits for the focus before any key is sent, so a slow click is not mistaken for a key that
  // moved it.
  ASSERT_TRUE(PumpUntil([this] { return GetFocus() == GetDlgItem(window_, kCurrentField); }));
  // Each round adds the same digit, so the expected text holds wherever the arrow keys leave the
  // caret.
  std::string typed;
  for (const char* key : {"Return", "KP_Enter", "Up", "Down", "Left", "Right"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Operate({"key", key, "type", "1"}));
    typed += "1";
    EXPECT_TRUE(PumpUntil([&] { return TextOf(window_, kCurrentField) == typed; }))
        << TextOf(window_, kCurrentField);
    EXPECT_EQ(GetFocus(), GetDlgItem(window_, kCurrentField));
  }
  // Had a key moved the focus, the digit typed after it would have landed in a neighbouring field.
  EXPECT_EQ(TextOf(window_, kLowField), "");
  EXPECT_EQ(TextOf(window_, kNextRowField), "");
  EXPECT_TRUE(WasReceived(WM_KEYDOWN, VK_RETURN));
  EXPECT_FALSE(WasReceived(WM_KEYDOWN, VK_TAB));
}

// A timer procedure has no argument for caller data, so the test and OperateMessageBox share these
// globals. A process number of -1 means that step has not been started.
int TicksInsideBox = 0;
pid_t BoxOperator = -1;
pid_t BoxScreenshot = -1;
bool BoxOpen = false;
std::vector<std::string> OwnerButton;

// Runs inside the message box's loop: after a few ticks it keeps a
// screenshot, clicks a button of the disabled owner, then answers the box
// with the Return key.
void OperateMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  // Ticks count only while the test is inside MessageBoxA; one delivered before or after is
  // ignored.
  if (!BoxOpen) {
    return;
  }
  ++TicksInsideBox;
  bool ended = false;
  if (TicksInsideBox == 3) {
    BoxScreenshot = StartProgram(
        {"import", "-window", "root", ScreenArtifactFolder() + "/message-box.png"}, false);
  } else if (BoxScreenshot > 0 && BoxOperator < 0 && (ChildSucceeded(BoxScreenshot, &ended), ended)) {
    // Reached once the screenshot program has ended, whatever its result: the comma expression
    // drops ChildSucceeded's value and tests ended. Waiting for it keeps the box from being
    // answered before the picture is taken.
    std::printf("screenshot: %s/message-box.png\n", ScreenArtifactFolder().c_str());
    // One xdotool run does three things in turn: it clicks the owner's button, finds the box by
    // its exact title, then moves the pointer into the window found, %1, and presses Return.
    BoxOperator = StartProgram({"xdotool", "mousemove", OwnerButton[0], OwnerButton[1], "click",
                                "1", "search", "--sync", "--onlyvisible", "--name",
                                "^Telvorant Exit$", "mousemove", "--window", "%1", "20", "20",
                                "key", "Return"},
                               true);
  } else if (TicksInsideBox > kMaxPumpPasses) {
    std::fprintf(stderr, "the message box was never answered\n");
    // MessageBoxA does not return without an answer, so ending the program is the way out of a box
    // that nobody closes.
    std::abort();
  }
}

TEST_F(ScreenTest, MessageBoxRunsTheOwnLoopBlocksItsOwnerAndTakesTheDefaultButton) {
  TicksInsideBox = 0;
  BoxOperator = -1;
  BoxScreenshot = -1;
  // Raised after the counters are reset and before the timer is set, so the first tick finds a
  // fresh state.
  BoxOpen = true;
  OwnerButton = PointAt(window_, kSetupButton);
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, OperateMessageBox);
  // Blocks until the box is answered. From here on, OperateMessageBox does the operator's part
  // from the box's own loop.
  const int answer = MessageBoxA(window_, "Sure to exit?", "Telvorant Exit", MB_YESNO | MB_ICONERROR);
  BoxOpen = false;
  KillTimer(nullptr, timer);
  if (BoxOperator > 0) {
    // Collects the finished xdotool process so that it does not linger as a zombie.
    waitpid(BoxOperator, nullptr, 0);
  }
  // MB_YESNO without another default makes Yes the default button, so Return must answer IDYES.
  EXPECT_EQ(answer, IDYES);
  EXPECT_GE(TicksInsideBox, 3);
  EXPECT_FALSE(WasReceived(WM_COMMAND, kSetupButton)) << "the disabled owner took a click";
  EXPECT_TRUE(IsWindowEnabled(window_));
}

// Shared with OperateSaveDialog in the same way as the message box state, with -1 again for a
// process not yet started.
int TicksInsideDialog = 0;
pid_t DialogOperator = -1;
pid_t DialogScreenshot = -1;
bool DialogOpen = false;

// Runs inside the save dialog's loop: keeps a screenshot, then types a name
// into the dialog's name field and presses Return.
void OperateSaveDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (!DialogOpen) {
    return;
  }
  ++TicksInsideDialog;
  bool ended = false;
  if (TicksInsideDialog == 3) {
    // The one xdotool run waits for the dialog to be visible, pauses 0.3 seconds, and then starts
    // the screenshot program itself.
    DialogScreenshot = StartProgram(
        {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Save As$", "sleep", "0.3",
         "exec", "import", "-window", "root", ScreenArtifactFolder() + "/save-file.png"},
        false);
  } else if (DialogScreenshot > 0 && DialogOperator < 0 &&
             (ChildSucceeded(DialogScreenshot, &ended), ended)) {
    std::printf("screenshot: %s/save-file.png\n", ScreenArtifactFolder().c_str());
    // The name is sent as single key presses, so that Return can follow in the same key command.
    // It is typed without an extension, which leaves the default one to be added.
    DialogOperator = StartProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                                   "^Save As$", "mousemove", "--window", "%1", "200", "150",
                                   "key", "--delay", "30", "r", "u", "n", "1", "Return"},
                                  true);
  } else if (TicksInsideDialog > kMaxPumpPasses) {
    std::fprintf(stderr, "the save dialog was never answered\n");
    std::abort();
  }
}

TEST_F(ScreenTest, SaveDialogRunsTheOwnLoopAndAddsTheDefaultExtension) {
  // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters in
  // place.
  char folderTemplate[] = "/tmp/telvorant-screen-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  char file[260] = {};
  char title[260] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  // Pairs of description and pattern, each ended by a zero byte. The literal's own closing zero
  // after the last one forms the empty string that ends the list.
  dialog.lpstrFilter =
      "Zorvel Files (*.tlv)\0*.tlv\0Data Files (*.dat)\0*.dat\0Text Files (*.txt)\0*.txt\0"
      "All Files (*.*)\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrFileTitle = title;
  dialog.nMaxFileTitle = sizeof title;
  dialog.lpstrInitialDir = folder.c_str();
  // Given without the dot: the typed "run1" has to come back as "run1.tlv".
  dialog.lpstrDefExt = "tlv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;

  TicksInsideDialog = 0;
  DialogOperator = -1;
  DialogScreenshot = -1;
  DialogOpen = true;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, OperateSaveDialog);
  const BOOL chosen = GetSaveFileNameA(&dialog);
  DialogOpen = false;
  KillTimer(nullptr, timer);
  if (DialogOperator > 0) {
    waitpid(DialogOperator, nullptr, 0);
  }
  // Removes only an empty folder, which suffices because the dialog returns a name and creates no
  // file.
  rmdir(folder.c_str());

  EXPECT_TRUE(chosen);
  EXPECT_EQ(std::string(file), folder + "/run1.tlv");
  EXPECT_STREQ(title, "run1.tlv");
  EXPECT_GE(TicksInsideDialog, 3);
}

// Shared with OperateFolderBrowser. Typing and confirming are separate processes here, so each has
// its own number.
int TicksInsideBrowser = 0;
pid_t BrowserTyping = -1;
pid_t BrowserOperator = -1;
bool BrowserOpen = false;

// Runs inside the folder browser's loop: types a folder's name into the
// name field and presses Return twice, once to open it and once to choose it.
void OperateFolderBrowser(HWND, UINT, UINT_PTR, DWORD) {
  if (!BrowserOpen) {
    return;
  }
  ++TicksInsideBrowser;
  bool ended = false;
  if (TicksInsideBrowser == 3) {
    // The name is typed without a path, so the expected result depends on the browser starting in
    // the folder that contains the artifact folder.
    BrowserTyping = StartProgram(
        {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Choose DATA folder$",
         "mousemove", "--window", "%1", "200", "150", "type", "--delay", "30", "screen-artifacts"},
        true);
  } else if (BrowserTyping > 0 && BrowserOperator < 0 &&
             (ChildSucceeded(BrowserTyping, &ended), ended)) {
    // Starts once the typing process has ended. The delay of 100 ms gives the browser time to open
    // the folder before the second Return chooses it.
    BrowserOperator = StartProgram({"xdotool", "key", "--delay", "100", "Return", "Return"}, true);
  } else if (TicksInsideBrowser > kMaxPumpPasses) {
    std::fprintf(stderr, "the folder browser was never answered\n");
    std::abort();
  }
}

TEST_F(ScreenTest, FolderBrowserRunsTheOwnLoopAndGivesTheChosenFolder) {
  // Fetched before the browser opens, and used below as the path the chosen folder must have.
  const std::string artifacts = ScreenArtifactFolder();
  char displayName[260] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = window_;
  browse.pszDisplayName = displayName;
  browse.lpszTitle = "Choose DATA folder";

  TicksInsideBrowser = 0;
  BrowserTyping = -1;
  BrowserOperator = -1;
  BrowserOpen = true;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, OperateFolderBrowser);
  const LPITEMIDLIST chosen = SHBrowseForFolder(&browse);
  BrowserOpen = false;
  KillTimer(nullptr, timer);
  if (BrowserOperator > 0) {
    waitpid(BrowserOperator, nullptr, 0);
  }

  // Fatal, since the path lookup below needs a real item list.
  ASSERT_NE(chosen, nullptr);
  char path[260] = {};
  EXPECT_TRUE(SHGetPathFromIDList(chosen, path));
  EXPECT_EQ(std::string(path), artifacts);
  // The display name is the last part of the path alone.
  EXPECT_STREQ(displayName, "screen-artifacts");
  // The item list belongs to the caller and is released with the COM allocator, not with delete or
  // free.
  CoTaskMemFree(chosen);
}

}  // namespace

