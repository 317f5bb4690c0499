// The built-in control classes and the dialog item operations, as the
// program's windows use them.
#include <cstring>
#include <string>

#include "tests/platform/window_test_fixture.h"

namespace {

// Gives each test one open window to hold its controls. Notifications reach that window as
// WM_COMMAND, and the tests read them back with Commands(window).
class WindowControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window = OpenWindow();
  }

  HWND window = nullptr;
};

// WS_GROUP starts a group that runs on in creation order to the next control with WS_GROUP. The
// static between the second and third buttons has no such style, so it does not split their group.
TEST_F(WindowControlsTest, AutoRadioButtonsKeepOneMarkPerGroup) {
  // Two groups: 1-3 (WS_GROUP on 1) with a static in between, 4-5 (WS_GROUP on 4).
  const HWND first = AddControl(window, "BUTTON", "", 1, BS_AUTORADIOBUTTON | WS_GROUP);
  const HWND second = AddControl(window, "BUTTON", "", 2, BS_AUTORADIOBUTTON);
  AddControl(window, "STATIC", "between", -1);
  const HWND third = AddControl(window, "BUTTON", "", 3, BS_AUTORADIOBUTTON);
  const HWND fourth = AddControl(window, "BUTTON", "", 4, BS_AUTORADIOBUTTON | WS_GROUP);
  const HWND fifth = AddControl(window, "BUTTON", "", 5, BS_AUTORADIOBUTTON);
  // Asks the buttons afresh at every call and gives their marks in creation order, 1 for marked
  // and 0 for not.
  const auto checks = [&] {
    std::vector<LRESULT> values;
    for (HWND button : {first, second, third, fourth, fifth}) {
      values.push_back(SendMessageA(button, BM_GETCHECK, 0, 0));
    }
    return values;
  };

  // Clicks wait in the queue, so the marks are read only after the pending messages have been
  // processed.
  ClickControl(second);
  ClickControl(fourth);
  ProcessPendingMessages();
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 1, 0}));
  // The first of these clicks moves the mark from the second button to the third, and leaves the
  // other group's mark on the fourth. The second click changes nothing.
  ClickControl(third);
  ClickControl(third);
  ProcessPendingMessages();
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1, 0})) << "a marked button stays marked";
  // BN_CLICKED is 0, so the wParam of a click is just the control's id. The repeated 3 shows that
  // a click is reported even when the mark stays where it was.
  EXPECT_EQ(Commands(window), (std::vector<WPARAM>{2, 4, 3, 3}));
}

// A popup without a parent has no siblings whose marks could be cleared and no parent to notify,
// and the click still has to mark it.
TEST_F(WindowControlsTest, RadioButtonThatIsNotAChildMarksItself) {
  const HWND radio = CreateWindowExA(0, "BUTTON", "r", WS_POPUP | WS_VISIBLE | BS_AUTORADIOBUTTON,
                                     0, 0, 20, 15, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ClickControl(radio));
  ProcessPendingMessages();
  EXPECT_EQ(ControlCheck(radio), BST_CHECKED);
}

TEST_F(WindowControlsTest, PushButtonStateAndImage) {
  const HWND button = AddControl(window, "BUTTON", "|>", 109, BS_ICON);
  const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(ControlImage(button), icon);
  // BM_SETSTATE changes only the pressed look: it is no click, and the button stays down until the
  // state is set back.
  SendMessageA(button, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(ControlPushed(button));
  // BM_GETSTATE packs several flags into one value, so the pushed bit is masked out before it is
  // compared.
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EXPECT_FALSE(ControlPushed(button));
  SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "push buttons have no mark";
}

// BS_AUTOCHECKBOX turns its own mark over at each click, without help from the parent window.
TEST_F(WindowControlsTest, CheckBoxTogglesOnClick) {
  const HWND box = AddControl(window, "BUTTON", "c", 9, BS_AUTOCHECKBOX);
  ClickControl(box);
  ProcessPendingMessages();
  EXPECT_EQ(ControlCheck(box), BST_CHECKED);
  ClickControl(box);
  ProcessPendingMessages();
  EXPECT_EQ(ControlCheck(box), BST_UNCHECKED);
}

TEST_F(WindowControlsTest, StaticKeepsTextStyleAndIcon) {
  const HWND cell = AddControl(window, "STATIC", "xxx", 102, SS_RIGHT | SS_SUNKEN);
  const HWND picture = AddControl(window, "STATIC", "", 200, SS_ICON);
  SetDlgItemTextA(window, 102, "12.50");
  EXPECT_EQ(ControlText(cell), "12.50");
  // The style word also carries general window bits such as WS_CHILD, so only the two static
  // styles are compared.
  EXPECT_EQ(GetWindowLongA(cell, GWL_STYLE) & (SS_RIGHT | SS_SUNKEN),
            static_cast<LONG_PTR>(SS_RIGHT | SS_SUNKEN));
  const HICON up = LoadIconA(nullptr, IDI_INFORMATION);
  const HICON down = LoadIconA(nullptr, IDI_ERROR);
  // STM_SETICON takes the icon in wParam, where STM_SETIMAGE takes it in lParam, and answers with
  // the icon shown before.
  SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(up), 0);
  EXPECT_EQ(SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(down), 0),
            reinterpret_cast<LRESULT>(up));
  EXPECT_EQ(ControlImage(picture), down);
}

// The modified flag tells the operator's typing from text the program put there, so typing has to
// set it and SetDlgItemTextA has to clear it.
TEST_F(WindowControlsTest, EditModifiedFlagFollowsTypingNotSetting) {
  const HWND edit = AddControl(window, "EDIT", "", 103, ES_AUTOHSCROLL | WS_TABSTOP);
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE);
  ASSERT_TRUE(TypeText(edit, "1m"));
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), TRUE);
  ProcessPendingMessages();
  EXPECT_EQ(GetFocus(), edit);
  // The two characters typed as one text give a single EN_CHANGE. The control's id is in the low
  // word of wParam and the notification code in the high word.
  EXPECT_EQ(Commands(window), (std::vector<WPARAM>{MAKEWPARAM(103, EN_CHANGE)}));
  char text[16];
  // The count leaves out the closing null: 2 for "1m".
  EXPECT_EQ(GetDlgItemTextA(window, 103, text, sizeof text), 2u);
  EXPECT_STREQ(text, "1m");

  SetDlgItemTextA(window, 103, "500");
  EXPECT_EQ(SendMessageA(edit, EM_GETMODIFY, 0, 0), FALSE) << "WM_SETTEXT clears the flag";
  // The program can also set and clear the flag itself, without touching the text.
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  EXPECT_TRUE(ControlModified(edit));
  SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(ControlModified(edit));
}

TEST_F(WindowControlsTest, GetTextCutsToTheCapacity) {
  const HWND edit = AddControl(window, "EDIT", "abcdef", 103);
  // A capacity of 4 leaves room for three characters and the null, so "abcdef" is cut to "abc".
  // The length query further down still gives the full 6.
  char text[4] = "zzz";
  EXPECT_EQ(GetWindowTextA(edit, text, sizeof text), 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(GetWindowTextLengthA(edit), 6);
}

TEST_F(WindowControlsTest, ComboSelectionNotifiesOnlyForTheOperatorsChoice) {
  const HWND combo = AddControl(window, "COMBOBOX", "From", 202, CBS_DROPDOWNLIST | WS_TABSTOP);
  for (const char* kind : {"Stop", "Charge", "Discharge", "Idle", "Cycle"}) {
    // Position -1 appends, so the items keep the order of the list: "Stop" is 0, "Charge" 1,
    // "Idle" 3 and "Cycle" 4.
    SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kind));
  }
  // Adding items selects none of them, so the box has no current item until one is set.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 3, 0), 3);
  ProcessPendingMessages();
  EXPECT_TRUE(Commands(window).empty()) << "CB_SETCURSEL sends nothing";
  EXPECT_EQ(ControlText(combo), "Idle");

  ASSERT_TRUE(ChooseItem(combo, 1));
  ProcessPendingMessages();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Commands(window), (std::vector<WPARAM>{MAKEWPARAM(202, CBN_SELCHANGE)}));
  // For a notification from a control, lParam carries the control's window handle.
  EXPECT_EQ(Received(window, WM_COMMAND).back().lParam, reinterpret_cast<LPARAM>(combo));

  // With five items the last valid index is 4. Index 7 is refused, and the selection made before
  // is dropped as well.
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "out of range clears";
  EXPECT_FALSE(ChooseItem(combo, 5));
  // An insert position beyond the end is refused, not moved to the end.
  EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
}

TEST_F(WindowControlsTest, SortedListBoxKeepsCaseInsensitiveOrder) {
  const HWND list = AddControl(window, "LISTBOX", "", 100, LBS_SORT | LBS_NOTIFY | WS_VSCROLL);
  for (const char* name :
       {"lab b", "Lab A", "_spare", "alpha", "Zeta", "lab a", "10 cells", "beta"}) {
    // The order depends on which way case is folded: "_" is 0x5F, below "a" at 0x61 but above "Z"
    // at 0x5A. Folding to capitals would put "_spare" behind "Zeta". "Lab A" and "lab a" compare
    // equal and stand in the order they were added.
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // Not the registry's fold: "_" before the letters, as list boxes sort.
  EXPECT_EQ(ControlItems(list), (std::vector<std::string>{"10 cells", "_spare", "alpha", "beta",
                                                          "Lab A", "lab a", "lab b", "Zeta"}));
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  char text[32];
  // LB_GETTEXT takes no buffer size, so the caller's buffer must hold the whole item and its null.
  // The answer is the length without the null, 5 for "Lab A".
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 4, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "Lab A");
  // Eight items have the indices 0 to 7, so 8 is the first one past the end.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), LB_ERR);

  // The choice has to report exactly one LBN_SELCHANGE, which the box sends because it was made
  // with LBS_NOTIFY.
  ChooseItem(list, 2);
  ProcessPendingMessages();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Commands(window), (std::vector<WPARAM>{MAKEWPARAM(100, LBN_SELCHANGE)}));

  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_TRUE(ControlItems(list).empty());
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "a refill loses the selection";
}

// Without LBS_SORT the items stay as they were added, and without LBS_NOTIFY a double click still
// selects but the parent hears nothing of it.
TEST_F(WindowControlsTest, UnsortedListBoxAppendsAndStaysQuietWithoutNotify) {
  const HWND list = AddControl(window, "LISTBOX", "", 100);
  for (const char* name : {"b", "a"}) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  EXPECT_EQ(ControlItems(list), (std::vector<std::string>{"b", "a"}));
  DoubleClickItem(list, 1);
  ProcessPendingMessages();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Commands(window).empty());
}

TEST_F(WindowControlsTest, StatusBarPartsAndTexts) {
  const HWND bar = AddControl(window, "msctls_statusbar32", "", 195, 0, 0, 0, 0, 0);
  // Each number is the right edge of a part, and -1 lets the last part run to the end of the bar.
  const int edges[] = {80, 126, -1};
  EXPECT_EQ(SendMessageA(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)), TRUE);
  // The parts have to be set before their texts, since a text goes to a part by its index. This
  // one is sent through the parent by the bar's id, 195, and has to reach the same bar.
  EXPECT_EQ(SendDlgItemMessageA(window, 195, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("wait..")),
            TRUE);
  SendDlgItemMessageA(window, 195, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("1180"));
  // Three parts have the indices 0 to 2. The text for part 3 is refused, and part 1, which was
  // given none, reads as empty.
  EXPECT_EQ(SendMessageA(bar, SB_SETTEXTA, 3, reinterpret_cast<LPARAM>("none")), FALSE);
  EXPECT_EQ(StatusBarParts(bar), (std::vector<int>{80, 126, -1}));
  EXPECT_EQ(StatusBarTexts(bar), (std::vector<std::string>{"1180", "", "wait.."}));
  char text[16];
  // The low word of the answer is the length, 6 for "wait..". The high word tells how the text is
  // drawn, so it is cut off before comparing.
  EXPECT_EQ(LOWORD(SendMessageA(bar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text))), 6);
  EXPECT_STREQ(text, "wait..");
}

// A text that is not a whole number in range gives 0 and a false flag, so the flag is what tells
// "0" from a text that could not be read.
TEST_F(WindowControlsTest, GetDlgItemIntAcceptsBlanksAndDigitsOnly) {
  AddControl(window, "EDIT", "", 111);
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  };
  // Blanks may stand around the number but not inside it, and a tab is no blank. The limits are
  // tried from both sides: 4294967295 fits 32 unsigned bits and one more does not, while signed
  // reading takes -2147483648 but refuses 2147483648.
  const Case cases[] = {
      {"10", FALSE, TRUE, 10},       {" 4", FALSE, TRUE, 4},       {"  7  ", FALSE, TRUE, 7},
      {"", FALSE, FALSE, 0},         {"   ", FALSE, FALSE, 0},     {"two", FALSE, FALSE, 0},
      {"1 0", FALSE, FALSE, 0},      {"-1", FALSE, FALSE, 0},      {"+1", FALSE, FALSE, 0},
      {"5x", FALSE, FALSE, 0},       {"\t5", FALSE, FALSE, 0},     {"4294967295", FALSE, TRUE, 4294967295u},
      {"4294967296", FALSE, FALSE, 0}, {"-12", TRUE, TRUE, static_cast<UINT>(-12)},
      {"-2147483648", TRUE, TRUE, 0x80000000u}, {"2147483648", TRUE, FALSE, 0}, {"- 1", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    SetDlgItemTextA(window, 111, c.text);
    // 2 is neither TRUE nor FALSE, so a call that never wrote the flag would be noticed.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(window, 111, &translated, c.isSigned), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  BOOL translated = 2;
  // The window has no control 999, which counts as a failed reading: 0, with the flag written as
  // FALSE.
  EXPECT_EQ(GetDlgItemInt(window, 999, &translated, FALSE), 0u);
  EXPECT_EQ(translated, FALSE);
}

TEST_F(WindowControlsTest, SetDlgItemIntWritesDecimalAndClearsModified) {
  const HWND edit = AddControl(window, "EDIT", "", 120);
  // Typing sets the modified flag first, so that the check below can show it being cleared.
  TypeText(edit, "junk");
  SetDlgItemInt(window, 120, 60, FALSE);
  EXPECT_EQ(ControlText(edit), "60");
  EXPECT_FALSE(ControlModified(edit));
  SetDlgItemInt(window, 120, static_cast<UINT>(-5), TRUE);
  EXPECT_EQ(ControlText(edit), "-5");
  // The same 32 bits are written without a sign this time: 4294967296 - 5 is 4294967291.
  SetDlgItemInt(window, 120, static_cast<UINT>(-5), FALSE);
  EXPECT_EQ(ControlText(edit), "4294967291");
}

TEST_F(WindowControlsTest, FontsReachEveryControl) {
  const HWND cell = AddControl(window, "STATIC", "x", 1);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(SendMessageA(cell, WM_GETFONT, 0, 0), 0) << "the system font until set";
  // The control is only lent the font: WM_GETFONT gives back the very handle that was set, and the
  // control does not become its owner.
  SendMessageA(cell, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageA(cell, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  EXPECT_EQ(ControlFont(cell), font);
}

}  // namespace
