// Message boxes, the save-file dialog and the folder browser: their own modal
// loops (timers keep firing), the disabled owner, and what they give back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/platform/window_test_fixture.h"

namespace {

// Shared between the timer callback and the answer conditions, since a plain callback function can
// carry no state of its own. SetUp empties both, or the ticks of an earlier test would end the
// wait too soon.
int Ticks = 0;
std::vector<DWORD> TickTimes;

// Keeps the time each call was given as well as the count, so that a test can check the moment of
// every tick.
void CountTick(HWND, UINT, UINT_PTR, DWORD time) {
  ++Ticks;
  TickTimes.push_back(time);
}

// Moves the test clock one 60 ms period per pass until three ticks arrived.
AnswerCondition AfterThreeTicks() {
  // Holds no state itself: it reads the shared count. With a 60 ms timer running, the passes that
  // find 0, 1 and 2 ticks each move the clock and refuse, and the pass that finds 3 lets the
  // dialog be answered.
  return [] {
    if (Ticks >= 3) {
      return true;
    }
    StepTestClock(60);
    return false;
  };
}

// Pairs of a label and a pattern, each closed by a null. The list ends at an empty string, which
// the literal's own closing null supplies after the last "\0".
constexpr char kFilter[] =
    "Zorvel Files (*.tlv)\0*.tlv\0Data Files (*.dat)\0*.dat\0Text Files (*.txt)\0*.txt\0"
    "All Files (*.*)\0*.*\0";

// Gives each test an owner window and a fresh folder on disk, so that dialogs work on real files.
// The folder is removed again after the test.
class WindowDialogsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Ticks = 0;
    TickTimes.clear();
    owner = OpenWindow("owner");
    // mkdtemp writes the name it chose over the six X's, so the pattern has to be an array that
    // can be changed and not a string literal.
    char pattern[] = "/tmp/window_dialogs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }

  void TearDown() override {
    std::filesystem::remove_all(folder);
    WindowTest::TearDown();
  }

  // Fills a request whose pointers lead into the fixture's own buffers, so the results are read
  // from file and title. A second request reuses the same buffers and starts with an empty name.
  OPENFILENAMEA SaveDialog() {
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    // On the way in this buffer holds the name to propose, and an empty string proposes none.
    file[0] = '\0';
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    // Points into the fixture's string, which must not change while the request is in use.
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrDefExt = "tlv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    return dialog;
  }

  // Makes an empty file in the test's folder, which is enough for the checks on whether a name
  // exists.
  void MakeFile(const std::string& name) {
    const int descriptor = open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
  }

  HWND owner = nullptr;
  std::string folder;
  char file[MAX_PATH];
  char title[MAX_PATH];
};

TEST_F(WindowDialogsTest, MessageBoxRecordsItsTextAndGivesTheAnswer) {
  // Answers are queued before the call, because the box runs its own loop and does not return
  // until it has one.
  AnswerNextMessageBox(IDYES);
  EXPECT_EQ(MessageBoxA(owner, "Sure to exit?", "Telvorant Exit", MB_YESNO | MB_ICONERROR), IDYES);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  const ShownMessageBox& box = ShownMessageBoxes()[0];
  EXPECT_EQ(box.owner, owner);
  EXPECT_EQ(box.text, "Sure to exit?");
  EXPECT_EQ(box.title, "Telvorant Exit");
  // MB_YESNO is 0x04 and MB_ICONERROR is 0x10, together 0x14.
  EXPECT_EQ(box.style, 0x14u);
  EXPECT_EQ(box.answer, IDYES);
  EXPECT_EQ(PendingAnswers(), 0);
}

TEST_F(WindowDialogsTest, MessageBoxDisablesItsOwnerAndTimersKeepFiring) {
  const HWND button = AddControl(owner, "BUTTON", "About", 191);
  // The timer belongs to no window. Its callback runs when a message loop dispatches WM_TIMER, so
  // ticks during the box show that the box's loop is running.
  SetTimer(nullptr, 0, 60, CountTick);
  // Starts out true, so that the test also fails if the condition is never run.
  bool ownerTookInput = true;
  AnswerNextMessageBox(IDOK, [&] {
    // Tried while the box is open: the owner has to be disabled, and its button has to refuse the
    // click. A new condition is built on each pass, which works because the count lives outside
    // it.
    ownerTookInput = IsWindowEnabled(owner) || ClickControl(button);
    return AfterThreeTicks()();
  });
  EXPECT_EQ(MessageBoxA(owner, "Select profile first!", "Warning", MB_ICONWARNING), IDOK);
  EXPECT_EQ(Ticks, 3);
  // The clock stands at 1000 when the timer is set, so periods of 60 ms fall due at 1060, 1120 and
  // 1180.
  EXPECT_EQ(TickTimes, (std::vector<DWORD>{1060, 1120, 1180})) << "each with the tick count";
  EXPECT_FALSE(ownerTookInput);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Exactly two changes are expected: the owner disabled when the box opens and enabled when it
  // closes.
  const std::vector<LoggedMessage> enables = Received(owner, WM_ENABLE);
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(enables[1].wParam, static_cast<WPARAM>(TRUE));
}

// The focus has to come back to the control that had it, not just to the owner window.
TEST_F(WindowDialogsTest, MessageBoxGivesTheFocusBack) {
  const HWND edit = AddControl(owner, "EDIT", "", 103);
  SetFocus(edit);
  AnswerNextMessageBox(IDOK);
  MessageBoxA(owner, "Set valid parameter", "Error", MB_ICONERROR);
  EXPECT_EQ(GetFocus(), edit);
}

TEST_F(WindowDialogsTest, MessageBoxWithoutOwnerOrTitle) {
  AnswerNextMessageBox(IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Window Creation Failed!", nullptr, MB_ICONWARNING), IDOK);
  // A null title is shown as "Error", and with no owner given no window is disabled.
  EXPECT_EQ(ShownMessageBoxes()[0].title, "Error");
  EXPECT_TRUE(Received(owner, WM_ENABLE).empty());
}

// A box that nobody answers would leave the test waiting for good, so an answer that is missing or
// does not fit ends the process with a message instead.
TEST_F(WindowDialogsTest, UnansweredOrWronglyAnsweredBoxFailsLoudly) {
  // This style runs the test program anew for each death test instead of only forking, which keeps
  // other threads from upsetting it. The answers queued inside the blocks stay in the child
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(MessageBoxA(owner, "Need start for first!", "channel4", MB_ICONWARNING),
               "message box opened with no answer queued.*Need start for first!");
  // The box has only an OK button, so IDYES is an answer it cannot give.
  EXPECT_DEATH(
      {
        AnswerNextMessageBox(IDYES);
        MessageBoxA(owner, "Select profile first!", "Warning", MB_ICONWARNING);
      },
      "not a button");
  // Answers are taken in the order they were queued, and one meant for a different kind of dialog
  // is not skipped.
  EXPECT_DEATH(
      {
        CancelNextSaveDialog();
        MessageBoxA(owner, "x", "y", MB_OK);
      },
      "next answer queued is for a save-file dialog");
}

TEST_F(WindowDialogsTest, SaveDialogTakesFiltersFolderAndGivesPathAndTitle) {
  OPENFILENAMEA dialog = SaveDialog();
  AnswerNextSaveDialog("run 1");
  ASSERT_TRUE(GetSaveFileNameA(&dialog));
  const std::string expected = folder + "/run 1.tlv";
  EXPECT_STREQ(file, expected.c_str()) << "the default extension is added";
  EXPECT_STREQ(title, "run 1.tlv");
  // Both offsets count from the start of the path. The folder has 26 characters, so the name
  // begins at 27. The whole path has 36, so the extension begins at 33, just after the dot.
  EXPECT_EQ(dialog.nFileOffset, folder.size() + 1);
  EXPECT_EQ(dialog.nFileExtension, expected.size() - 3);
  EXPECT_EQ(dialog.nFilterIndex, 1u);

  ASSERT_EQ(ShownDialogs().size(), 1u);
  const ShownDialog& shown = ShownDialogs()[0];
  EXPECT_FALSE(shown.chooseFolder);
  EXPECT_EQ(shown.owner, owner);
  EXPECT_EQ(shown.initialFolder, folder);
  EXPECT_EQ(shown.filters, (std::vector<std::string>{"Zorvel Files (*.tlv)|*.tlv",
                                                     "Data Files (*.dat)|*.dat",
                                                     "Text Files (*.txt)|*.txt",
                                                     "All Files (*.*)|*.*"}));
  // The record counts filters from 0, where nFilterIndex counts from 1.
  EXPECT_EQ(shown.filterIndex, 0);
}

TEST_F(WindowDialogsTest, SaveDialogExtensionRules) {
  struct Case {
    const char* answer;
    DWORD filterIndex;
    const char* name;
  };
  // The rows give the typed name, the filter picked in the dialog counting from 1, and the name
  // that comes out. SaveDialog sets "tlv" as the default extension.
  const Case cases[] = {
      {"a", 2, "a.dat"},       // the chosen filter's extension
      {"b", 4, "b.tlv"},       // "*.*" has none of its own: the default extension
      {"c.txt", 1, "c.txt"},   // a typed extension stays
      {"d.x.y", 0, "d.x.y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    OPENFILENAMEA dialog = SaveDialog();
    AnswerNextSaveDialog(c.answer, c.filterIndex);
    ASSERT_TRUE(GetSaveFileNameA(&dialog));
    EXPECT_STREQ(title, c.name);
  }
}

TEST_F(WindowDialogsTest, CancelledSaveDialogGivesFalseAndNoError) {
  OPENFILENAMEA dialog = SaveDialog();
  CancelNextSaveDialog();
  EXPECT_FALSE(GetSaveFileNameA(&dialog));
  // A cancel and a failure both return FALSE. Only the error code tells them apart, and it is 0
  // for a cancel.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file, "");
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowDialogsTest, OverwritePromptAsksAndNoGoesBackToTheDialog) {
  MakeFile("old.tlv");
  OPENFILENAMEA dialog = SaveDialog();
  // The queue follows the order of events: the name is given, replacing is refused, the dialog
  // opens again, the name is given anew and replacing is allowed. The second name is just "old",
  // so the extension has to be added before the search for an existing file.
  AnswerNextSaveDialog("old.tlv");
  AnswerNextMessageBox(IDNO);
  AnswerNextSaveDialog("old");
  AnswerNextMessageBox(IDYES);
  ASSERT_TRUE(GetSaveFileNameA(&dialog));
  EXPECT_STREQ(title, "old.tlv");
  ASSERT_EQ(ShownMessageBoxes().size(), 2u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "old.tlv already exists.\nDo you want to replace it?");
  EXPECT_EQ(ShownMessageBoxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  EXPECT_EQ(ShownDialogs().size(), 2u);
  // The dialog that opens again proposes the name that was refused.
  EXPECT_EQ(ShownDialogs()[1].initialName, "old.tlv");
}

TEST_F(WindowDialogsTest, MissingFolderIsRefusedWhenThePathMustExist) {
  OPENFILENAMEA dialog = SaveDialog();
  // The warning about the folder leads back to the dialog, so the cancel is needed to end it.
  AnswerNextSaveDialog("missing/run.tlv");
  AnswerNextMessageBox(IDOK);
  CancelNextSaveDialog();
  EXPECT_FALSE(GetSaveFileNameA(&dialog));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_NE(ShownMessageBoxes()[0].text.find("Path does not exist"), std::string::npos);

  dialog = SaveDialog();
  // Without OFN_PATHMUSTEXIST the same name is taken at once. No answer for a box is queued, so a
  // warning here would end the process.
  dialog.Flags = OFN_EXPLORER;
  AnswerNextSaveDialog("missing/run.tlv");
  EXPECT_TRUE(GetSaveFileNameA(&dialog));
}

TEST_F(WindowDialogsTest, OpenDialogTakesAnExistingFileAsItIs) {
  MakeFile("old.tlv");
  OPENFILENAMEA dialog = SaveDialog();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  // A missing file gives a message and opens the dialog again, where the second name is accepted.
  AnswerNextOpenDialog("gone.tlv");
  AnswerNextMessageBox(IDOK);
  AnswerNextOpenDialog("old.tlv");
  ASSERT_TRUE(GetOpenFileNameA(&dialog));
  EXPECT_EQ(std::string(file), folder + "/old.tlv");
  ASSERT_EQ(ShownMessageBoxes().size(), 1u) << "no question about replacing it";
  EXPECT_EQ(ShownMessageBoxes()[0].text,
            "gone.tlv\nFile not found.\nCheck the file name and try again.");
  EXPECT_EQ(ShownMessageBoxes()[0].title, "Open");
  ASSERT_EQ(ShownDialogs().size(), 2u);
  EXPECT_TRUE(ShownDialogs()[0].openExisting);

  AnswerNextOpenDialog("noext");
  // With no flags the file need not exist, so "noext" is accepted though nothing made it.
  dialog.Flags = 0;
  ASSERT_TRUE(GetOpenFileNameA(&dialog));
  EXPECT_EQ(std::string(file), folder + "/noext") << "no default extension added";
}

TEST_F(WindowDialogsTest, TooSmallBufferReportsTheSizeNeeded) {
  OPENFILENAMEA dialog = SaveDialog();
  // The path has 18 characters and needs 19 with its null, more than the 8 offered here.
  dialog.nMaxFile = 8;
  AnswerNextSaveDialog("/tmp/long-name.tlv");
  EXPECT_FALSE(GetSaveFileNameA(&dialog));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // On this error the buffer holds no path: its first two bytes are the size needed, as a WORD.
  // They are copied out because a char buffer need not be aligned for one.
  WORD needed = 0;
  std::memcpy(&needed, file, sizeof needed);
  EXPECT_EQ(needed, std::strlen("/tmp/long-name.tlv") + 1);
}

TEST_F(WindowDialogsTest, TimersFireInsideTheSaveDialog) {
  SetTimer(nullptr, 0, 60, CountTick);
  OPENFILENAMEA dialog = SaveDialog();
  bool ownerEnabled = true;
  // The 0 stands where other tests give the filter to pick. The condition after it runs inside the
  // dialog's loop, with the owner disabled.
  AnswerNextSaveDialog("run", 0, [&] {
    ownerEnabled = IsWindowEnabled(owner) != FALSE;
    return AfterThreeTicks()();
  });
  ASSERT_TRUE(GetSaveFileNameA(&dialog));
  EXPECT_EQ(Ticks, 3);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowDialogsTest, FolderBrowserGivesThePathOfTheChosenFolder) {
  char display[MAX_PATH];
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = "Choose DATA folder";
  AnswerNextFolderDialog((folder + "/").c_str());
  // The chosen folder comes back as an item list, not as a path. The list belongs to the caller,
  // who frees it with CoTaskMemFree, and SHGetPathFromIDList turns it into a path.
  const LPITEMIDLIST item = SHBrowseForFolder(&browse);
  ASSERT_NE(item, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDList(item, path));
  EXPECT_STREQ(path, folder.c_str()) << "without the trailing slash";
  // The display name is only the last part of the path, whatever follows the final slash.
  EXPECT_STREQ(display, folder.substr(folder.rfind('/') + 1).c_str());
  EXPECT_EQ(ShownDialogs().back().title, "Choose DATA folder");
  EXPECT_TRUE(ShownDialogs().back().chooseFolder);
  CoTaskMemFree(item);
  EXPECT_FALSE(SHGetPathFromIDList(item, path));
}

TEST_F(WindowDialogsTest, TimersFireInsideTheFolderBrowser) {
  SetTimer(nullptr, 0, 60, CountTick);
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  bool ownerEnabled = true;
  AnswerNextFolderDialog(folder.c_str(), [&] {
    ownerEnabled = IsWindowEnabled(owner) != FALSE;
    return AfterThreeTicks()();
  });
  const LPITEMIDLIST item = SHBrowseForFolder(&browse);
  // The item is checked before the ticks, since a null here means a cancelled browser and not a
  // choice.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Ticks, 3);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  CoTaskMemFree(item);
}

TEST_F(WindowDialogsTest, FolderBrowserCancelAndChoicesWithoutAPath) {
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  // A cancel gives no item at all, so there is nothing to free.
  CancelNextFolderDialog();
  EXPECT_EQ(SHBrowseForFolder(&browse), nullptr);

  // Some choices are no folder on disk. The browser then still gives an item, which has to be
  // freed, but asking for its path fails. Callers therefore have to check both results.
  AnswerNextFolderDialogWithoutPath();
  const LPITEMIDLIST item = SHBrowseForFolder(&browse);
  ASSERT_NE(item, nullptr);
  char path[MAX_PATH] = "unchanged";
  EXPECT_FALSE(SHGetPathFromIDList(item, path));
  CoTaskMemFree(item);
}

}  // namespace
