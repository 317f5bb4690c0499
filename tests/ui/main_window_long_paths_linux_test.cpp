// Data files in folders deeper than Windows' path limit, which its save
// dialog does not go past: a start up to the program's own limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/ui/main_window_fixture.h"

namespace {

using namespace main_window_fixture;
using namespace main_window_layout;
using namespace program_state;

// Paths up to the 4,095 bytes a run's state keeps start their channel; a
// longer one is refused with a message that says so, and its channel stays
// ready.
TEST_F(MainWindowTest, LongDataFilePathsStartUpToTheLimitAndAreRefusedPastIt) {
  StoreProfile("4");
  for (int16_t channel = 1; channel <= 3; ++channel) {
    StoreProgram(channel, kChargeIdleProgram);
  }
  OpenMainWindow(nullptr, kProfile);
  Tick();
  const struct {
    int16_t channel;
    std::size_t length;
    bool starts;
  } cases[] = {{1, 300, true}, {2, 4095, true}, {3, 4096, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string path = DeepPath(dataFolder_, "run.tlv", c.length);
    ASSERT_EQ(path.size(), c.length);
    if (c.starts) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      StartThroughDialog(c.channel, path.c_str());
      Tick(8);
      EXPECT_TRUE(Channels[c.channel].running);
      EXPECT_EQ(ControlText(RowControl(c.channel, kFileColumn)), "run.tlv");
      EXPECT_EQ(std::filesystem::file_size(path) > 0, true);
      continue;
    }
    AnswerNextSaveDialog(path.c_str());
    AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(Click(RowControl(c.channel, kStartButtonColumn)));
    ASSERT_FALSE(ShownMessageBoxes().empty());
    EXPECT_EQ(ShownMessageBoxes().back().text,
              "The data file's path is longer than 4095 bytes.\nChoose a file in a folder with a "
              "shorter path.");
    EXPECT_EQ(ShownMessageBoxes().back().title, "Start Error");
    EXPECT_FALSE(Channels[c.channel].running);
    EXPECT_TRUE(ControlEnabled(RowControl(c.channel, kStartButtonColumn)));
    EXPECT_EQ(CellWindow(c.channel), nullptr);
  }
  EXPECT_EQ(PendingAnswers(), 0);
}

}  // namespace
