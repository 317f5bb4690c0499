// The editor's Browse... through the folder browser. Under Wine the system's
// browser takes no selection by message (BFFM_SETSELECTION leaves it where it
// opened), so a folder cannot be answered there; and folders deeper than the
// system's path limit only exist on Linux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/ui/profile_editor_fixture.h"

namespace {

using namespace profile_editor_fixture;

TEST_F(ProfileEditorTest, BrowseTakesTheChosenFolderOnly) {
  const std::string chosen = folder_ + "/lab data";
  std::filesystem::create_directory(chosen);
  Open("");
  Type(kEditorDataPathFieldId, "/typed");

  CancelNextFolderDialog();
  ASSERT_TRUE(Click(kEditorBrowseButtonId));
  EXPECT_EQ(Field(kEditorDataPathFieldId), "/typed");
  AnswerNextFolderDialogWithoutPath();
  ASSERT_TRUE(Click(kEditorBrowseButtonId));
  EXPECT_EQ(Field(kEditorDataPathFieldId), "/typed");
  AnswerNextFolderDialog(chosen.c_str());
  ASSERT_TRUE(Click(kEditorBrowseButtonId));
  EXPECT_EQ(Field(kEditorDataPathFieldId), chosen);

  ASSERT_EQ(ShownDialogs().size(), 3U);
  for (const ShownDialog& dialog : ShownDialogs()) {
    EXPECT_TRUE(dialog.chooseFolder);
    EXPECT_EQ(dialog.owner, editor_);
    EXPECT_EQ(dialog.title, "Choose DATA folder");
  }
  EXPECT_TRUE(ListedNames().empty());
}

// Data folders as deep as a data file's path may be (4,095 bytes) are taken
// and stored whole; one deeper is refused with a message, the field kept.
TEST_F(ProfileEditorTest, BrowseTakesFoldersUpToTheLongestPathAndSaysSoPastIt) {
  Open("");
  FillIn("Deep", "4", "COM1", "");
  std::string kept;
  for (const std::size_t length : {300, 4095, 4096}) {
    SCOPED_TRACE(length);
    std::string path = folder_;
    while (path.size() < length) {
      path += "/" + std::string(std::min<std::size_t>(150, length - path.size() - 1), 'd');
    }
    ASSERT_EQ(path.size(), length);
    AnswerNextFolderDialog(path.c_str());
    if (length > 4095) {
      AnswerNextMessageBox(IDOK);
    }
    ASSERT_TRUE(Click(kEditorBrowseButtonId));
    if (length <= 4095) {
      EXPECT_EQ(Field(kEditorDataPathFieldId), path);
      EXPECT_TRUE(ShownMessageBoxes().empty());
      kept = path;
      continue;
    }
    ASSERT_EQ(ShownMessageBoxes().size(), 1U);
    ExpectMessageBox(ShownMessageBoxes()[0], editor_,
                     "The folder's path is longer than 4095 bytes", "Error!");
    EXPECT_EQ(Field(kEditorDataPathFieldId), kept);
  }
  ASSERT_TRUE(Click(kEditorSaveButtonId));
  EXPECT_EQ(StoredTexts("Deep"), (std::vector<std::string>{"Deep", "4", "COM1", kept}));
}

}  // namespace
