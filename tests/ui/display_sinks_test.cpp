/*
 * Sends texts through the display sinks and reads them back from the controls of a small test main
 * window. The sinks find that window through the global MainWindowHandle, which the fixture sets
 * up and clears and one test takes away for a while. The tests call the sinks directly, or through
 * the EngineSinks table once the user interface has installed its own.
 */
#include "ui/display_sinks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/channel_table.h"
#include "engine/engine_sinks.h"
#include "engine/file_sink.h"
#include "ui/main_window_handle.h"
#include "platform/window/operator_driver.h"
#include "tests/ui/test_main_window.h"

namespace {

using namespace test_main_window;

constexpr int kLinkUpIcon = 2001;
constexpr int kLinkDownIcon = 2002;

class DisplaySinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One pixel is enough, since the tests compare icon handles and never look at the picture.
    const DWORD pixel = 0xFF000000;
    RegisterIconResource(kLinkUpIcon, 1, 1, &pixel);
    RegisterIconResource(kLinkDownIcon, 1, 1, &pixel);
    InitEngine();
    OpenTestMainWindow(4);
  }
  void TearDown() override {
    MainWindowHandle = nullptr;
    ResetWindowSystem();
  }

  // Identifiers are channel * 100 + column, so column 2 of channel 3 is control 302.
  static std::string Cell(int channel, int column) {
    return ControlText(GetDlgItem(MainWindowHandle, channel * 100 + column));
  }
};

TEST_F(DisplaySinksTest, SampleAndStepTextsGoToTheirChannelsCells) {
  SampleSink(3, " 1.25", " 500.0", "  3650", "  3702");
  StepSink(3, "12", "4");
  EXPECT_EQ(Cell(3, 1), "12");
  EXPECT_EQ(Cell(3, 2), " 1.25");
  EXPECT_EQ(Cell(3, 3), " 500.0");
  EXPECT_EQ(Cell(3, 4), "  3650");
  EXPECT_EQ(Cell(3, 5), "  3702");
  EXPECT_EQ(Cell(3, 6), "4");
  // The neighbouring rows keep their initial text, which would show a channel index off by one.
  for (const int column : kCellColumns) {
    EXPECT_EQ(Cell(2, column), "xxx");
    EXPECT_EQ(Cell(4, column), "xxx");
  }
}

TEST_F(DisplaySinksTest, LinkSinkSwitchesThePictureAndNamesThePort) {
  const HWND picture = GetDlgItem(MainWindowHandle, kLinkPicture);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  LinkSink(true, "COM3");
  EXPECT_EQ(ControlImage(picture), LoadIconA(instance, MAKEINTRESOURCEA(kLinkUpIcon)));
  EXPECT_EQ(StatusPart(1), "COM3");
  LinkSink(false, "COM3");
  EXPECT_EQ(ControlImage(picture), LoadIconA(instance, MAKEINTRESOURCEA(kLinkDownIcon)));
  // If the icons could not be loaded, both comparisons above would hold with null on each side.
  EXPECT_NE(ControlImage(picture), nullptr);
}

TEST_F(DisplaySinksTest, InstalledSinksReachTheWindowAndTheDataFiles) {
  InstallUserInterfaceSinks();
  EngineSinks.StatusSink("Channel 2 started");
  EXPECT_EQ(StatusPart(2), "Channel 2 started");
  EngineSinks.StepSink(1, "1", "1");
  EXPECT_EQ(Cell(1, 6), "1");
  EXPECT_EQ(EngineSinks.FileSink, &FileSink);
}

// Each channel's file reports on its own; the status bar's part names every
// channel whose file fails, in a text short enough for the part.
TEST_F(DisplaySinksTest, StatusNamesEveryChannelWhoseDataFileFails) {
  const std::string full = ": data not written: No space left on device";
  const auto notWritten = [&](int channel) { return "channel" + std::to_string(channel) + full; };
  const auto writtenAgain = [](int channel) {
    return "channel" + std::to_string(channel) + ": data written again";
  };
  // Pairs of a message sent and the text then expected in the status bar; an empty text means that
  // the state in between is not compared.
  std::vector<std::pair<std::string, std::string>> steps = {
      {notWritten(3), "channel3" + full},
      {notWritten(1), "channels 1, 3" + full},
      {"Channel 4 started", "Channel 4 started"},
  };
  for (int channel = 2; channel <= kChannelCount; ++channel) {
    if (channel != 3) steps.push_back({notWritten(channel), ""});
  }
  // Channels 1 and 3 failed earlier and the loop added the others, so the last message completes
  // the run 1-10.
  steps.back().second = "channels 1-10" + full;
  steps.push_back({writtenAgain(5), "channels 1-4, 6-10" + full});
  // Of 1-4 and 6-10 this leaves 7 and 10, which are listed singly because they are not adjacent.
  for (const int channel : {1, 2, 3, 4, 6, 8, 9}) steps.push_back({writtenAgain(channel), ""});
  steps.back().second = "channels 7, 10" + full;
  steps.push_back({writtenAgain(10), "channel7" + full});
  // With the last failure gone the message itself is shown, and the added count of dropped rows
  // does not keep it from being taken as a recovery.
  steps.push_back({writtenAgain(7) + ", 12 rows dropped", writtenAgain(7) + ", 12 rows dropped"});
  // Naming channel 2 alone shows that none of the earlier failures is still remembered.
  steps.push_back({notWritten(2), "channel2" + full});
  for (const auto& [message, shown] : steps) {
    SCOPED_TRACE(message);
    StatusSink(message.c_str());
    if (!shown.empty()) {
      EXPECT_EQ(StatusPart(2), shown);
    }
  }
}

TEST_F(DisplaySinksTest, WithoutTheMainWindowNothingIsShown) {
  const HWND window = MainWindowHandle;
  MainWindowHandle = nullptr;
  SampleSink(1, "a", "b", "c", "d");
  StepSink(1, "e", "f");
  LinkSink(true, "COM1");
  StatusSink("g");
  // The handle must be back before the checks, because Cell looks the controls up through it.
  MainWindowHandle = window;
  EXPECT_EQ(Cell(1, 2), "xxx");
  EXPECT_EQ(Cell(1, 1), "xxx");
  EXPECT_EQ(StatusPart(1), "");
  EXPECT_EQ(StatusPart(2), "");
}

}  // namespace
