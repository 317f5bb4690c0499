/*
 * Drives the profile editor as an operator would, typing into its fields and clicking its buttons,
 * then checks the window, the stored profiles and the message boxes shown. Profiles are stored
 * before the editor opens and read back after it saves. An accepted Save closes the editor and
 * enables its owner again, while a refused one leaves it open with the typed text. Tests that loop
 * over refused input therefore destroy the window before opening the next. Answers to expected
 * boxes must be queued before the click that raises them.
 */
#include "ui/profile_editor_window.h"

#include <gtest/gtest.h>

#include "tests/ui/profile_editor_fixture.h"

namespace {

using namespace profile_editor_fixture;

TEST_F(ProfileEditorTest, ControlsArePlacedAsLaidOut) {
  struct Expected {
    int id;
    const char* text;
    RECT rect;
  };
  // Each rectangle is left, top, right, bottom, not a width and height: {75, 8, 275, 28} is a
  // field 200 wide and 20 high.
  const Expected expected[] = {
      {100, "Profile name:", {5, 10, 75, 25}},  {101, "", {75, 8, 275, 28}},
      {102, "Data path:", {5, 55, 75, 70}},     {103, "", {75, 53, 275, 73}},
      {104, "Browse", {280, 53, 340, 73}},      {105, "COM-port:", {5, 80, 75, 95}},
      {106, "", {75, 78, 135, 98}},             {107, "Detect", {140, 78, 200, 98}},
      {110, "Channels:", {5, 105, 75, 120}},    {111, "", {75, 103, 135, 123}},
      {108, "Save", {200, 145, 260, 165}},      {109, "Cancel", {275, 145, 335, 165}},
  };
  Open("");

  RECT outer;
  // This is the whole window, with caption and borders, unlike the control positions below.
  GetWindowRect(editor_, &outer);
  EXPECT_EQ(outer.right - outer.left, 360);
  EXPECT_EQ(outer.bottom - outer.top, 205);
  for (const Expected& control : expected) {
    SCOPED_TRACE(control.id);
    const RECT rect = ControlRect(Item(control.id));
    EXPECT_EQ(Field(control.id), control.text);
    EXPECT_EQ(rect.left, control.rect.left);
    EXPECT_EQ(rect.top, control.rect.top);
    EXPECT_EQ(rect.right, control.rect.right);
    EXPECT_EQ(rect.bottom, control.rect.bottom);
    EXPECT_EQ(ControlFont(Item(control.id)), NormalFont);
  }
  for (const int field : {101, 103, 106, 111}) {
    SCOPED_TRACE(field);
    // Masking with the one bit leaves the other styles free to differ. Without ES_AUTOHSCROLL an
    // edit field takes no more typed text than fits its width.
    EXPECT_EQ(GetWindowLongA(Item(field), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetWindowLongA(Item(field), GWL_STYLE) & ES_AUTOHSCROLL, ES_AUTOHSCROLL);
  }
}

TEST_F(ProfileEditorTest, OpensWithTheStoredTextsAndTheOwnerDisabled) {
  // The blank before the 4 must show up in the field too: stored texts are displayed as they are,
  // not tidied.
  StoreProfile("Lab A", " 4", "COM3", "/data/lab a");

  Open("Lab A");

  EXPECT_NE(FindTopLevelWindow("Edit - Profile"), nullptr);
  EXPECT_TRUE(ControlVisible(editor_));
  EXPECT_FALSE(IsWindowEnabled(owner_));
  EXPECT_EQ(Field(kEditorNameFieldId), "Lab A");
  EXPECT_EQ(Field(kEditorChannelsFieldId), " 4");
  EXPECT_EQ(Field(kEditorPortFieldId), "COM3");
  EXPECT_EQ(Field(kEditorDataPathFieldId), "/data/lab a");
}

TEST_F(ProfileEditorTest, NewProfileOpensEmpty) {
  // A profile is already stored, so the empty fields show that a new one takes nothing over from
  // it.
  StoreProfile("Lab A", "4", "COM3", "/data");

  Open("");

  EXPECT_NE(FindTopLevelWindow("New - Profile"), nullptr);
  for (const int field : {kEditorNameFieldId, kEditorChannelsFieldId, kEditorPortFieldId,
                          kEditorDataPathFieldId}) {
    EXPECT_EQ(Field(field), "");
  }
}

TEST_F(ProfileEditorTest, SaveStoresTheTypedTextsAndClosesWithoutEndingTheProgram) {
  Open("");
  FillIn("Lab B", " 7", "com12", "/srv/lab b");

  ASSERT_TRUE(Click(kEditorSaveButtonId));

  EXPECT_FALSE(EditorOpen());
  EXPECT_TRUE(IsWindowEnabled(owner_));
  // The leading blank and the lower-case port name are stored just as typed.
  EXPECT_EQ(StoredTexts("Lab B"), (std::vector<std::string>{"Lab B", " 7", "com12", "/srv/lab b"}));
  EXPECT_TRUE(ShownMessageBoxes().empty());
  // No quit message may be queued: closing the editor must not end the program's message loop.
  EXPECT_EQ(QueuedQuitCode(), -1);
}

// Save goes by the name typed, not by the profile that was opened. Changing "Lab A" to "Lab A2"
// therefore adds a second profile and keeps the first, while typing "Lab C" into a new editor
// overwrites the stored one. That leaves three profiles.
TEST_F(ProfileEditorTest, SaveFindsTheProfileByTheNameInTheField) {
  StoreProfile("Lab A", "4", "COM3", "/a");
  StoreProfile("Lab C", "2", "COM9", "/c");

  Open("Lab A");
  Type(kEditorNameFieldId, "Lab A2");
  ASSERT_TRUE(Click(kEditorSaveButtonId));
  Open("");
  FillIn("Lab C", "5", "", "");
  ASSERT_TRUE(Click(kEditorSaveButtonId));

  EXPECT_EQ(StoredTexts("Lab A"), (std::vector<std::string>{"Lab A", "4", "COM3", "/a"}));
  EXPECT_EQ(StoredTexts("Lab A2"), (std::vector<std::string>{"Lab A2", "4", "COM3", "/a"}));
  EXPECT_EQ(StoredTexts("Lab C"), (std::vector<std::string>{"Lab C", "5", "", ""}));
  EXPECT_EQ(ListedNames().size(), 3U);
}

TEST_F(ProfileEditorTest, ChannelCountsOutsideOneToTenAreRefused) {
  struct Refused {
    const char* channels;
    bool leadingNumber;  // a number from 1 to 10 with more after or before it
  };
  // 4294967297 is 2^32 + 1, which would wrap round to a valid 1 in 32 bits.
  const Refused refused[] = {{"0", false},  {"11", false}, {"-1", false},
                             {"two", false}, {"", false},  {"+3", true},
                             {"3x", true},   {"4294967297", false}};
  for (const auto [channels, leadingNumber] : refused) {
    SCOPED_TRACE(channels);
    // Where the dialog's number reading stops at the leading number, "+3" and "3x" count as 3 and
    // are not refused, so they can't be tested there.
    if (kDialogNumbersReadTheirLeadingNumber && leadingNumber) continue;
    ClearShownRecords();
    Open("");
    FillIn("Lab", channels, "COM1", "/d");
    AnswerNextMessageBox(IDOK);

    ASSERT_TRUE(Click(kEditorSaveButtonId));

    ASSERT_EQ(ShownMessageBoxes().size(), 1U);
    ExpectMessageBox(ShownMessageBoxes()[0], editor_, "Enter correct number of channels",
                     "Error!");
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Field(kEditorChannelsFieldId), channels);
    EXPECT_TRUE(ListedNames().empty());
    // The refused editor is still open, and the next Open overwrites editor_, the handle it is
    // reached by.
    DestroyWindow(editor_);
  }
  // Both ends of the range are accepted. The count doubles as the profile name, so each round
  // stores a profile of its own; text 1 of a stored profile is its channel count.
  for (const char* channels : {"1", "10", " 10"}) {
    SCOPED_TRACE(channels);
    Open("");
    FillIn(channels, channels, "COM1", "/d");
    ASSERT_TRUE(Click(kEditorSaveButtonId));
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(StoredTexts(channels)[1], channels);
  }
}

TEST_F(ProfileEditorTest, EmptyNameIsReportedBeforeTheChannelCountAndNothingIsStored) {
  struct Case {
    const char* channels;
    std::vector<std::string> messages;
  };
  // An empty name does not end the checks: with "0" the count is reported as well, in a second box
  // after the first. One answer is queued for each expected message.
  const Case cases[] = {
      {"4", {"You should provide the profile name"}},
      {"0", {"You should provide the profile name", "Enter correct number of channels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    ClearShownRecords();
    Open("");
    FillIn("", c.channels, "COM1", "/d");
    for (size_t box = 0; box < c.messages.size(); ++box) {
      AnswerNextMessageBox(IDOK);
    }

    ASSERT_TRUE(Click(kEditorSaveButtonId));

    ASSERT_EQ(ShownMessageBoxes().size(), c.messages.size());
    for (size_t box = 0; box < c.messages.size(); ++box) {
      ExpectMessageBox(ShownMessageBoxes()[box], editor_, c.messages[box].c_str(), "Error!");
    }
    EXPECT_TRUE(EditorOpen());
    EXPECT_FALSE(IsWindowEnabled(owner_));
    DestroyWindow(editor_);
  }
  // RegOpenKeyA opens a key but never creates it, so its failure shows that the refused saves did
  // not even make the profiles' root key.
  HKEY root = nullptr;
  EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, kProfileRootPath, &root), ERROR_SUCCESS);
}

// A name longer than the profile list shows would be stored but never
// listed; cut, it would silently change another profile.
TEST_F(ProfileEditorTest, NameLongerThan79CharactersIsRefusedAndNothingStored) {
  // All names here repeat the same letter, so a longer one cut to 79 characters would be exactly
  // this profile's name. A cut would thus show up as "/new" in the stored texts.
  const std::string longest(79, 'n');
  StoreProfile(longest.c_str(), "1", "COM1", "/old");
  for (const size_t length : {80, 90, 300}) {
    SCOPED_TRACE(length);
    ClearShownRecords();
    Open("");
    const std::string name(length, 'n');
    FillIn(name.c_str(), "2", "COM2", "/new");
    AnswerNextMessageBox(IDOK);

    ASSERT_TRUE(Click(kEditorSaveButtonId));

    ASSERT_EQ(ShownMessageBoxes().size(), 1U);
    ExpectMessageBox(ShownMessageBoxes()[0], editor_,
                     "The profile name may have at most 79 characters", "Error!");
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(Field(kEditorNameFieldId), name);
    DestroyWindow(editor_);
  }
  EXPECT_EQ(ListedNames(), std::vector<std::string>{longest});
  EXPECT_EQ(StoredTexts(longest.c_str()), (std::vector<std::string>{longest, "1", "COM1", "/old"}));

  // The limit itself is allowed: with exactly 79 characters the same Save goes through and
  // replaces the old texts.
  Open(longest.c_str());
  FillIn(longest.c_str(), "2", "COM2", "/new");
  ASSERT_TRUE(Click(kEditorSaveButtonId));
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(StoredTexts(longest.c_str()), (std::vector<std::string>{longest, "2", "COM2", "/new"}));
}

// A count typed with blanks after it passes the field's check; stored with
// them it would open the profile with ten channels instead.
TEST_F(ProfileEditorTest, ChannelCountOpensAsCheckedWhenTypedWithTrailingBlanks) {
  Open("");
  FillIn("Lab", " 3  ", "COM1", "/d");

  ASSERT_TRUE(Click(kEditorSaveButtonId));

  // Only the blanks after the number are dropped; the one before it stays.
  EXPECT_EQ(StoredTexts("Lab")[1], " 3");
  // The stored count is read back through the program's own settings reader, since what matters is
  // the number the profile opens with.
  ProfileKeyPath keyPath;
  ASSERT_TRUE(FindProfileKey("Lab", keyPath));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, keyPath.text, &key), ERROR_SUCCESS);
  ReadProfileSettings(key);
  RegCloseKey(key);
  EXPECT_EQ(ProfileSettings.channelCount, 3);
}

TEST_F(ProfileEditorTest, CancelAndTheCloseBoxStoreNothing) {
  // Both ways out must behave alike, so the same checks run after each.
  const std::function<bool(HWND)> closers[] = {
      [](HWND editor) { return Act(ClickDialogItem(editor, kEditorCancelButtonId)); },
      [](HWND editor) { return Act(CloseWithCloseBox(editor)); },
  };
  for (const auto& close : closers) {
    Open("");
    FillIn("Lab", "4", "COM1", "/d");

    ASSERT_TRUE(close(editor_));

    EXPECT_FALSE(EditorOpen());
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_EQ(QueuedQuitCode(), -1);
  }
}

TEST_F(ProfileEditorTest, DetectFillsInThePortTheSimulatorAnswersOn) {
  // Two ports answer, and the lower one is expected, in place of the COM2 typed beforehand.
  AttachStationSimulator(5);
  AttachStationSimulator(9);
  Open("");
  Type(kEditorPortFieldId, "COM2");

  ASSERT_TRUE(Click(kEditorDetectButtonId));

  EXPECT_EQ(Field(kEditorPortFieldId), "COM5");
  EXPECT_TRUE(ShownMessageBoxes().empty());
  // The scan must not keep the port it found: the shared bus handle and state are back to having
  // no port.
  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BusState, kBusNoPort);
}

// The scan shows the busy cursor while it runs and logs each port it tried.
TEST_F(ProfileEditorTest, DetectWithoutACardWarnsAndKeepsThePortText) {
  HCURSOR cursorDuringScan = nullptr;
  // The callback runs when the scan tries COM3, which makes it the place to catch the cursor in
  // mid-scan. It returns no device, so nothing answers there.
  AttachPortDevice(3, [&cursorDuringScan] {
    cursorDuringScan = GetCursor();
    return std::unique_ptr<PortDevice>();
  });
  const std::string log = folder_ + "/detect.log";
  SetEventLogPath(log.c_str());
  Open("");
  Type(kEditorPortFieldId, "COM2");
  AnswerNextMessageBox(IDOK);
  const HCURSOR before = GetCursor();

  ASSERT_TRUE(Click(kEditorDetectButtonId));

  ASSERT_EQ(ShownMessageBoxes().size(), 1U);
  ExpectMessageBox(ShownMessageBoxes()[0], editor_, "TQ-Inteface card not detected", "Error!");
  EXPECT_EQ(Field(kEditorPortFieldId), "COM2");
  EXPECT_EQ(cursorDuringScan, LoadCursorA(nullptr, IDC_WAIT));
  // Where the system sets the cursor itself once a box closes, it can only be checked that the
  // busy cursor is gone. Elsewhere the very cursor from before the click must be back.
  if (kSystemSetsTheCursorAfterABox) {
    EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  } else {
    EXPECT_EQ(GetCursor(), before);
  }

  // Logging is pointed away from the file before it is read.
  SetEventLogPath("-");
  std::ifstream file(log);
  int portsTried = 0;
  std::string last;
  // The copy to last runs after the loop body and is skipped when reading fails, so last ends up
  // as the final line, the scan's summary.
  for (std::string line; std::getline(file, line); last = line) {
    portsTried += line.find(" port: COM") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(portsTried, kHighestPortNumber);
  EXPECT_NE(last.find("detect: no card found on COM1 to COM127"), std::string::npos) << last;
}

// A stored data folder longer than the other texts' room opens whole and a
// Save writes it back unchanged.
TEST_F(ProfileEditorTest, LongStoredDataFolderSurvivesOpenAndSave) {
  for (const std::size_t length : {300, 4095}) {
    SCOPED_TRACE(length);
    // The slash counts towards the length: for 300 it is followed by 299 letters.
    const std::string path = "/" + std::string(length - 1, 'd');
    StoreProfile("Deep", "4", "COM1", path.c_str());
    Open("Deep");
    EXPECT_EQ(Field(kEditorDataPathFieldId), path);
    // Nothing is typed before Save, so a path cut short on opening would be written back short.
    ASSERT_TRUE(Click(kEditorSaveButtonId));
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(StoredTexts("Deep"), (std::vector<std::string>{"Deep", "4", "COM1", path}));
  }
}

}  // namespace
