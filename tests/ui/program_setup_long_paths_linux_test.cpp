// Program files in folders deeper than Windows' path limit, which its file
// dialogs do not go past: Load... and Save... up to the program's own limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/program_setup_fixture.h"

namespace {

using namespace program_setup_fixture;

// Program files deeper than the system's old 260-byte limit load and save;
// past the 4,095 bytes a data file may have, Load and Save say so and change
// nothing.
TEST_F(ProgramSetupWindowTest, LongProgramFilePathsWorkUpToTheLimitAndAreRefusedPastIt) {
  const std::string folder = (std::filesystem::temp_directory_path() /
                              ("setup-deep-" + std::to_string(getpid())))
                                 .string();
  const std::string program =
      "sample-rate 30\n1 charge    current=700 upper=4200 charge=1800\n2 idle      time=10m\n";
  const HWND window = Open(2);
  for (const std::size_t length : {300, 4095}) {
    SCOPED_TRACE(length);
    const std::string loaded = DeepPath(folder, "load.txt", length);
    ASSERT_EQ(loaded.size(), length);
    std::filesystem::create_directories(std::filesystem::path(loaded).parent_path());
    std::ofstream(loaded) << program;
    Type(window, kSampleRateFieldId, "45");
    ClearShownRecords();
    AnswerNextOpenDialog(loaded.c_str());
    Click(window, kLoadButtonId);
    EXPECT_EQ(Text(window, kSampleRateFieldId), "30");
    EXPECT_TRUE(ShownMessageBoxes().empty());
  }
  const std::string saved = DeepPath(folder, "save.txt", 300);
  AnswerNextSaveDialog(saved.c_str());
  Click(window, kSaveButtonId);
  std::ifstream file(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
            program);
  EXPECT_TRUE(ShownMessageBoxes().empty());

  const std::string tooLong = DeepPath(folder, "load.txt", 4096);
  Type(window, kSampleRateFieldId, "45");
  for (const int button : {kLoadButtonId, kSaveButtonId}) {
    SCOPED_TRACE(button);
    ClearShownRecords();
    if (button == kLoadButtonId) {
      AnswerNextOpenDialog(tooLong.c_str());
    } else {
      AnswerNextSaveDialog(tooLong.c_str());
    }
    AnswerNextMessageBox(IDOK);
    Click(window, button);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
    EXPECT_EQ(ShownMessageBoxes()[0].text,
              "The program file's path is longer than 4095 bytes.\nChoose a file in a folder "
              "with a shorter path.");
    EXPECT_EQ(ShownMessageBoxes()[0].title, "Error");
    EXPECT_EQ(Text(window, kSampleRateFieldId), "45");
  }
  EXPECT_EQ(PendingAnswers(), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
