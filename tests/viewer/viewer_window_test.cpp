// The viewer's window under the headless renderer: the plot shown as a
// bitmap, zooming and fitting, following a growing file on the one-second
// timer, and exporting through the save dialog.
#include "viewer/viewer_window.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/window/operator_driver.h"
#include "platform/window/renderer.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

class ViewerWindowTest : public ViewerFileTest {
 protected:
  void SetUp() override {
    ViewerFileTest::SetUp();
    ResetWindowSystem();
    UseTestClock(0, 1000);
    path_ = PathOf("run.dat");
    std::string text = DataHeader(4, 2026, 12, 22) + "n= 1\r\ncharge 500.00\r\n";
    for (int minute = 0; minute < 60; ++minute) {
      text += DataRowLine(minute * 60, 3500 + minute, 3600 + minute);
    }
    WriteFile(path_, text);
    DataFileContents contents;
    std::string problem;
    ASSERT_NE(ReadDataFile(path_.c_str(), contents, &problem), DataReadResult::Unreadable);
    window_ = OpenViewerWindow(path_.c_str(), std::move(contents));
    ASSERT_NE(window_, nullptr);
    ProcessPendingMessages();
  }

  void TearDown() override {
    ResetWindowSystem();
    UseRealClock();
    ViewerFileTest::TearDown();
  }

  HBITMAP Plot() const { return ControlBitmap(GetDlgItem(window_, kPlotPicture)); }
  std::string Status() const { return ControlText(GetDlgItem(window_, kStatusText)); }

  std::string path_;
  HWND window_ = nullptr;
};

TEST_F(ViewerWindowTest, PlotFillsItsPictureAndZoomingDrawsAnew) {
  const HBITMAP first = Plot();
  BitmapPicture picture{};
  ASSERT_TRUE(GetBitmapPicture(first, &picture));
  const RECT area = ControlRect(GetDlgItem(window_, kPlotPicture));
  EXPECT_EQ(picture.width, area.right - area.left);
  EXPECT_EQ(picture.height, area.bottom - area.top);
  EXPECT_EQ(Status(), "60 rows, following");

  ASSERT_TRUE(ClickDialogItem(window_, kZoomInButton));
  ProcessPendingMessages();
  EXPECT_NE(Plot(), first);
  EXPECT_FALSE(GetBitmapPicture(first, &picture)) << "the bitmap replaced is deleted";
  EXPECT_EQ(Status(), "60 rows") << "a zoomed view stays where it is";

  ASSERT_TRUE(ClickDialogItem(window_, kFitAllButton));
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "60 rows, following");
}

TEST_F(ViewerWindowTest, TimerFollowsTheGrowingFile) {
  const HBITMAP before = Plot();
  WriteFile(path_, "idle\r\n" + DataRowLine(3600, 3700, 3710) + "  3660", true);
  StepTestClock(999);
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "60 rows, following") << "not before the second is up";
  StepTestClock(1);
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "61 rows, following");
  EXPECT_NE(Plot(), before);

  const HBITMAP grown = Plot();
  StepTestClock(1000);
  ProcessPendingMessages();
  EXPECT_EQ(Plot(), grown) << "an unchanged file is not drawn again";
}

TEST_F(ViewerWindowTest, ExportsWriteTheChosenFiles) {
  const std::string png = PathOf("plot.png");
  const std::string csv = PathOf("rows.csv");
  AnswerNextSaveDialog(png.c_str());
  ASSERT_TRUE(ClickDialogItem(window_, kExportPngButton));
  ProcessPendingMessages();
  AnswerNextSaveDialog(csv.c_str());
  ASSERT_TRUE(ClickDialogItem(window_, kExportCsvButton));
  ProcessPendingMessages();
  ASSERT_EQ(ShownDialogs().size(), 2u);
  EXPECT_EQ(ShownDialogs()[0].initialName, "run.png");
  EXPECT_EQ(ShownDialogs()[1].initialName, "run.csv");
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
  const std::string rows = ReadFile(csv);
  EXPECT_EQ(rows.substr(0, rows.find('\n')), "cycle,step,elapsed_s,hours,Uc_mV,Uw_mV");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 61);
}

TEST_F(ViewerWindowTest, ExportThatCannotBeWrittenSaysWhy) {
  const std::string taken = PathOf("plot.png");
  std::filesystem::create_directory(taken);
  AnswerNextSaveDialog(taken.c_str());
  AnswerNextMessageBox(IDYES);  // replace it
  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(ClickDialogItem(window_, kExportPngButton));
  ProcessPendingMessages();
  ASSERT_EQ(ShownMessageBoxes().size(), 2u);
  EXPECT_NE(ShownMessageBoxes()[1].text.find("plot.png"), std::string::npos);
  EXPECT_EQ(ShownMessageBoxes()[1].style, MB_OK | MB_ICONERROR);
}

TEST_F(ViewerWindowTest, ClosingTheWindowEndsTheLoop) {
  ASSERT_TRUE(CloseWithCloseBox(window_));
  EXPECT_EQ(RunViewerLoop(), 0);
  EXPECT_FALSE(IsWindow(window_));
}

}  // namespace
