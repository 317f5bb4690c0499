// The program's icon pictures are never registered in this test program, so
// loading icons 2001 to 2004 fails as it would with resources missing.
#include <gtest/gtest.h>

#include "program_run_fixture.h"
#include "ui/window_record.h"

namespace {

class StartFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRealClock();
    ResetWindowSystem();
  }
  void TearDown() override { ResetWindowSystem(); }
};

TEST_F(StartFailureTest, MissingIconsWarnAndOpenNoWindow) {
  AnswerNextMessageBox(IDOK);
  EXPECT_EQ(RunProgram(), kStartFailed);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  const ShownMessageBox& box = ShownMessageBoxes()[0];
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.text, "Window Creation Failed!");
  EXPECT_EQ(box.title, "Error!");
  EXPECT_EQ(box.style, 0x30u);
  EXPECT_TRUE(TopLevelWindows().empty());
  // The other steps were still taken, and nothing was unregistered.
  EXPECT_NE(PlayIcon, nullptr);
  EXPECT_NE(BoldFont, nullptr);
  EXPECT_EQ(UnregisterClassA(kWindowClassName, ProgramInstance), TRUE);
}

}  // namespace
