/*
 * Checks the program setup window against its layout table, the channel records and program files.
 * Two states matter throughout: the texts in the window's fields and the program in Channels.
 * Copy, Clear and Load change the fields, and Set carries them into the channel once they are
 * valid and any probable slip has been confirmed. The tests therefore seed Channels, open the
 * window, type or click, and compare the channel before and after. An expected message box or file
 * dialog gets its answer queued before the click that brings it up.
 */
#include "ui/program_setup_window.h"

#include <gtest/gtest.h>

#include "tests/ui/program_setup_fixture.h"

namespace {

using namespace program_setup_fixture;

TEST_F(ProgramSetupWindowTest, ControlsAreCreatedFromTheLayoutInTableOrder) {
  const HWND window = Open(3);
  ASSERT_NE(window, nullptr);
  std::vector<HWND> children;
  // The walk follows sibling order from the first child, so a control created out of turn shows as
  // a mismatch at its index and at those after it.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  // Equal counts are asserted first because the loop indexes the table by the child's position.
  ASSERT_EQ(children.size(), kProgramSetupLayout.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& expected = kProgramSetupLayout[i];
    const HWND control = children[i];
    SCOPED_TRACE(std::to_string(i) + " " + expected.className + " " + std::to_string(expected.id));
    EXPECT_EQ(ControlClassName(control), expected.className);
    EXPECT_EQ(GetDlgCtrlID(control), expected.id);
    const RECT rect = ControlRect(control);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, expected.width);
    // A combo box's table height, 120 for a kind list, includes its drop-down part. Where the
    // system reports the closed box alone, the height can only be bounded from above.
    if (kComboBoxIsItsClosedHeight && std::strcmp(expected.className, "COMBOBOX") == 0) {
      EXPECT_LE(rect.bottom - rect.top, expected.height);
    } else {
      EXPECT_EQ(rect.bottom - rect.top, expected.height);
    }
    // WS_DISABLED is masked out because the table does not carry it: the window disables fields by
    // step kind, and in a channel of Stop steps that is every field of the rows.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & ~WS_DISABLED,
              SystemStyle(expected.className, expected.style));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)),
              SystemExStyle(expected.className, expected.style, expected.exStyle));
    // The table holds the address of the font variable, not the font handle, so the two sides are
    // compared as yes or no: a row without &NormalFont must not show that font either.
    EXPECT_EQ(ControlFont(control) == NormalFont, expected.font == &NormalFont);
    // Edit fields and lists show the channel's program or a chosen item, so their table text is
    // not what they display; the source list, for one, has the text "From" in the table.
    if (std::strcmp(expected.className, "EDIT") != 0 &&
        std::strcmp(expected.className, "COMBOBOX") != 0) {
      EXPECT_EQ(ControlText(control), expected.text);
    }
  }
}

// The layout written out by hand, row 3 standing for every row, so that a
// slip in the table itself shows.
TEST_F(ProgramSetupWindowTest, LayoutTableHoldsTheControlsAsWrittenOut) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  constexpr DWORD kField = kChild | ES_AUTOHSCROLL | WS_TABSTOP;
  // Ids and positions of a row follow from its number: id is 200 times the step plus the offset,
  // and the top moves by 25. The Go mark has offset 1, so row 1 has 201 at y 50, row 3 has 601 at
  // y 100 and row 8 has 1601 at y 225. A change to the table has to be made here by hand too.
  const std::vector<ControlRow> writtenOut = {
      {"STATIC", "N", -1, 10, 20, 20, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Go", -1, 30, 20, 20, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Label", -1, 50, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "I, mA", -1, 125, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Ulow, mV", -1, 175, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Uup, mV", -1, 225, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Time, s", -1, 275, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "", -1, 5, 40, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
      {"STATIC", "End, mAh", -1, 325, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Count", -1, 375, 20, 45, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "3", 600, 10, 100, 20, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"COMBOBOX", "", 602, 50, 97, 70, 120, kChild | CBS_DROPDOWNLIST | WS_TABSTOP, &NormalFont,
       nullptr},
      {"EDIT", "", 603, 125, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", 604, 175, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", 605, 225, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", 606, 275, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", 607, 325, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"EDIT", "", 608, 375, 97, 45, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"BUTTON", "", 201, 30, 50, 20, 15, kChild | BS_AUTORADIOBUTTON | WS_GROUP, nullptr, nullptr},
      {"BUTTON", "", 601, 30, 100, 20, 15, kChild | BS_AUTORADIOBUTTON, nullptr, nullptr},
      {"BUTTON", "", 1601, 30, 225, 20, 15, kChild | BS_AUTORADIOBUTTON, nullptr, nullptr},
      {"STATIC", "", -1, 5, 250, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
      {"STATIC", "Sample rate, s", -1, 5, 260, 112, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"EDIT", "", 120, 115, 257, 60, 20, kField | WS_GROUP, &NormalFont, nullptr,
       WS_EX_CLIENTEDGE},
      {"STATIC", "", -1, 5, 285, 300, 2, kChild | SS_SUNKEN, nullptr, nullptr},
      {"BUTTON", "Copy", 112, 5, 295, 40, 20, kChild | WS_GROUP, &NormalFont, nullptr},
      {"COMBOBOX", "From", 113, 47, 294, 80, 120, kChild | CBS_DROPDOWNLIST | WS_VSCROLL,
       &NormalFont, nullptr},
      {"BUTTON", "Clear", 114, 139, 295, 40, 20, kChild, &NormalFont, nullptr},
      {"BUTTON", "Set", 104, 205, 295, 60, 20, kChild, &NormalFont, nullptr},
      {"BUTTON", "Cancel", 105, 270, 295, 60, 20, kChild, &NormalFont, nullptr},
      {"STATIC", "Safety limits", -1, 435, 20, 110, 15, kChild | SS_CENTER, &NormalFont, nullptr},
      {"STATIC", "Uup, mV", -1, 435, 50, 58, 15, kChild, &NormalFont, nullptr},
      {"EDIT", "", 121, 495, 47, 50, 20, kField | WS_GROUP, &NormalFont, nullptr,
       WS_EX_CLIENTEDGE},
      {"STATIC", "Ulow, mV", -1, 435, 75, 58, 15, kChild, &NormalFont, nullptr},
      {"EDIT", "", 122, 495, 72, 50, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"STATIC", "I, mA", -1, 435, 100, 58, 15, kChild, &NormalFont, nullptr},
      {"EDIT", "", 123, 495, 97, 50, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"STATIC", "Q, mAh", -1, 435, 125, 58, 15, kChild, &NormalFont, nullptr},
      {"EDIT", "", 124, 495, 122, 50, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"STATIC", "Time, s", -1, 435, 150, 58, 15, kChild, &NormalFont, nullptr},
      {"EDIT", "", 125, 495, 147, 50, 20, kField, &NormalFont, nullptr, WS_EX_CLIENTEDGE},
      {"BUTTON", "Load...", 116, 435, 295, 52, 20, kChild | WS_GROUP, &NormalFont, nullptr},
      {"BUTTON", "Save...", 117, 493, 295, 52, 20, kChild, &NormalFont, nullptr},
  };
  // Where each written-out control sits in the creation order: the window's
  // first controls keep their order, each row ends with its charge end and
  // count, and the safety limits and program-file buttons come last.
  const std::vector<size_t> positions = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  26, 27, 28,  29,  30,  31,  32, 33,
      74, 76, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
      98, 99, 100, 101, 102, 103};
  // The 104 controls are ten of the header, eight rows of eight, eight Go marks and 22 others. Row
  // 3 thus starts at 10 + 2 * 8 = 26, and its Go mark is at 74 + 2 = 76. A control added to the
  // table shifts the positions after it.
  ASSERT_EQ(kProgramSetupLayout.size(), 104u);
  ASSERT_EQ(positions.size(), writtenOut.size());
  for (size_t i = 0; i < writtenOut.size(); ++i) {
    const ControlRow& want = writtenOut[i];
    const ControlRow& have = kProgramSetupLayout[positions[i]];
    SCOPED_TRACE(std::to_string(positions[i]) + " " + want.className + " " + want.text);
    // The texts are compared by content, since equal literals need not share an address; the fonts
    // below are compared as addresses on purpose.
    EXPECT_STREQ(have.className, want.className);
    EXPECT_STREQ(have.text, want.text);
    EXPECT_EQ(have.id, want.id);
    EXPECT_EQ(have.x, want.x);
    EXPECT_EQ(have.y, want.y);
    EXPECT_EQ(have.width, want.width);
    EXPECT_EQ(have.height, want.height);
    EXPECT_EQ(have.style, want.style);
    EXPECT_EQ(have.exStyle, want.exStyle);
    EXPECT_EQ(have.font, want.font);
  }
}

TEST_F(ProgramSetupWindowTest, OpensBesideItsAnchorWithListsFilledAndOwnerDisabled) {
  const HWND window = Open(3);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
  // The visible bit is left out of the comparison because visibility has its own check above.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~WS_VISIBLE,
            SystemStyle("", WS_POPUP | WS_CAPTION | WS_SYSMENU));
  RECT client{};
  GetClientRect(window, &client);
  // The client area is fitted to the controls: Save... ends at 493 + 52 = 545, which leaves a
  // margin of 5.
  EXPECT_EQ(client.right, 550);
  EXPECT_EQ(client.bottom, 325);
  RECT outer{};
  RECT anchorRect{};
  GetWindowRect(window, &outer);
  GetWindowRect(anchor, &anchorRect);
  // The right edges and the tops meet, so the window extends to the left and downwards from the
  // button that opened it.
  EXPECT_EQ(outer.right, anchorRect.right);
  EXPECT_EQ(outer.top, anchorRect.top);

  const WindowRecord* record = GetWindowRecord(window, WM_NULL, 0, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->quitCode, 0);
  EXPECT_EQ(record->channel, 3);
  // The record holds the title handed over at opening, while the caption adds " - Program Setup -
  // Telvorant" to it.
  EXPECT_STREQ(record->text, "channel3");

  for (int step = 1; step <= kStepCount; ++step) {
    EXPECT_EQ(ControlItems(GetDlgItem(window, FieldId(step, kKindListOffset))),
              (std::vector<std::string>{"Stop", "Charge", "Discharge", "Idle", "Cycle", "Hold"}));
  }
  // Four entries come from the channelCount of 4 set in the fixture. The edited channel is in the
  // list as well.
  EXPECT_EQ(ControlItems(GetDlgItem(window, kSourceListId)),
            (std::vector<std::string>{"channel 1", "channel 2", "channel 3", "channel 4"}));
  EXPECT_EQ(ControlSelection(GetDlgItem(window, kSourceListId)), 0);
  EXPECT_FALSE(ControlTakesInput(owner));
}

TEST_F(ProgramSetupWindowTest, NeverSetUpChannelShowsStopsAndRefusesItsZeroSampleRate) {
  const HWND window = Open(2);
  ASSERT_NE(window, nullptr);
  for (int step = 1; step <= kStepCount; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Text(window, FieldId(step, kKindListOffset)), "Stop");
    EXPECT_EQ(RowFieldsEnabled(window, step),
              (std::vector<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(Text(window, FieldId(step, kCurrentFieldOffset)), "");
  }
  // The zero is what the unset record holds. It is refused although nobody typed it, so the sample
  // rate is checked on Set even when left alone, unlike an untouched step row.
  EXPECT_EQ(Text(window, kSampleRateFieldId), "0");
  const std::string before = ProgramDump(2);

  SetExpectingError(window);
  EXPECT_EQ(GetFocus(), GetDlgItem(window, kSampleRateFieldId));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(ProgramDump(2), before);
}

TEST_F(ProgramSetupWindowTest, SetStoresTypedTextsAndNumbersAndTheNextOpeningShowsThem) {
  HWND window = Open(1);
  // The sample rate is kept as a number alone: "1m" is stored as 60 and comes back as "60" on the
  // next opening. Step fields keep the typed text beside the number, so "1h30m" comes back as
  // typed next to its 5400 seconds.
  Type(window, kSampleRateFieldId, "1m");
  ChooseKind(window, 1, StepKind::Charge);
  Type(window, FieldId(1, kCurrentFieldOffset), "500");
  Type(window, FieldId(1, kUpperLimitFieldOffset), "4200");
  Type(window, FieldId(1, kDurationFieldOffset), "1h30m");
  ChooseKind(window, 2, StepKind::Idle);
  // An exponent is valid in a limit, and the value of -25 is valid too, but it is implausible
  // enough to be asked about. This is why a Yes has to be queued before Set.
  Type(window, FieldId(2, kLowerLimitFieldOffset), "-2.5e1");
  ChooseKind(window, 3, StepKind::Cycle);
  ClearShownRecords();
  AnswerNextMessageBox(IDYES);
  Click(window, kSetButtonId);

  // A lower limit of -25 mV is asked about; Yes sets the program as entered.
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text,
            "Idle step 2 has a lower limit of -25 mV: limits are in millivolts\n\n"
            "Set the program anyway?");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(ControlTakesInput(owner));
  const ChannelRecord& channel = Channels[1];
  EXPECT_EQ(channel.sampleRate, 60);
  const ProgramStep& charge = channel.steps[1];
  EXPECT_EQ(charge.kind, StepKind::Charge);
  EXPECT_STREQ(charge.currentText, "500");
  EXPECT_EQ(charge.current, 500.0);
  EXPECT_STREQ(charge.uLowText, "");
  EXPECT_STREQ(charge.uUpText, "4200");
  EXPECT_EQ(charge.uUp, 4200.0);
  EXPECT_STREQ(charge.timeText, "1h30m");
  EXPECT_EQ(charge.time, 5400.0);
  EXPECT_EQ(channel.steps[2].kind, StepKind::Idle);
  EXPECT_STREQ(channel.steps[2].uLowText, "-2.5e1");
  EXPECT_EQ(channel.steps[2].uLow, -25.0);
  EXPECT_EQ(channel.steps[3].kind, StepKind::Cycle);
  // Row 4 was not touched and stays a Stop.
  EXPECT_EQ(channel.steps[4].kind, StepKind::Stop);

  window = Open(1);
  EXPECT_EQ(Text(window, kSampleRateFieldId), "60");
  EXPECT_EQ(Text(window, FieldId(1, kKindListOffset)), "Charge");
  EXPECT_EQ(Text(window, FieldId(1, kDurationFieldOffset)), "1h30m");
  EXPECT_EQ(Text(window, FieldId(2, kKindListOffset)), "Idle");
  EXPECT_EQ(RowFieldsEnabled(window, 2),
            (std::vector<bool>{false, true, true, true, false, false}));
  // Opening the window leaves step fields unmodified but marks the sample rate as modified. The
  // mark separates entries that Set must check and store from rows left alone.
  EXPECT_FALSE(ControlModified(GetDlgItem(window, FieldId(1, kCurrentFieldOffset))));
  EXPECT_TRUE(ControlModified(GetDlgItem(window, kSampleRateFieldId)));
}

// Each case leaves one entry invalid among valid ones; "Set" names the first
// invalid field and stores nothing, not even the valid entries before it.
TEST_F(ProgramSetupWindowTest, InvalidEntryShowsTheErrorFocusesItsFieldAndStoresNothing) {
  // The row 2 and row 3 texts go into a Discharge and a Charge step whose other entries are valid;
  // failingField is the control id that must get the focus.
  struct Case {
    const char* name;
    const char* sampleRate;
    const char* row2Current;
    const char* row3Low;
    const char* row3Up;
    const char* row3Time;
    int failingField;
  };
  // Its 41 characters still read as the valid number 1.5, so the length alone is the reason for
  // the refusal.
  const std::string tooLong = std::string(38, '0') + "1.5";
  // Two cases hold a second invalid entry to pin the order of checking. With "1.5h" the empty
  // current of row 2 is invalid too, yet the sample rate gets the focus; with "abc" the duration
  // "1h 30m" is also wrong, yet the upper limit comes first.
  const Case cases[] = {
      {"sample rate below one second", "0s", "100", "", "", "", kSampleRateFieldId},
      {"sample rate with a point", "1.5h", "", "", "", "", kSampleRateFieldId},
      {"required current empty", "10", "", "", "", "", FieldId(2, kCurrentFieldOffset)},
      {"current with a trailing blank", "10", "100 ", "", "", "", FieldId(2, kCurrentFieldOffset)},
      {"lower limit with a comma", "10", "100", "1,5", "", "", FieldId(3, kLowerLimitFieldOffset)},
      {"upper limit before duration", "10", "100", "", "abc", "1h 30m",
       FieldId(3, kUpperLimitFieldOffset)},
      {"duration in upper case", "10", "100", "", "", "5H", FieldId(3, kDurationFieldOffset)},
      {"current longer than a step text", "10", tooLong.c_str(), "", "", "",
       FieldId(2, kCurrentFieldOffset)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND window = Open(1);
    // The dump is taken once the window is open and before any typing, so a difference later can
    // come only from Set.
    const std::string before = ProgramDump(1);
    Type(window, kSampleRateFieldId, c.sampleRate);
    ChooseKind(window, 1, StepKind::Idle);
    Type(window, FieldId(1, kDurationFieldOffset), "5");
    ChooseKind(window, 2, StepKind::Discharge);
    Type(window, FieldId(2, kCurrentFieldOffset), c.row2Current);
    ChooseKind(window, 3, StepKind::Charge);
    Type(window, FieldId(3, kCurrentFieldOffset), "200");
    Type(window, FieldId(3, kLowerLimitFieldOffset), c.row3Low);
    Type(window, FieldId(3, kUpperLimitFieldOffset), c.row3Up);
    Type(window, FieldId(3, kDurationFieldOffset), c.row3Time);

    SetExpectingError(window);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, c.failingField));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(ControlTakesInput(owner));
    EXPECT_EQ(ProgramDump(1), before);
    // The refused window is still open and has to be closed, or the next Open would find two
    // windows with the same caption.
    Click(window, kCancelButtonId);
  }
}

// Each case is a program that validates but is probably a slip: "Set" lists
// every slip in one box, and No leaves the window open with the focus on the
// first listed field and the channel unchanged.
TEST_F(ProgramSetupWindowTest, SetAsksAboutProbableSlipsAndNoChangesNothing) {
  // The lines are the sentences expected in the box, in order; focusField belongs to the first of
  // them.
  struct Case {
    const char* name;
    std::vector<RowEntry> rows;
    std::vector<std::string> lines;
    int focusField;
  };
  // The cases imply these rules: a current's sign must suit its kind, its magnitude may not exceed
  // 1000 mA, and limits such as 3 or 4.2 mV look like volts. A discharge can end by lower limit,
  // duration or charge end, and a charge by upper limit, duration or charge end. Hence Charge step
  // 7 with a lower limit of 3000 is still said never to end, and the focus goes to its empty upper
  // limit.
  const Case cases[] = {
      {"discharge with a positive current",
       {{3, StepKind::Discharge, "150", "3000", ""}},
       {"Discharge step 3 has a positive current: it will charge the cell"},
       FieldId(3, kCurrentFieldOffset)},
      {"charge with a negative current",
       {{1, StepKind::Charge, "-0.5", "", "4200"}},
       {"Charge step 1 has a negative current: it will discharge the cell"},
       FieldId(1, kCurrentFieldOffset)},
      {"limits typed in volts",
       {{2, StepKind::Charge, "500", "3", "4.2"}},
       {"Charge step 2 has a lower limit of 3 mV: limits are in millivolts",
        "Charge step 2 has an upper limit of 4.2 mV: limits are in millivolts"},
       FieldId(2, kLowerLimitFieldOffset)},
      {"lower limit above the upper",
       {{1, StepKind::Idle, nullptr, "3700", "3600"}},
       {"Idle step 1 has its lower limit above its upper limit: it ends at its first sample"},
       FieldId(1, kLowerLimitFieldOffset)},
      {"current beyond the largest range, and its sign",
       {{4, StepKind::Discharge, "1500", "", ""}},
       {"Discharge step 4 has a positive current: it will charge the cell",
        "Discharge step 4 has a current of 1500 mA, above the board's largest range of 1000 mA",
        "Discharge step 4 has no lower limit, duration or charge end: it never ends"},
       FieldId(4, kCurrentFieldOffset)},
      {"slips of several rows in row order",
       {{2, StepKind::Discharge, "-1000.5", "", ""}, {1, StepKind::Charge, "500", "", "4.1"}},
       {"Charge step 1 has an upper limit of 4.1 mV: limits are in millivolts",
        "Discharge step 2 has a current of -1000.5 mA, above the board's largest range of 1000 mA",
        "Discharge step 2 has no lower limit, duration or charge end: it never ends"},
       FieldId(1, kUpperLimitFieldOffset)},
      {"charge that never ends",
       {{7, StepKind::Charge, "500", "3000", ""}},
       {"Charge step 7 has no upper limit, duration or charge end: it never ends"},
       FieldId(7, kUpperLimitFieldOffset)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND window = Open(1);
    const std::string before = ProgramDump(1);
    Type(window, kSampleRateFieldId, "10");
    // One case types row 2 before row 1, which shows that the box lists slips by row number and
    // not by order of entry.
    for (const RowEntry& row : c.rows) {
      TypeRow(window, row);
    }
    ClearShownRecords();
    AnswerNextMessageBox(IDNO);
    Click(window, kSetButtonId);

    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    const ShownMessageBox& box = ShownMessageBoxes()[0];
    // Each sentence ends in a newline and the question starts with one more, which puts a blank
    // line between the list and the question.
    std::string expected;
    for (const std::string& line : c.lines) {
      expected += line + "\n";
    }
    EXPECT_EQ(box.text, expected + "\nSet the program anyway?");
    EXPECT_EQ(box.title, "Check the program");
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not set a
    // doubtful program.
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(box.owner, window);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetFocus(), GetDlgItem(window, c.focusField));
    EXPECT_EQ(ProgramDump(1), before);
    Click(window, kCancelButtonId);
  }
}

// The operator meets the box at Set only; the manual page is where it is
// explained beforehand, with the same title, question and bounds.
TEST(ProgramSetupManualTest, ManualPageDescribesTheCheckAtSet) {
  std::ifstream page(TELVORANT_SOURCE_DIR "/packaging/man/telvorant.1");
  std::string text;
  for (std::string line; std::getline(page, line);) {
    // Lines are joined with a blank so that a phrase wrapped over two lines of the page is still
    // found.
    text += line + " ";
  }
  for (const char* said : {"\"Check the program\"", "\"Set the program anyway?\"", "1000 mA",
                           "100 mV", "negative current", "positive current",
                           "lower limit above the upper"}) {
    SCOPED_TRACE(said);
    EXPECT_NE(text.find(said), std::string::npos);
  }
}

// The edges of each rule, and texts of fields the kind does not use.
TEST_F(ProgramSetupWindowTest, PlausibleProgramIsSetWithoutAsking) {
  const HWND window = Open(1);
  Type(window, kSampleRateFieldId, "10");
  // Each value sits on the accepted side of a rule: currents of exactly 1000 and -1000 mA, limits
  // of 0 and 100 mV, a lower limit equal to the upper one, and a zero current, which has no wrong
  // sign.
  const RowEntry rows[] = {
      {1, StepKind::Charge, "1000", "0", "100"},
      {2, StepKind::Discharge, "-1000", "100", ""},
      {3, StepKind::Idle, nullptr, "3700", "3700"},
      {4, StepKind::Charge, "0", "", "4200"},
  };
  for (const RowEntry& row : rows) {
    TypeRow(window, row);
  }
  // Row 5 gets two slips, a negative charge current and a limit of 4.2 mV, and then becomes a
  // Cycle, which uses neither field. It has to be a Charge while typing, since a Cycle row's
  // current and limits are disabled.
  TypeRow(window, {5, StepKind::Charge, "-5", "", "4.2"});
  ChooseKind(window, 5, StepKind::Cycle);
  ClearShownRecords();
  Click(window, kSetButtonId);

  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Channels[1].steps[2].current, -1000.0);
}

// An invalid entry is refused before any slip is asked about.
TEST_F(ProgramSetupWindowTest, RefusalComesBeforeTheSlips) {
  const HWND window = Open(1);
  Type(window, kSampleRateFieldId, "10");
  ChooseKind(window, 1, StepKind::Discharge);
  // Row 1 is a slip, a discharge with a positive current, while row 2 is invalid.
  // SetExpectingError asserts a single box with the error text, so a question shown as well would
  // fail the test.
  Type(window, FieldId(1, kCurrentFieldOffset), "500");
  ChooseKind(window, 2, StepKind::Charge);
  Type(window, FieldId(2, kCurrentFieldOffset), "abc");
  SetExpectingError(window);
  EXPECT_EQ(GetFocus(), GetDlgItem(window, FieldId(2, kCurrentFieldOffset)));
}

// Row 2 is a Hold after row 1; each case is refused with the focus on the
// field at fault, or stored.
TEST_F(ProgramSetupWindowTest, HoldRowsHoldOneLimitAfterTheirChargeOrDischarge) {
  // The fields current, uLow and uUp are typed into the Hold row; before is the kind of row 1. An
  // offset of 0 can stand for "stored" because it belongs to the row's number label, not to an
  // entry field.
  struct Case {
    const char* name;
    StepKind before;
    const char* current;
    const char* uLow;
    const char* uUp;
    int failingOffset;  // 0: stored
  };
  // A Hold takes the direction of the step before it: after a charge it needs a positive end
  // current and the upper limit alone, after a discharge a negative one and the lower limit alone.
  // With both limits after a charge the focus goes to the surplus lower one, with neither to the
  // missing upper one. After an idle step there is no direction, so the limit that was given is
  // refused.
  const Case cases[] = {
      {"charging hold", StepKind::Charge, "25", "", "4200", 0},
      {"discharging hold", StepKind::Discharge, "-25", "3000", "", 0},
      {"both limits", StepKind::Charge, "25", "3000", "4200", kLowerLimitFieldOffset},
      {"neither limit", StepKind::Charge, "25", "", "", kUpperLimitFieldOffset},
      {"zero end current", StepKind::Charge, "0", "", "4200", kCurrentFieldOffset},
      {"end current of the other sign", StepKind::Discharge, "25", "3000", "",
       kCurrentFieldOffset},
      {"upper limit after a discharge", StepKind::Discharge, "25", "", "4200",
       kUpperLimitFieldOffset},
      {"lower limit after an idle step", StepKind::Idle, "-25", "3000", "",
       kLowerLimitFieldOffset},
      {"end current not a number", StepKind::Charge, "x", "", "4200", kCurrentFieldOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND window = Open(1);
    // Earlier cases that were stored leave their program in channel 1, so the comparison starts
    // from what this opening found.
    const std::string before = ProgramDump(1);
    Type(window, kSampleRateFieldId, "10");
    ChooseKind(window, 1, c.before);
    // Row 1 gets a current and a limit that suit its kind, so that the fault in a refused case
    // lies in row 2. An idle step takes no current and is left as chosen.
    if (c.before != StepKind::Idle) {
      const bool charge = c.before == StepKind::Charge;
      Type(window, FieldId(1, kCurrentFieldOffset), charge ? "500" : "-500");
      Type(window, FieldId(1, charge ? kUpperLimitFieldOffset : kLowerLimitFieldOffset),
           charge ? "4200" : "3000");
    }
    ChooseKind(window, 2, StepKind::Hold);
    Type(window, FieldId(2, kCurrentFieldOffset), c.current);
    Type(window, FieldId(2, kLowerLimitFieldOffset), c.uLow);
    Type(window, FieldId(2, kUpperLimitFieldOffset), c.uUp);
    Type(window, FieldId(2, kDurationFieldOffset), "3h");
    // A refused case ends here with the window cancelled; the checks after the branch are for the
    // cases that are stored.
    if (c.failingOffset != 0) {
      SetExpectingError(window);
      EXPECT_EQ(GetFocus(), GetDlgItem(window, FieldId(2, c.failingOffset)));
      EXPECT_EQ(ProgramDump(1), before);
      Click(window, kCancelButtonId);
      continue;
    }
    ClearShownRecords();
    Click(window, kSetButtonId);
    EXPECT_TRUE(ShownMessageBoxes().empty());
    EXPECT_FALSE(IsWindow(window));
    const ProgramStep& hold = Channels[1].steps[2];
    EXPECT_EQ(hold.kind, StepKind::Hold);
    EXPECT_EQ(hold.current, std::stod(c.current));
    // The duration of 3h is 3 * 3600 = 10800 seconds.
    EXPECT_EQ(hold.time, 10800.0);
  }
}

// A Hold row left alone is still checked when the row above it changes.
TEST_F(ProgramSetupWindowTest, HoldRowIsRefusedWhenTheStepBeforeItChanges) {
  // The steps are written straight into the channel, so the Hold row opens unmodified. An
  // untouched row is normally skipped on Set, and this is the exception: its validity depends on
  // the row above.
  StoreStep(1, 1, StepKind::Charge, {"500", "", "4200", ""});
  StoreStep(1, 2, StepKind::Hold, {"25", "", "4200", "3h"});
  // Without a valid sample rate Set would refuse that field first and not reach the rows.
  Channels[1].sampleRate = 10;
  const HWND window = Open(1);
  EXPECT_EQ(Text(window, FieldId(2, kKindListOffset)), "Hold");
  ChooseKind(window, 1, StepKind::Idle);
  SetExpectingError(window);
  EXPECT_EQ(GetFocus(), GetDlgItem(window, FieldId(2, kUpperLimitFieldOffset)));
  // The new kind of row 1 is valid by itself but is not stored either, as a refusal keeps the
  // whole channel unchanged.
  EXPECT_EQ(Channels[1].steps[1].kind, StepKind::Charge);
}

TEST_F(ProgramSetupWindowTest, RowLeftAloneIsNeitherCheckedNorStored) {
  Channels[1].sampleRate = 10;
  Channels[1].steps[2].kind = StepKind::Charge;
  // The seeded text is no number and does not match the 77 below. If Set checked the row it would
  // refuse "abc", and if it stored the row the 77 would be replaced, so either mistake would show.
  std::strcpy(Channels[1].steps[2].currentText, "abc");
  std::strcpy(Channels[1].steps[2].uUpText, "4200");
  Channels[1].steps[2].current = 77;
  const HWND window = Open(1);
  ChooseKind(window, 1, StepKind::Idle);
  Click(window, kSetButtonId);

  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Channels[1].steps[1].kind, StepKind::Idle);
  EXPECT_STREQ(Channels[1].steps[2].currentText, "abc");
  EXPECT_EQ(Channels[1].steps[2].current, 77.0);
}

TEST_F(ProgramSetupWindowTest, KindChoiceEnablesTheFieldsItUses) {
  const HWND window = Open(1);
  // The flags follow the order of RowFieldsEnabled: current, lower limit, upper limit, duration,
  // charge end, count.
  const struct {
    StepKind kind;
    std::vector<bool> enabled;
  } cases[] = {
      {StepKind::Charge, {true, true, true, true, true, false}},
      {StepKind::Idle, {false, true, true, true, false, false}},
      {StepKind::Discharge, {true, true, true, true, true, false}},
      {StepKind::Cycle, {false, false, false, false, false, true}},
      {StepKind::Hold, {true, true, true, true, true, false}},
      {StepKind::Stop, {false, false, false, false, false, false}},
  };
  // The kinds are chosen one after another in the same window, so fields have to be switched both
  // on and off. Row 5 is read each time to show that a choice affects its own row alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ChooseKind(window, 4, c.kind);
    EXPECT_EQ(RowFieldsEnabled(window, 4), c.enabled);
    EXPECT_EQ(RowFieldsEnabled(window, 5),
              (std::vector<bool>{false, false, false, false, false, false}));
  }
}

TEST_F(ProgramSetupWindowTest, TabMovesThroughEnabledFieldsInCreationOrderAndWraps) {
  for (int16_t step = 1; step <= kStepCount; ++step) {
    // One Cycle row among Charge rows makes Tab skip disabled fields in the middle of the table,
    // not just at its end.
    Channels[1].steps[step].kind = step == 2 ? StepKind::Cycle : StepKind::Charge;
  }
  const HWND window = Open(1);
  // The walk starts at the sample rate, so the safety fields, created after it, come first. Then
  // Tab wraps to row 1, passes through the rows, returns to the sample rate and reaches the first
  // safety field once more. The buttons and the source list are not tab stops.
  std::vector<int> expected(std::begin(kSafetyFieldIds), std::end(kSafetyFieldIds));
  for (int step = 1; step <= kStepCount; ++step) {
    expected.push_back(FieldId(step, kKindListOffset));
    if (step != 2) {
      // This relies on the offsets from current to charge end being consecutive. A Charge row thus
      // gives six stops with its kind list, the Cycle row two.
      for (int offset = kCurrentFieldOffset; offset <= kChargeEndFieldOffset; ++offset) {
        expected.push_back(FieldId(step, offset));
      }
    } else {
      expected.push_back(FieldId(step, kCountFieldOffset));
    }
  }
  expected.push_back(kSampleRateFieldId);
  expected.push_back(kSafetyFieldIds[0]);

  ASSERT_TRUE(FocusControl(GetDlgItem(window, kSampleRateFieldId)));
  ProcessPendingMessages();
  std::vector<int> visited;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(PressTab(window));
    ProcessPendingMessages();
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(visited, expected);
}

TEST_F(ProgramSetupWindowTest, CopyShowsTheSourceAndSetGivesItToTheEditedChannel) {
  Channels[2].sampleRate = 30;
  StoreStep(2, 1, StepKind::Discharge, {"-750", "3000", "", "2h"});
  StoreStep(2, 2, StepKind::Cycle, {"", "", "", ""});
  Channels[1].sampleRate = 5;
  // Channel 1 gets an Idle step where channel 2 has none, to show that copying also turns a row
  // back to Stop.
  StoreStep(1, 3, StepKind::Idle, {"", "", "", "60"});
  const std::string channel1Before = ProgramDump(1);

  const HWND window = Open(1);
  // The index counts from zero, so 1 is "channel 2".
  ASSERT_TRUE(ChooseItem(GetDlgItem(window, kSourceListId), 1));
  ProcessPendingMessages();
  Click(window, kCopyButtonId);
  EXPECT_EQ(Text(window, FieldId(1, kKindListOffset)), "Discharge");
  EXPECT_EQ(Text(window, FieldId(1, kCurrentFieldOffset)), "-750");
  EXPECT_EQ(Text(window, FieldId(3, kKindListOffset)), "Stop");
  EXPECT_EQ(Text(window, kSampleRateFieldId), "30");
  // Copy marks the fields as modified, even one that is blank in the source. Otherwise Set would
  // treat the row as left alone and the old "60" would remain in channel 1.
  EXPECT_TRUE(ControlModified(GetDlgItem(window, FieldId(3, kDurationFieldOffset))));
  EXPECT_EQ(ProgramDump(1), channel1Before);

  Click(window, kSetButtonId);
  EXPECT_FALSE(IsWindow(window));
  // The dump leaves out the duration number of Stop and Cycle steps, so the channels are equal in
  // all that is read from them.
  EXPECT_EQ(ProgramDump(1), ProgramDump(2));
}

TEST_F(ProgramSetupWindowTest, ClearTurnsEveryRowToStopKeepingTextsUntilSetStoresThem) {
  Channels[1].sampleRate = 10;
  StoreStep(1, 1, StepKind::Charge, {"500", "2800", "4200", "1h"});
  StoreStep(1, 2, StepKind::Idle, {"", "", "", "10m"});
  const HWND window = Open(1);
  // Clear changes the kinds in the window, which disables the fields, but neither the texts nor
  // the channel.
  Click(window, kClearButtonId);
  for (int step = 1; step <= kStepCount; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Text(window, FieldId(step, kKindListOffset)), "Stop");
    EXPECT_EQ(RowFieldsEnabled(window, step),
              (std::vector<bool>{false, false, false, false, false, false}));
  }
  EXPECT_EQ(Text(window, FieldId(1, kCurrentFieldOffset)), "500");
  EXPECT_EQ(Channels[1].steps[1].kind, StepKind::Charge);

  Click(window, kSetButtonId);
  const ProgramStep& first = Channels[1].steps[1];
  EXPECT_EQ(first.kind, StepKind::Stop);
  EXPECT_STREQ(first.currentText, "500");
  EXPECT_STREQ(first.uUpText, "4200");
  // A Stop uses none of its fields, so Set stores zeros for the numbers while the texts stay.
  // Choosing a kind again on a later opening brings the old entries back into use.
  EXPECT_EQ(first.current, 0.0);
  EXPECT_EQ(first.uLow, 0.0);
  EXPECT_EQ(first.uUp, 0.0);
  EXPECT_STREQ(Channels[1].steps[2].timeText, "10m");
  EXPECT_EQ(Channels[1].steps[2].kind, StepKind::Stop);
}

TEST_F(ProgramSetupWindowTest, EveryWayOfClosingEnablesTheOwnerAndOnlySetKeepsEntries) {
  enum class Close { Cancel, CloseBox, Set };
  for (const Close how : {Close::Cancel, Close::CloseBox, Close::Set}) {
    SCOPED_TRACE(static_cast<int>(how));
    // The rate is reset for each way of closing, so the final comparison always starts from 10: 20
    // after Set, 10 otherwise.
    Channels[1].sampleRate = 10;
    const HWND window = Open(1);
    EXPECT_FALSE(ControlTakesInput(owner));
    Type(window, kSampleRateFieldId, "20");
    switch (how) {
      case Close::Cancel: Click(window, kCancelButtonId); break;
      case Close::CloseBox:
        ASSERT_TRUE(CloseWithCloseBox(window));
        ProcessPendingMessages();
        break;
      case Close::Set: Click(window, kSetButtonId); break;
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(ControlTakesInput(owner));
    EXPECT_EQ(Channels[1].sampleRate, how == Close::Set ? 20 : 10);
    // Closing the setup window must not post a quit message, as the owner goes on running.
    EXPECT_FALSE(QuitPosted());
  }
}

TEST_F(ProgramSetupWindowTest, GoMarkSendsARunningChannelToItsStepOnSet) {
  // Both channels get the same program; only channel 1 is started, which lets the end of the test
  // show that a mark on an idle channel has no effect.
  for (const int16_t channel : {int16_t{1}, int16_t{2}}) {
    Channels[channel].sampleRate = 10;
    StoreStep(channel, 1, StepKind::Charge, {"100", "", "4200", ""});
    StoreStep(channel, 5, StepKind::Idle, {"", "", "", "60"});
  }
  // The simulator has to be on the port before the port is opened, and the port open before the
  // channel starts.
  AttachStationSimulator(kPort);
  ASSERT_TRUE(OpenBusPort(kPort));
  ASSERT_TRUE(StartChannel(1, "run", kStartSeconds));
  ASSERT_EQ(Channels[1].phase, RunPhase::Stepping);
  ASSERT_EQ(Channels[1].currentStep, 1);

  HWND window = Open(1);
  Click(window, FieldId(2, kGoMarkOffset));
  Click(window, FieldId(5, kGoMarkOffset));
  // The marks are radio buttons of one group, so the click on row 5 takes the mark away from row
  // 2.
  EXPECT_EQ(ControlCheck(GetDlgItem(window, FieldId(2, kGoMarkOffset))), BST_UNCHECKED);
  EXPECT_EQ(ControlCheck(GetDlgItem(window, FieldId(5, kGoMarkOffset))), BST_CHECKED);
  // A Charge row without a current makes Set fail. The running channel must stay at its step
  // although a mark is set, since the jump belongs to a successful Set.
  ChooseKind(window, 6, StepKind::Charge);
  SetExpectingError(window);
  EXPECT_EQ(Channels[1].phase, RunPhase::Stepping);
  EXPECT_EQ(Channels[1].currentStep, 1);
  ChooseKind(window, 6, StepKind::Stop);
  Click(window, kSetButtonId);
  EXPECT_TRUE(Channels[1].running);
  EXPECT_EQ(Channels[1].phase, RunPhase::Advancing);
  // The step is one short of the marked 5 and the phase is Advancing, so the channel's next
  // advance enters step 5. The mark outlived the refused Set and was not clicked again.
  EXPECT_EQ(Channels[1].currentStep, 4);

  window = Open(2);
  Click(window, FieldId(5, kGoMarkOffset));
  Click(window, kSetButtonId);
  EXPECT_FALSE(Channels[2].running);
  EXPECT_EQ(Channels[2].currentStep, 1);
}

// The charge end, the count and the safety limits are checked as the other
// fields are: the first refused one is named and focused, nothing is stored.
TEST_F(ProgramSetupWindowTest, ChargeEndCountAndSafetyLimitsAreCheckedAndStoredOnSet) {
  HWND window = Open(3);
  Type(window, kSampleRateFieldId, "10");
  TypeRow(window, {1, StepKind::Charge, "500", "", "4200"});
  TypeRow(window, {2, StepKind::Discharge, "-500", "3000", ""});
  ChooseKind(window, 3, StepKind::Cycle);
  // The program file text is compared here because ProgramDump does not cover charge ends, counts
  // or safety limits.
  const std::string before = ProgramFileText(ProgramInForce(3));
  // The safety ids run upper limit, lower limit, current, charge, time. The count is tried twice:
  // 0 is below the smallest count, and "1e3" is refused although currents and limits may have an
  // exponent.
  const struct {
    int field;
    const char* refused;
    const char* good;
  } entries[] = {
      {FieldId(1, kChargeEndFieldOffset), "abc", "1500"},
      {FieldId(2, kChargeEndFieldOffset), "-100", "1400.5"},
      {FieldId(3, kCountFieldOffset), "0", "3"},
      {FieldId(3, kCountFieldOffset), "1e3", "3"},
      {kSafetyFieldIds[0], "4.3V", "4250"},
      {kSafetyFieldIds[2], "-1100", "1100"},
      {kSafetyFieldIds[4], "0", "30h"},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(std::to_string(entry.field) + " " + entry.refused);
    Type(window, entry.field, entry.refused);
    SetExpectingError(window);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, entry.field));
    EXPECT_EQ(ProgramFileText(ProgramInForce(3)), before);
    // The good value replaces the refused one before the next turn, so each turn has a single
    // invalid field and the last one leaves a window that Set accepts.
    Type(window, entry.field, entry.good);
  }
  Click(window, kSetButtonId);
  EXPECT_FALSE(IsWindow(window));
  const ChannelRecord& channel = Channels[3];
  EXPECT_EQ(channel.steps[1].chargeEnd, 1500.0);
  EXPECT_EQ(channel.steps[2].chargeEnd, 1400.5);
  EXPECT_EQ(channel.steps[3].cycleCount, 3);
  EXPECT_STREQ(channel.steps[3].cycleCountText, "3");
  EXPECT_EQ(channel.safety.uUp, 4250.0);
  EXPECT_EQ(channel.safety.current, 1100.0);
  // The limit of 30h is 30 * 3600 = 108000 seconds.
  EXPECT_EQ(channel.safety.time, 108000.0);
  EXPECT_STREQ(channel.safety.uLowText, "");

  window = Open(3);
  EXPECT_EQ(Text(window, FieldId(2, kChargeEndFieldOffset)), "1400.5");
  EXPECT_EQ(Text(window, FieldId(3, kCountFieldOffset)), "3");
  EXPECT_EQ(Text(window, kSafetyFieldIds[4]), "30h");
  // A kind that does not use its charge end keeps the text and ends nowhere.
  ChooseKind(window, 1, StepKind::Idle);
  Type(window, FieldId(1, kUpperLimitFieldOffset), "4100");
  Click(window, kSetButtonId);
  // Set zeroes the number of a field the kind does not use, so the Idle step cannot end on the
  // charge left from its time as a Charge.
  EXPECT_EQ(Channels[3].steps[1].chargeEnd, 0.0);
  EXPECT_STREQ(Channels[3].steps[1].chargeEndText, "1500");
}

// Load shows a file's program as Copy shows a channel's; Save writes what
// the window shows once every field is valid.
TEST_F(ProgramSetupWindowTest, ProgramFilesLoadIntoTheWindowAndSaveWhatItShows) {
  const std::filesystem::path folder = MakeTemporaryFolder("setup-files");
  const std::string good = (folder / "good.txt").string();
  const std::string bad = (folder / "bad.txt").string();
  const std::string saved = (folder / "saved.txt").string();
  // The text has the exact spacing that ProgramFileText writes, so it can serve both as input and
  // as the expected output of Set and Save.
  const std::string program =
      "sample-rate 30\n1 charge    current=700 upper=4200 charge=1800\n"
      "2 hold      current=35 upper=4200\n3 idle      time=10m\n4 cycle     count=20\n"
      "safety lower=2500 time=1d\n";
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the window reads it.
  std::ofstream(good) << program;
  std::ofstream(bad) << "sample-rate 30\n1 charge current=700\n2 cycle count=-1\n";

  HWND window = Open(2);
  AnswerNextOpenDialog(good.c_str());
  Click(window, kLoadButtonId);
  EXPECT_EQ(Text(window, kSampleRateFieldId), "30");
  EXPECT_EQ(Text(window, FieldId(2, kKindListOffset)), "Hold");
  EXPECT_EQ(Text(window, FieldId(4, kCountFieldOffset)), "20");
  EXPECT_EQ(Text(window, kSafetyFieldIds[1]), "2500");
  EXPECT_EQ(Channels[2].steps[1].kind, StepKind::Stop);

  ClearShownRecords();
  AnswerNextOpenDialog(bad.c_str());
  AnswerNextMessageBox(IDOK);
  Click(window, kLoadButtonId);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  // The message names the file and the line, 3 here because the cycle follows the sample rate and
  // the charge.
  EXPECT_EQ(ShownMessageBoxes()[0].text,
            bad + ":3: count=-1: not a whole number from 1 to 1000000");
  EXPECT_EQ(ShownMessageBoxes()[0].style, MB_ICONERROR);
  // The count of 20 is from the first load: a file with a fault on its third line changes nothing,
  // not even by its valid first two lines.
  EXPECT_EQ(Text(window, FieldId(4, kCountFieldOffset)), "20");

  Click(window, kSetButtonId);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(ProgramFileText(ProgramInForce(2)), program);

  window = Open(2);
  Type(window, FieldId(4, kCountFieldOffset), "many");
  ClearShownRecords();
  AnswerNextMessageBox(IDOK);
  Click(window, kSaveButtonId);
  // Save checks the fields before it asks for a file name, so an invalid count gives the error box
  // and no dialog.
  EXPECT_TRUE(ShownDialogs().empty());
  EXPECT_EQ(GetFocus(), GetDlgItem(window, FieldId(4, kCountFieldOffset)));
  Type(window, FieldId(4, kCountFieldOffset), "25");
  AnswerNextSaveDialog(saved.c_str());
  Click(window, kSaveButtonId);
  // Binary mode keeps line ends as they are in the file, so the comparison is byte for byte.
  std::ifstream file(saved, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string written((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  std::string expected = program;
  // The 8 is the length of "count=20", so just that entry is exchanged.
  expected.replace(expected.find("count=20"), 8, "count=25");
  EXPECT_EQ(written, expected);
  // Save writes what the window shows, 25, while the channel keeps the 20 from the last Set.
  EXPECT_EQ(Channels[2].steps[4].cycleCount, 20);
  // Windows does not remove a file that is still open, so the stream is closed before the folder
  // goes.
  file.close();
  program_state::RemoveTestFolder(folder);
}

}  // namespace
