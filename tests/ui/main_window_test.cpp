/*
 * Drives the program's main window as an operator would and checks what reaches the screen, the
 * simulated card, the data files and the profile store. The fixture supplies a temporary store, a
 * simulator on COM7 and a test clock that moves when a test steps it, so services happen at known
 * times. A typical test stores a profile and its programs, opens the window, ticks once to get the
 * link up and then clicks. Answers to dialogs and message boxes are queued before the click that
 * brings them up, because the click returns after they have been answered. The closing tests at
 * the end build on the same fixture and add a check for the posted quit message.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include "tests/ui/main_window_fixture.h"
#include "tests/ui/system_window_facts.h"

namespace {

using namespace main_window_fixture;
using namespace main_window_layout;
using namespace program_state;

// Every child in creation order against the layout table, for the profile's
// rows, plus the window's own settings.
TEST_F(MainWindowTest, LayoutFollowsTheTableForTheProfilesChannelCount) {
  struct Case {
    const char* profile;
    const char* channels;  // nullptr: the profile is not in the store
    int rows;
  };
  for (const Case& test : {Case{kProfile, "4", 4}, Case{kProfile, "10", 10},
                           Case{"Nowhere", nullptr, 0}}) {
    SCOPED_TRACE(test.rows);
    // The fixture has already started the program's windows. Each pass takes them down and creates
    // the shared resources anew, so that no window or font of the previous pass is left in the
    // comparison.
    DestroyProgramWindows();
    InitProfileSettings();
    ASSERT_TRUE(CreateSharedResources());
    // The store outlives the passes: the second one overwrites the count 4 with 10, and the third
    // asks for a name that was never stored.
    if (test.channels != nullptr) {
      StoreProfile(test.channels);
    }
    const HWND window = OpenMainWindow(nullptr, test.profile);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MainWindowHandle, window);
    EXPECT_EQ(ControlText(window), std::string(test.profile) + " - Telvorant");
    // The two masked bits are not part of the comparison: the system adds WS_CLIPSIBLINGS to
    // top-level windows by itself, and visibility is checked separately below.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) &
                  ~(WS_VISIBLE | WS_CLIPSIBLINGS),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 590);
    // The height grows by 25 pixels a row: 105 without rows, 205 for 4 and 355 for 10.
    EXPECT_EQ(outer.bottom - outer.top, 25 * test.rows + 105);

    // The order of this list is part of the check, because the children are walked in step with
    // it: the window's own controls, the rows by channel, and the status bar last.
    std::vector<ControlRow> expected(std::begin(kWindowControls), std::end(kWindowControls));
    for (int channel = 1; channel <= test.rows; ++channel) {
      const auto row = ChannelRowControls(channel);
      expected.insert(expected.end(), row.begin(), row.end());
    }
    expected.push_back(kStatusBar);
    HWND child = GetWindow(window, GW_CHILD);
    for (const ControlRow& row : expected) {
      SCOPED_TRACE(row.text);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(GetDlgCtrlID(child), row.id);
      // The status bar's text and place are not compared with its table row;
      // LinkPictureAndStatusBarFollowTheLink checks them on the open window.
      if (row.id != kStatusBarId) {
        EXPECT_EQ(ControlText(child), row.text);
        const RECT rect = ControlRect(child);
        EXPECT_EQ(rect.left, row.x);
        EXPECT_EQ(rect.top, row.y);
        EXPECT_EQ(rect.right - rect.left, row.width);
        EXPECT_EQ(rect.bottom - rect.top, row.height);
      }
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
                WS_CHILD | WS_VISIBLE | row.style);
      if (row.id == kStatusBarId && kStatusBarHasItsOwnFont) {
        EXPECT_NE(ControlFont(child), nullptr);
      } else {
        // A row points to the font variable, not to a font, so it is read here, after this pass
        // has created its fonts. A null pointer means that the control was given no font.
        EXPECT_EQ(ControlFont(child), row.font != nullptr ? *row.font : nullptr);
      }
      child = GetWindow(child, GW_HWNDNEXT);
    }
    // The list is used up; a further child would be a control the table does not know.
    EXPECT_EQ(child, nullptr);
  }
}

// A few controls written out in full, so a slip in the table itself shows.
TEST_F(MainWindowTest, RowsSitTwentyFivePixelsApartWithTheirIdentifiers) {
  StoreProfile("10");
  OpenMainWindow(nullptr, kProfile);
  struct Expected {
    int id;
    const char* text;
    RECT rect;
    DWORD style;
  };
  // Identifiers are channel * 100 + column and rectangles are left, top, right, bottom. Cells
  // start at y = 50 + 25 * (channel - 1), which is 125 for channel 4, and buttons sit 2 pixels
  // higher, which is 273 for channel 10.
  const Expected controls[] = {
      {101, "xxx", {70, 50, 110, 65}, SS_SUNKEN | SS_CENTER},
      {103, "xxx", {160, 50, 200, 65}, SS_SUNKEN | SS_RIGHT},
      {407, "xxx", {340, 125, 410, 140}, SS_SUNKEN | SS_CENTER},
      {1008, "Setup", {415, 273, 455, 293}, BS_PUSHBUTTON},
      {1009, "|>", {462, 273, 482, 293}, BS_PUSHBUTTON | BS_ICON},
      {1012, "View", {530, 273, 570, 293}, BS_PUSHBUTTON},
      {190, "Errors", {440, 15, 500, 35}, BS_PUSHBUTTON},
      {191, "About", {510, 15, 570, 35}, BS_PUSHBUTTON},
      {200, "", {20, 10, 52, 42}, SS_ICON},
  };
  for (const Expected& control : controls) {
    SCOPED_TRACE(control.id);
    const HWND handle = Control(control.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ControlText(handle), control.text);
    const RECT rect = ControlRect(handle);
    EXPECT_EQ(rect.left, control.rect.left);
    EXPECT_EQ(rect.top, control.rect.top);
    EXPECT_EQ(rect.right, control.rect.right);
    EXPECT_EQ(rect.bottom, control.rect.bottom);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(handle, GWL_STYLE)),
              WS_CHILD | WS_VISIBLE | control.style);
  }
  // Neither a column past the last one nor a row past channel 10 exists.
  EXPECT_EQ(Control(1013), nullptr);
  EXPECT_EQ(Control(1101), nullptr);
  // The first and the last row show the same icon handles, so the pictures are shared and not
  // loaded for each row.
  for (int channel : {1, 10}) {
    EXPECT_EQ(ControlImage(RowControl(channel, 9)), PlayIcon);
    EXPECT_EQ(ControlImage(RowControl(channel, 10)), StopIcon);
    EXPECT_EQ(ControlImage(RowControl(channel, 11)), NextIcon);
  }
}

// Every control of a two-channel window in creation order, written out here
// rather than taken from the layout, so that a slip in a caption or a
// rectangle of the layout shows.
TEST_F(MainWindowTest, ControlsAreAsWrittenOutInCreationOrder) {
  // The fonts are created at run time, so the table names a face and the loop below looks up the
  // handle.
  enum class Face { None, Normal, Bold };
  struct Expected {
    const char* text;
    int id;
    int x;
    int y;
    int width;
    int height;
    DWORD style;
    Face face;
  };
  constexpr DWORD kCell = SS_SUNKEN;
  constexpr DWORD kIcon = BS_PUSHBUTTON | BS_ICON;
  // The labels share the identifier -1 and can be told apart by their position in this order
  // alone. The order is that of creation, not of the screen: About comes before Errors although it
  // stands to its right.
  const Expected controls[] = {
      {"", 200, 20, 10, 32, 32, SS_ICON, Face::None},
      {"About", 191, 510, 15, 60, 20, BS_PUSHBUTTON, Face::Normal},
      {"Errors", 190, 440, 15, 60, 20, BS_PUSHBUTTON, Face::Normal},
      {"Cycle", -1, 70, 30, 40, 15, SS_CENTER, Face::Bold},
      {"t, h", -1, 115, 30, 40, 15, SS_CENTER, Face::Bold},
      {"i, mA", -1, 160, 30, 40, 15, SS_CENTER, Face::Bold},
      {"Uc,mV", -1, 205, 30, 40, 15, SS_CENTER, Face::Bold},
      {"Uw,mV", -1, 250, 30, 40, 15, SS_CENTER, Face::Bold},
      {"Step", -1, 295, 30, 40, 15, SS_CENTER, Face::Bold},
      {"File", -1, 340, 30, 70, 15, SS_CENTER, Face::Bold},
      {"channel1", -1, 5, 50, 59, 15, SS_CENTER, Face::Bold},
      {"xxx", 101, 70, 50, 40, 15, kCell | SS_CENTER, Face::Normal},
      {"xxx", 102, 115, 50, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 103, 160, 50, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 104, 205, 50, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 105, 250, 50, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 106, 295, 50, 40, 15, kCell | SS_CENTER, Face::Normal},
      {"xxx", 107, 340, 50, 70, 15, kCell | SS_CENTER, Face::Normal},
      {"Setup", 108, 415, 48, 40, 20, BS_PUSHBUTTON, Face::Normal},
      {"|>", 109, 462, 48, 20, 20, kIcon, Face::Normal},
      {"[]", 110, 482, 48, 20, 20, kIcon, Face::Normal},
      {">>", 111, 502, 48, 20, 20, kIcon, Face::Normal},
      {"View", 112, 530, 48, 40, 20, BS_PUSHBUTTON, Face::Normal},
      {"channel2", -1, 5, 75, 59, 15, SS_CENTER, Face::Bold},
      {"xxx", 201, 70, 75, 40, 15, kCell | SS_CENTER, Face::Normal},
      {"xxx", 202, 115, 75, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 203, 160, 75, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 204, 205, 75, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 205, 250, 75, 40, 15, kCell | SS_RIGHT, Face::Normal},
      {"xxx", 206, 295, 75, 40, 15, kCell | SS_CENTER, Face::Normal},
      {"xxx", 207, 340, 75, 70, 15, kCell | SS_CENTER, Face::Normal},
      {"Setup", 208, 415, 73, 40, 20, BS_PUSHBUTTON, Face::Normal},
      {"|>", 209, 462, 73, 20, 20, kIcon, Face::Normal},
      {"[]", 210, 482, 73, 20, 20, kIcon, Face::Normal},
      {">>", 211, 502, 73, 20, 20, kIcon, Face::Normal},
      {"View", 212, 530, 73, 40, 20, BS_PUSHBUTTON, Face::Normal},
  };
  StoreProfile("2");
  const HWND window = OpenMainWindow(nullptr, kProfile);
  HWND child = GetWindow(window, GW_CHILD);
  for (const Expected& control : controls) {
    // The text is part of the trace because -1 alone would not say which label failed.
    SCOPED_TRACE(std::to_string(control.id) + " " + control.text);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), control.id);
    EXPECT_EQ(ControlText(child), control.text);
    const RECT rect = ControlRect(child);
    EXPECT_EQ(rect.left, control.x);
    EXPECT_EQ(rect.top, control.y);
    EXPECT_EQ(rect.right - rect.left, control.width);
    EXPECT_EQ(rect.bottom - rect.top, control.height);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)),
              WS_CHILD | WS_VISIBLE | control.style);
    const HFONT font = control.face == Face::Bold     ? BoldFont
                       : control.face == Face::Normal ? NormalFont
                                                      : nullptr;
    EXPECT_EQ(ControlFont(child), font);
    child = GetWindow(child, GW_HWNDNEXT);
  }
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 195);
  // The numbers are the right edges of the parts; -1 lets the last part reach to the window's
  // edge.
  EXPECT_EQ(StatusBarParts(child), (std::vector<int>{80, 126, -1}));
  EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
}

TEST_F(MainWindowTest, PortThatDoesNotOpenShowsWhyInPlaceOfWaiting) {
  StoreProfile("4", "COM8");
  // The fixture attaches a device to port 7 alone, so opening COM8 fails at once and the reason is
  // there before the first tick.
  HWND window = OpenMainWindow(nullptr, kProfile);
  EXPECT_EQ(StatusPart(2), "COM8 (attached device): no such device");
  // The device appears, but no card answers on it.
  AttachScriptedCard(8, std::make_shared<ScriptedCard>());
  // A single tick is enough to try the port again: it opens this time, and the message changes
  // from the missing device to the silent card.
  Tick();
  EXPECT_EQ(StatusPart(2), "hardware failure");
  DestroyWindow(window);

  // A share mode of 0 keeps the port exclusive, so the window's own attempt to open it is turned
  // away as busy. The handle stays open until the window is gone.
  const HANDLE otherProgram = CreateFileA("\\\\.\\COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(otherProgram, INVALID_HANDLE_VALUE);
  StoreProfile("4");
  window = OpenMainWindow(nullptr, kProfile);
  EXPECT_EQ(StatusPart(2), "COM7 (simulator): busy (used by another program)");
  DestroyWindow(window);
  CloseHandle(otherProgram);
}

TEST_F(MainWindowTest, ProfileWithoutAPortAndNoCardSaysSoInPlaceOfWaiting) {
  StoreProfile("4", "");
  // A profile without a port makes the program search for a card, so the simulator is taken away
  // to let the search come up empty.
  DetachPortDevice(kPort);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  EXPECT_EQ(StatusPart(2), "no card found on COM1 to COM127");
  DestroyWindow(window);
}

TEST_F(MainWindowTest, LinkPictureAndStatusBarFollowTheLink) {
  StoreProfile("4");
  const HWND window = OpenMainWindow(nullptr, kProfile);
  const HWND picture = Control(kLinkPictureId);
  // Before the first tick the link is down, and the picture is already the link-down icon rather
  // than blank.
  EXPECT_EQ(ControlImage(picture), LoadIconA(ProgramInstance, MAKEINTRESOURCEA(2002)));
  EXPECT_EQ(StatusBarParts(Control(kStatusBarId)), (std::vector<int>{80, 126, -1}));
  EXPECT_EQ(StatusPart(2), "wait..");

  Tick();
  EXPECT_EQ(ControlImage(picture), LoadIconA(ProgramInstance, MAKEINTRESOURCEA(2001)));
  EXPECT_EQ(StatusPart(1), "COM7");
  EXPECT_EQ(StatusPart(2), "Connected..");
  Tick(3);
  // An exact comparison is possible because the test clock stands still between ticks.
  EXPECT_EQ(StatusPart(0), std::to_string(GetTickCount()));

  // The bar must end exactly at the client area's lower right corner.
  const RECT bar = ControlRect(Control(kStatusBarId));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.right, client.right);
}

TEST_F(MainWindowTest, StartWritesTheDataFileChosenInTheSaveDialog) {
  StoreProfile("4");
  StoreProgram(2, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(2, "run one");

  ASSERT_EQ(ShownDialogs().size(), 1u);
  const ShownDialog& dialog = ShownDialogs()[0];
  EXPECT_EQ(dialog.owner, window);
  EXPECT_EQ(dialog.initialFolder, dataFolder_);
  EXPECT_EQ(dialog.initialName, "");
  EXPECT_EQ(dialog.filterIndex, 0);
  EXPECT_EQ(dialog.filters,
            (std::vector<std::string>{"Zorvel Files (*.tlv)|*.tlv", "Data Files (*.dat)|*.dat",
                                      "Text Files (*.txt)|*.txt", "All Files (*.*)|*.*"}));
  const HWND start = RowControl(2, kStartButtonColumn);
  // The button stays pressed and disabled for as long as the channel runs, which rules out a
  // second start.
  EXPECT_FALSE(ControlEnabled(start));
  EXPECT_TRUE(ControlPushed(start));
  // The name was answered without an extension; .tlv, that of the first filter, was added.
  EXPECT_EQ(ControlText(RowControl(2, kFileColumn)), "run one.tlv");
  // The current is on as soon as the start returns, without a further tick.
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, 500.0);

  Tick(40);  // 2.4 s: channel 2 is serviced every fourth tick
  const std::string file = DataFile("run one.tlv");
  const std::string header =
      "Canal N 2\r\n71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n"
      "2026\r\n1\r\n5\r\nn= 1\r\ncharge 500.00\r\n";
  // This has to be an ASSERT: with a file shorter than the header the substr below would throw.
  ASSERT_EQ(file.substr(0, header.size()), header);
  std::istringstream rows(file.substr(header.size()));
  std::vector<std::string> lines;
  // getline cuts at the line feed and leaves the carriage return, which is why the length below
  // counts one character more than the three columns: 9 + 8 + 8 + 1 = 26.
  for (std::string line; std::getline(rows, line);) {
    lines.push_back(line);
  }
  // At one row a second, 2.4 s must give at least the rows of seconds 0 and 1.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 9), "        0");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 9u + 8 + 8 + 1) << line;  // I9, F8.2, F8.2 and CR
  }
  EXPECT_EQ(ControlText(RowControl(2, 1)), "1");
  EXPECT_EQ(ControlText(RowControl(2, 6)), "1");
  // Channel 1 was not started and keeps its initial text.
  EXPECT_EQ(ControlText(RowControl(1, 7)), "xxx");
}

TEST_F(MainWindowTest, NextStepAndStopActOnTheRunningChannel) {
  StoreProfile("4");
  StoreProgram(3, kChargeIdleProgram);
  OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(3, "next.dat");
  Tick(4);

  // The click requests the next step; after four more ticks the channel shows step 2, the file has
  // its idle line and the current is off.
  ASSERT_TRUE(Click(RowControl(3, kNextButtonColumn)));
  Tick(4);
  EXPECT_EQ(ControlText(RowControl(3, 6)), "2");
  EXPECT_NE(DataFile("next.dat").find("idle\r\n"), std::string::npos);
  EXPECT_EQ(SimBatteryState(3).currentMilliamps, 0.0);

  const HWND start = RowControl(3, kStartButtonColumn);
  ASSERT_TRUE(Click(RowControl(3, kStopButtonColumn)));
  // The start button comes back with the click itself, before any tick has run.
  EXPECT_TRUE(ControlEnabled(start));
  EXPECT_FALSE(ControlPushed(start));
  // The content is taken right after the stop and compared after eight more ticks: a stopped
  // channel must not add to its file.
  const std::string stopped = DataFile("next.dat");
  Tick(8);
  EXPECT_EQ(DataFile("next.dat"), stopped);

  // A channel that never ran: "[]" only gives the button back, ">>" nothing.
  ASSERT_TRUE(Click(RowControl(4, kStopButtonColumn)));
  ASSERT_TRUE(Click(RowControl(4, kNextButtonColumn)));
  EXPECT_TRUE(ControlEnabled(RowControl(4, kStartButtonColumn)));
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

// After the save dialog the cell window asks, over the disabled main window,
// with the focus in the id; Enter starts with the answers (a bad number is
// refused first), the next start offers them again but the id, and Escape
// starts without them. The run's record holds what was answered.
TEST_F(MainWindowTest, CellWindowAtStartGoesIntoTheRunRecord) {
  StoreProfile("4");
  StoreProgram(2, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  const std::string path = dataFolder_ + "/cell.tlv";
  // Reads the record anew from the disk at each call, since it changes when the run starts, ends
  // and starts again. It uses EXPECT because an ASSERT returns without a value and would not
  // compile in a lambda that returns one.
  const auto record = [&path] {
    RunRecord read;
    std::string problem;
    EXPECT_EQ(ReadRunRecord(RunRecordPath(path), read, &problem), RunRecordRead::Read) << problem;
    return read;
  };

  AnswerNextSaveDialog("cell.tlv");
  ASSERT_TRUE(Click(RowControl(2, kStartButtonColumn)));
  const HWND cell = CellWindow(2);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(Channels[2].running) << "the run waits for the answers";
  // The stop button is not disabled itself; it takes no input because its window is disabled while
  // the cell window is open.
  EXPECT_FALSE(ControlTakesInput(RowControl(2, kStopButtonColumn)));
  EXPECT_EQ(GetFocus(), GetDlgItem(cell, kCellIdFieldId));
  ASSERT_TRUE(TypeText(GetDlgItem(cell, kCellIdFieldId), "NMC-0042"));
  ASSERT_TRUE(TypeText(GetDlgItem(cell, kCellNominalFieldId), "2500"));
  // The unit makes this an invalid number. The same text without it is accepted below, with the
  // comma read as the decimal sign.
  ASSERT_TRUE(TypeText(GetDlgItem(cell, kCellMassFieldId), "45,5 g"));
  ASSERT_TRUE(TypeText(GetDlgItem(cell, kCellNoteFieldId), "batch 7"));
  // Queued before Enter is pressed, because the refusal comes up while that key is being handled.
  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(Press(cell, VK_RETURN));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, kCellInvalidText);
  // The focus goes to the field that was refused, and the cell window stays open with the other
  // answers in place.
  EXPECT_EQ(GetFocus(), GetDlgItem(cell, kCellMassFieldId));
  ASSERT_TRUE(TypeText(GetDlgItem(cell, kCellMassFieldId), "45,5"));
  ASSERT_TRUE(Press(cell, VK_RETURN));
  EXPECT_EQ(CellWindow(2), nullptr);
  EXPECT_TRUE(ControlTakesInput(RowControl(2, kStopButtonColumn)));
  ASSERT_TRUE(Channels[2].running);
  EXPECT_EQ(ControlText(RowControl(2, kFileColumn)), "cell.tlv");
  RunRecord started = record();
  EXPECT_EQ(started.cell.id, "NMC-0042");
  EXPECT_EQ(started.cell.nominalMah, 2500.0);
  EXPECT_EQ(started.cell.massG, 45.5);
  EXPECT_EQ(started.cell.note, "batch 7");
  EXPECT_EQ(started.profile, kProfile);
  // The clock counts milliseconds and the record whole seconds, so the 60 ms of the one tick
  // before the start do not show.
  EXPECT_EQ(started.startedAt, kTestClockStart / 1000);
  EXPECT_NE(started.program.find("1 charge"), std::string::npos) << started.program;

  ASSERT_TRUE(Click(RowControl(2, kStopButtonColumn)));
  EXPECT_EQ(record().endReason, "operator stop");
  AnswerNextSaveDialog("cell.tlv");
  AnswerNextMessageBox(IDYES);  // the file is there: replace it
  ASSERT_TRUE(Click(RowControl(2, kStartButtonColumn)));
  const HWND again = CellWindow(2);
  ASSERT_NE(again, nullptr);
  // The identifier belongs to one cell and is not offered again, while the other answers are.
  EXPECT_EQ(ControlText(GetDlgItem(again, kCellIdFieldId)), "");
  EXPECT_EQ(ControlText(GetDlgItem(again, kCellNominalFieldId)), "2500");
  // Typed as 45,5 and offered again with a point: the field is filled from the number, not from
  // the text typed.
  EXPECT_EQ(ControlText(GetDlgItem(again, kCellMassFieldId)), "45.5");
  EXPECT_EQ(ControlText(GetDlgItem(again, kCellNoteFieldId)), "batch 7");
  ASSERT_TRUE(Press(again, VK_ESCAPE));
  ASSERT_TRUE(Channels[2].running);
  // Escape drops the offered values too, so the new record has no nominal capacity although the
  // field showed 2500. The end reason of the earlier run is gone as well, because the record was
  // replaced.
  const RunRecord bare = record();
  EXPECT_EQ(bare.cell.id, "");
  EXPECT_FALSE(bare.cell.nominalMah.has_value());
  EXPECT_FALSE(bare.Ended());
  EXPECT_FALSE(IsWindow(cell));
  EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(MainWindowTest, StartRefusedOrCancelledLeavesTheChannelReady) {
  StoreProfile("4");
  StoreProgram(1, kChargeIdleProgram);
  StoreProgram(2, {"1", "4", "", "", "", ""});  // step 1 Cycle cannot start
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();

  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(Click(RowControl(2, kStartButtonColumn)));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
  EXPECT_EQ(ShownMessageBoxes()[0].text, " Check the program! ");
  EXPECT_EQ(ShownMessageBoxes()[0].title, "Start Error");
  // 0x10 is MB_ICONERROR with a single OK button.
  EXPECT_EQ(ShownMessageBoxes()[0].style, 0x10u);
  // The program is checked before a file is asked for, so a bad one never gets as far as the save
  // dialog.
  EXPECT_TRUE(ShownDialogs().empty());

  CancelNextSaveDialog();
  ASSERT_TRUE(Click(RowControl(1, kStartButtonColumn)));
  EXPECT_EQ(ShownDialogs().size(), 1u);
  EXPECT_FALSE(Channels[1].running);
  EXPECT_TRUE(ControlEnabled(RowControl(1, kStartButtonColumn)));
  EXPECT_FALSE(ControlPushed(RowControl(1, kStartButtonColumn)));
  EXPECT_EQ(ControlText(RowControl(1, kFileColumn)), "xxx");
  // Nothing left in the queue means that both the message box and the save dialog came up.
  EXPECT_EQ(PendingAnswers(), 0);
}

// Identifiers of no row (channel 0, or beyond the profile's count) reach no
// channel record.
TEST_F(MainWindowTest, CommandsOfNoRowDoNothing) {
  StoreProfile("4");
  const HWND window = OpenMainWindow(nullptr, kProfile);
  // 9 and 12 would be columns of channel 0, 509 the start button of channel 5 in a profile with
  // four, and 1112 a button of channel 11. The last one names an existing button, but its
  // notification code is not a click.
  for (const WPARAM command : {WPARAM{9}, WPARAM{12}, WPARAM{509}, WPARAM{1112},
                               MAKEWPARAM(109, BN_DOUBLECLICKED)}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, command, 0), 0);
  }
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_TRUE(ShownDialogs().empty());
}

TEST_F(MainWindowTest, SetupAboutAndErrorsOpenTheirWindowsOverTheMainWindow) {
  StoreProfile("4");
  const HWND window = OpenMainWindow(nullptr, kProfile);
  struct Case {
    int id;
    const char* title;
  };
  for (const Case& test : {Case{RowControlId(3, kSetupColumn), "channel3 - Program Setup - Telvorant"},
                           Case{kAboutButtonId, "About - Telvorant"},
                           Case{kErrorsButtonId, "Error Counters - Telvorant"}}) {
    SCOPED_TRACE(test.title);
    ASSERT_TRUE(Click(Control(test.id)));
    // Each window must be closed before the next pass, because the main window is disabled while
    // one of them is open and would not take the click.
    const HWND opened = FindTopLevelWindow(test.title);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(GetWindow(opened, GW_OWNER), window);
    EXPECT_FALSE(IsWindowEnabled(window));
    ASSERT_TRUE(CloseBox(opened));
    EXPECT_TRUE(IsWindowEnabled(window));
  }
}

class ClosingTest : public MainWindowTest {
 protected:
  // Looks for the quit message without removing it, so asking does not change the queue. The 1 is
  // the exit code the program passes along when it quits.
  static bool QuitPosted() {
    MSG message{};
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0 &&
           message.wParam == 1;
  }
};

TEST_F(ClosingTest, NoKeepsTheWindowAndTheRunGoing) {
  StoreProfile("4");
  StoreProgram(1, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(1, "kept.tlv");

  // Ticks go on while the question waits for its answer.
  const DWORD asked = GetTickCount();
  // The callback runs while the question is open and returns true once it may be answered. It
  // steps the clock by 60 ms at a time, so the 34th step, at 2040 ms, is the first to pass 2000.
  AnswerNextMessageBox(IDNO, [asked] {
    StepTestClock(kTickMilliseconds);
    return GetTickCount() - asked >= 2000;
  });
  ASSERT_TRUE(CloseBox(window));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "Sure to exit?");
  EXPECT_EQ(ShownMessageBoxes()[0].title, "Telvorant Exit");
  // 0x14 is MB_YESNO (4) together with MB_ICONERROR (0x10).
  EXPECT_EQ(ShownMessageBoxes()[0].style, 0x14u);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(QuitPosted());
  EXPECT_TRUE(Channels[1].running);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 500.0);
  // The row of second 1, its number right-aligned in nine characters. The clock moved past that
  // second while the question was open, so the row shows that the run was serviced meanwhile.
  EXPECT_NE(DataFile("kept.tlv").find("\r\n        1"), std::string::npos);
}

// Also when the last service left the link broken: the currents must not
// stay on after the program has ended.
class ClosingYesTest : public ClosingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingYesTest, SwitchesCurrentsOffClosesThePortAndSavesThePrograms) {
  StoreProfile("4");
  StoreProgram(1, kChargeIdleProgram);
  StoreProgram(2, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(1, "one.tlv");
  StartThroughDialog(2, "two.tlv");
  // Both currents must be on before closing, or finding them at zero afterwards would prove
  // nothing.
  ASSERT_EQ(SimBatteryState(1).currentMilliamps, 500.0);
  ASSERT_EQ(SimBatteryState(2).currentMilliamps, 500.0);
  // An edit made in the channel table reaches the profile on closing.
  std::strcpy(Channels[3].steps[1].currentText, "-250");
  Channels[3].steps[1].kind = StepKind::Discharge;
  Channels[3].sampleRate = 30;
  if (GetParam()) {
    // Set by hand after the last tick, so that closing finds the link in this state with no
    // service in between to bring it back.
    BusState = 3;  // a synchronisation point missed
  }

  // The starts have written registers too; what is recorded from here on comes from the closing.
  ClearSimRegisterWrites();
  AnswerNextMessageBox(IDYES);
  ASSERT_TRUE(CloseBox(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(QuitPosted());
  // The card's last frames: the board reset, then the zero setpoint switched
  // off on every channel of the profile, the fourth (register 11) included.
  const std::vector<SimRegisterWrite> writes = SimRegisterWrites();
  // Pairs of register and value, with channel n at register 7 + n, so four channels take 8 to 11.
  // Channels 3 and 4 never ran and are switched off all the same.
  const std::vector<SimRegisterWrite> resetAll = {
      {6, 2}, {6, 0}, {6, 2}, {8, 0x0800}, {9, 0x0800}, {10, 0x0800}, {11, 0x0800}};
  // With fewer writes the iterator below would point before the beginning of the vector.
  ASSERT_GE(writes.size(), resetAll.size());
  // Only the tail is compared, so other writes may come before the reset.
  EXPECT_EQ(std::vector<SimRegisterWrite>(
                writes.end() - static_cast<std::ptrdiff_t>(resetAll.size()), writes.end()),
            resetAll);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, 0.0);
  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
  // Both parameter values end here, so the broken state set above does not outlast the closing.
  EXPECT_EQ(BusState, 1);
  const std::string written = DataFile("one.tlv");
  // Five seconds would be several rows at one a second, so an unchanged file shows that nothing
  // services the channel any more.
  StepTestClock(5000);
  ProcessPendingMessages();
  EXPECT_EQ(DataFile("one.tlv"), written);  // the tick is gone

  // The table still holds the edits, so it is emptied first; what the checks below find must have
  // come from the store.
  ClearPrograms();
  LoadProfile(kProfile);
  EXPECT_EQ(Channels[3].sampleRate, 30);
  EXPECT_EQ(Channels[3].steps[1].kind, StepKind::Discharge);
  EXPECT_STREQ(Channels[3].steps[1].currentText, "-250");
  EXPECT_EQ(Channels[1].steps[1].kind, StepKind::Charge);
  EXPECT_EQ(Channels[1].steps[2].kind, StepKind::Idle);
  EXPECT_TRUE(OpenBusPort(kPort));  // the simulator's port was given back
}

// Runs the test twice, with the link intact (false) and with the missed synchronisation point
// (true).
INSTANTIATE_TEST_SUITE_P(LinkAtExit, ClosingYesTest, ::testing::Bool());

}  // namespace
