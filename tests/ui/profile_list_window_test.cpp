/*
 * Drives the profile list window as an operator would and checks what it shows, what it stores and
 * which windows it opens or closes. A test stores its profiles first, calls Open to create the
 * window and set list_, then clicks or chooses and reads back the controls, the message boxes and
 * the registry store. Act dispatches the queued input, so results are read after it returns. Where
 * the quit code matters, the test runs the message loop, which hands the code back.
 */
#include "ui/profile_list_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/event_log.h"
#include "settings/deleted_profiles.h"
#include "tests/support/environment.h"
#include "tests/ui/profile_windows_fixture.h"
#include "ui/profile_editor_window.h"

namespace {

class ProfileListTest : public ProfileWindowsTest {
 protected:
  void Open() { list_ = OpenProfileListWindow(); }

  HWND Item(int id) const { return GetDlgItem(list_, id); }
  HWND ListBox() const { return Item(kListBoxId); }
  std::vector<std::string> Shown() const { return ControlItems(ListBox()); }

  // ClickControl queues the input and Act dispatches it before returning, so the window has
  // reacted by the caller's next line. The result tells whether the click was accepted, not
  // whether the command succeeded.
  bool Click(int id) { return Act(ClickControl(Item(id))); }
  bool Choose(int index) { return Act(ChooseItem(ListBox(), index)); }

  static bool IsOpen(const char* title) { return FindTopLevelWindow(title) != nullptr; }

  // A failed assertion returns from this helper alone; the calling test is marked as failed but
  // goes on.
  static void TypeInto(HWND window, int id, const char* text) {
    ASSERT_TRUE(Act(TypeText(GetDlgItem(window, id), text)));
  }

  HWND list_ = nullptr;
};

TEST_F(ProfileListTest, ControlsArePlacedFromTheClientRectangle) {
  Open();

  EXPECT_TRUE(IsOpen("Profile - Telvorant"));
  EXPECT_TRUE(ControlVisible(list_));
  RECT outer;
  GetWindowRect(list_, &outer);
  EXPECT_EQ(outer.right - outer.left, 280);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  RECT client;
  GetClientRect(list_, &client);
  // Width and height are one more than the client size. With client.right at 270, width is 271 and
  // the list box 196 wide, so it ends at 201, four pixels before the buttons, which start at 205.
  const LONG width = client.right - client.left + 1;
  const LONG height = client.bottom - client.top + 1;
  const RECT box = ControlRect(ListBox());
  EXPECT_EQ(box.left, client.left + 5);
  EXPECT_EQ(box.top, client.top + 5);
  EXPECT_EQ(box.right - box.left, width - 75);
  EXPECT_EQ(box.bottom - box.top, height - 10);
  EXPECT_EQ(ControlFont(ListBox()), NormalFont);
  const char* captions[] = {"Start!", "New", "Edit", "Delete", "Exit", "About"};
  for (int button = 0; button < 6; ++button) {
    SCOPED_TRACE(captions[button]);
    // The button ids run on from kListStartButtonId in the order of the captions, and the tops
    // step by 25: 5 for Start!, 130 for About.
    const HWND control = Item(kListStartButtonId + button);
    const RECT rect = ControlRect(control);
    EXPECT_EQ(ControlText(control), captions[button]);
    EXPECT_EQ(rect.left, client.right - 65);
    EXPECT_EQ(rect.top, client.top + 5 + 25 * button);
    EXPECT_EQ(rect.right - rect.left, 60);
    EXPECT_EQ(rect.bottom - rect.top, 20);
    EXPECT_EQ(ControlFont(control), NormalFont);
  }
}

TEST_F(ProfileListTest, ShowsEveryListedProfileSorted) {
  StoreProfile("gamma", "1", "", "");
  StoreProfile("Alpha", "1", "", "");
  StoreProfile("beta", "1", "", "");
  // A profile with an 80-character name can be stored but is expected to stay out of the list, as
  // is the key below that starts with a dot.
  StoreProfile(std::string(80, 'x').c_str(), "1", "", "");
  HKEY dotKey = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Brondel\\Telvorant\\.hidden", &dotKey),
            ERROR_SUCCESS);
  // The length of 7 counts the six letters and the terminating null, which belongs to REG_SZ data.
  RegSetValueExA(dotKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("dotted"), 7);
  // TearDown expects no registry key to be left open.
  RegCloseKey(dotKey);

  Open();

  EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(ControlSelection(ListBox()), -1);
}

TEST_F(ProfileListTest, CommandsOnASelectionWarnWhenNothingIsSelected) {
  StoreProfile("Lab A", "4", "COM3", "/a");
  Open();
  for (const int command : {kListStartButtonId, kListEditButtonId, kListDeleteButtonId}) {
    SCOPED_TRACE(command);
    ClearShownRecords();
    // The answer is queued before the click because the box opens and must be answered while Click
    // is still dispatching.
    AnswerNextMessageBox(IDOK);

    ASSERT_TRUE(Click(command));

    ASSERT_EQ(ShownMessageBoxes().size(), 1U);
    ExpectMessageBox(ShownMessageBoxes()[0], list_, "Select profile first!", "Warning");
    EXPECT_EQ(TopLevelWindows(), std::vector<HWND>{list_});
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Lab A"});
  }
  EXPECT_EQ(QueuedQuitCode(), -1);
}

TEST_F(ProfileListTest, NewProfileSavedInTheEditorShowsUpInTheList) {
  StoreProfile("Lab B", "4", "COM3", "/b");
  Open();
  // A row is selected first so that the -1 at the end shows the refill dropping the selection.
  ASSERT_TRUE(Choose(0));

  ASSERT_TRUE(Click(kListNewButtonId));
  const HWND editor = FindTopLevelWindow("New - Profile");
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(ControlTakesInput(ListBox()));
  TypeInto(editor, kEditorNameFieldId, "Lab A");
  TypeInto(editor, kEditorChannelsFieldId, "2");
  ASSERT_TRUE(Act(ClickDialogItem(editor, kEditorSaveButtonId)));

  EXPECT_FALSE(IsWindow(editor));
  EXPECT_TRUE(ControlTakesInput(ListBox()));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Lab A", "Lab B"}));
  EXPECT_EQ(ControlSelection(ListBox()), -1);
  EXPECT_EQ(StoredTexts("Lab A"), (std::vector<std::string>{"Lab A", "2", "", ""}));
}

TEST_F(ProfileListTest, EditOpensTheSelectedProfileAndSavesItsChanges) {
  StoreProfile("Lab A", "4", "COM3", "/a");
  StoreProfile("Lab B", "6", "COM4", "/b");
  Open();
  ASSERT_TRUE(Choose(1));

  ASSERT_TRUE(Click(kListEditButtonId));
  const HWND editor = FindTopLevelWindow("Edit - Profile");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ControlText(GetDlgItem(editor, kEditorPortFieldId)), "COM4");
  TypeInto(editor, kEditorPortFieldId, "COM8");
  ASSERT_TRUE(Act(ClickDialogItem(editor, kEditorSaveButtonId)));

  EXPECT_EQ(StoredTexts("Lab B"), (std::vector<std::string>{"Lab B", "6", "COM8", "/b"}));
  EXPECT_EQ(StoredTexts("Lab A"), (std::vector<std::string>{"Lab A", "4", "COM3", "/a"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Lab A", "Lab B"}));
  EXPECT_EQ(ControlSelection(ListBox()), -1);
}

TEST_F(ProfileListTest, DeleteRemovesTheSelectedProfileAtOnceKeepingItAsAFile) {
  // The value is copied before SetEnvironment runs, since changing the environment may invalidate
  // the pointer getenv returned.
  const char* state = std::getenv(kStateHomeVariable);
  const std::string oldState = state != nullptr ? state : "";
  SetEnvironment(kStateHomeVariable, folder_.c_str());
  StoreProfile("Lab A", "4", "COM3", "/a");
  StoreProfile("Lab B", "6", "COM4", "/b");
  Open();
  ASSERT_TRUE(Choose(0));

  ASSERT_TRUE(Click(kListDeleteButtonId));

  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Lab B"});
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"Lab B"});
  EXPECT_EQ(ControlSelection(ListBox()), -1);
  std::vector<std::string> kept;
  // The folder is looked up while the variable still names the temporary folder, so the old value
  // goes back only after this loop.
  for (const auto& entry : std::filesystem::directory_iterator(DeletedProfilesFolder())) {
    kept.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].starts_with("Lab A-")) << kept[0];
  SetEnvironment(kStateHomeVariable, oldState.c_str());
  // The log the delete wrote into the state folder is let go: Windows
  // removes no file still open.
  SetEventLogPath(nullptr);
}

TEST_F(ProfileListTest, EqualNamesAreBothShownAndActOnTheFirstFound) {
  StoreProfile("Lab", "4", "COM3", "/first");
  ProfileKeyPath second;
  // The key is called "other" but its name value is "Lab", which shows that the list takes its
  // names from the values, not from the keys.
  ASSERT_TRUE(OpenOrCreateProfileKey("other", second));
  ASSERT_TRUE(WriteProfileValues(second.text, "Lab", "6", "COM4", "/second"));
  Open();
  ASSERT_EQ(Shown(), (std::vector<std::string>{"Lab", "Lab"}));

  // The second row is chosen, yet the editor opens "/first": the window passes on the name, and
  // the lookup stops at the first match.
  ASSERT_TRUE(Choose(1));
  ASSERT_TRUE(Click(kListEditButtonId));
  const HWND editor = FindTopLevelWindow("Edit - Profile");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ControlText(GetDlgItem(editor, kEditorDataPathFieldId)), "/first");
  ASSERT_TRUE(Act(CloseWithCloseBox(editor)));
  // The list refills with nothing selected when a window opened from it closes, so the row has to
  // be chosen again.
  ASSERT_TRUE(Choose(1));
  ASSERT_TRUE(Click(kListDeleteButtonId));

  EXPECT_EQ(Shown(), std::vector<std::string>{"Lab"});
  // Index 3 is the data path. With the first match deleted, the same name now leads to the profile
  // under the key "other".
  EXPECT_EQ(StoredTexts("Lab")[3], "/second");
}

TEST_F(ProfileListTest, AboutDisablesTheListWhichRefillsWhenItCloses) {
  StoreProfile("Lab A", "4", "COM3", "/a");
  Open();
  ASSERT_TRUE(Choose(0));

  ASSERT_TRUE(Click(kListAboutButtonId));
  const HWND about = FindTopLevelWindow("About - Telvorant");
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(ControlTakesInput(ListBox()));
  ASSERT_TRUE(Act(CloseWithCloseBox(about)));

  EXPECT_TRUE(ControlTakesInput(ListBox()));
  EXPECT_EQ(ControlSelection(ListBox()), -1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Lab A"});
}

TEST_F(ProfileListTest, DoubleClickingANameDoesNothing) {
  StoreProfile("Lab A", "4", "COM3", "/a");
  Open();

  ASSERT_TRUE(Act(DoubleClickItem(ListBox(), 0)));

  EXPECT_EQ(TopLevelWindows(), std::vector<HWND>{list_});
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_EQ(ControlSelection(ListBox()), 0);
}

TEST_F(ProfileListTest, ClosingWithoutStartEndsTheLoopWithQuitCodeOne) {
  const std::function<bool(HWND)> closers[] = {
      [](HWND list) { return ClickDialogItem(list, kListExitButtonId); },
      [](HWND list) { return CloseWithCloseBox(list); },
  };
  for (const auto& close : closers) {
    Open();
    // The close is queued without Act, so RunMessageLoop itself dispatches it and returns the quit
    // code that it leads to.
    ASSERT_TRUE(close(list_));

    EXPECT_EQ(RunMessageLoop(), 1);
    EXPECT_FALSE(IsWindow(list_));
  }
}

TEST_F(ProfileListTest, StartHandsOverToTheMainWindowOfTheSelectedProfile) {
  StoreProfile("Lab A", "2", "COM5", "/a");
  StoreProfile("Lab B", "3", "COM5", "/b");
  // The fixture's port map leads nowhere, so COM5 needs the simulator before the main window opens
  // it.
  AttachStationSimulator(5);
  Open();
  ASSERT_TRUE(Choose(1));

  ASSERT_TRUE(Click(kListStartButtonId));

  EXPECT_FALSE(IsWindow(list_));
  const HWND main = FindTopLevelWindow("Lab B - Telvorant");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TopLevelWindows(), std::vector<HWND>{main});
  EXPECT_EQ(ProfileSettings.channelCount, 3);
  // The list window goes away here without a quit message, which would otherwise end the loop
  // under the new main window.
  EXPECT_EQ(QueuedQuitCode(), -1);

  AnswerNextMessageBox(IDYES);
  ASSERT_TRUE(CloseWithCloseBox(main));
  EXPECT_EQ(RunMessageLoop(), 1);
}

}  // namespace
