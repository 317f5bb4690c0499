// The viewer's window under the headless renderer, driven as an operator
// would: the three views, zoom by rectangle, wheel, keys and double-click,
// resizing, several files, following a growing file in bounded pieces, the
// open dialog of a start without a file, and the export buttons.
#include "viewer/viewer_window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/window/operator_driver.h"
#include "platform/window/renderer.h"
#include "tests/datafile/data_file_fixture.h"
#include "tests/viewer/drawing_caches.h"

namespace {

// `second` runs on through steps and cycles, so all rows are a minute apart. Three cycles of 30
// rows a step give 180 rows, the last at 10740 s. The row count and the hours expected in the
// tests rest on this.
std::string CyclingRun(int cycles, int rowsPerStep) {
  std::string text = DataHeader(4, 2026, 12, 22);
  int second = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    text += "n= " + std::to_string(cycle) + "\r\ncharge 500.00\r\n";
    for (int row = 0; row < rowsPerStep; ++row, second += 60) {
      text += DataRowLine(second, 3500 + row, 3600 + row);
    }
    text += "discharge-450.00\r\n";
    for (int row = 0; row < rowsPerStep; ++row, second += 60) {
      text += DataRowLine(second, 3700 - row, 3650 - row);
    }
  }
  return text;
}

class ViewerWindowTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // Windows or queued dialog answers from an earlier test must not leak into this one. The test
    // clock is set before any window opens, so that the window's timer moves only when a test
    // steps it.
    ResetWindowSystem();
    UseTestClock(0, 1000);
    path_ = PathOf("run.dat");
    WriteFile(path_, CyclingRun(3, 30));
  }

  void TearDown() override {
    // Windows go before the real clock returns, so none is left running when time starts moving by
    // itself.
    ResetWindowSystem();
    UseRealClock();
    DataFileTest::TearDown();
  }

  // Opens the window the way the program starts. Only the first piece of each file is read here.
  // The pending messages are then handled, so the picture and texts are up to date before a test
  // looks at them. An empty list is allowed and makes the window ask for a file.
  void Open(const std::vector<std::string>& paths) {
    std::vector<ViewerFile> files;
    std::string problem;
    ASSERT_TRUE(ReadViewerFiles(paths, FileReading::FirstPiece, files, problem)) << problem;
    window_ = OpenViewerWindow(std::move(files));
    ASSERT_NE(window_, nullptr);
    ProcessPendingMessages();
  }

  // Tests compare this handle before and after an action: a different handle means the plot was
  // drawn anew, the same one that it was left alone.
  HBITMAP Plot() const { return ControlBitmap(GetDlgItem(window_, kPlotPicture)); }
  std::string Status() const { return ControlText(GetDlgItem(window_, kStatusText)); }
  std::string Readout() const { return ControlText(GetDlgItem(window_, kReadoutText)); }

  // A point of the plot area, as fractions across and down it, in the
  // window's client coordinates.
  POINT PlotPoint(double across, double down) const {
    // The plot area is measured within the picture, so the picture's corner is added to get window
    // coordinates. The control is measured on each call, so points stay right after a resize.
    const RECT picture = ControlRect(GetDlgItem(window_, kPlotPicture));
    const PlotArea area = PlotAreaOf(picture.right - picture.left, picture.bottom - picture.top);
    return POINT{picture.left + static_cast<LONG>(area.left + across * (area.right - area.left)),
                 picture.top + static_cast<LONG>(area.top + down * (area.bottom - area.top))};
  }

  // The hours the readout gives for the pointer at the middle of the plot.
  double HoursAtMiddle() {
    // Moves the mouse there, so the readout changes as a side effect. With the whole run in view
    // the result is half its length.
    const POINT middle = PlotPoint(0.5, 0.5);
    EXPECT_TRUE(MoveMouse(window_, middle.x, middle.y));
    ProcessPendingMessages();
    const std::string readout = Readout();
    EXPECT_EQ(readout.rfind("t ", 0), 0u) << readout;
    // Skips the leading "t "; atof stops at the first character that is not part of the number, so
    // the text after it does no harm.
    return std::atof(readout.c_str() + 2);
  }

  bool PictureFillsItsControl() const {
    BitmapPicture picture{};
    const RECT area = ControlRect(GetDlgItem(window_, kPlotPicture));
    return GetBitmapPicture(Plot(), &picture) && picture.width == area.right - area.left &&
           picture.height == area.bottom - area.top;
  }

  std::string path_;
  HWND window_ = nullptr;
};

TEST_F(ViewerWindowTest, ButtonsChooseTheView) {
  Open({path_});
  EXPECT_TRUE(PictureFillsItsControl());
  EXPECT_EQ(Status(), "180 rows, following");
  EXPECT_TRUE(ControlPushed(GetDlgItem(window_, kVoltageViewButton)));
  // The window starts on the voltage view, so that button comes last. Each click then really
  // changes the view, and the plot must be a new bitmap.
  for (const int button : {kCapacityViewButton, kTableViewButton, kVoltageViewButton}) {
    SCOPED_TRACE(button);
    const HBITMAP before = Plot();
    ASSERT_TRUE(ClickDialogItem(window_, button));
    ProcessPendingMessages();
    EXPECT_NE(Plot(), before);
    EXPECT_TRUE(ControlPushed(GetDlgItem(window_, button)));
    EXPECT_TRUE(PictureFillsItsControl());
  }
  ASSERT_TRUE(ClickDialogItem(window_, kCapacityViewButton));
  ProcessPendingMessages();
  const POINT first = PlotPoint(0.0, 0.5);
  ASSERT_TRUE(MoveMouse(window_, first.x, first.y));
  ProcessPendingMessages();
  // A step lasts until the first row of the next one, 30 minutes and not 29: 500 mA gives 250 mAh
  // and 450 mA gives 225 mAh, an efficiency of 90 %.
  EXPECT_EQ(Readout().rfind("cycle 1: charge 250.000 mAh, discharge 225.000 mAh, CE 90.00 %", 0),
            0u)
      << Readout();
}

TEST_F(ViewerWindowTest, MouseAndKeysZoomAndFit) {
  Open({path_});
  const double fitted = HoursAtMiddle();
  // The last row is at 179 minutes, about 2.98 h, so the middle is near 1.49 h.
  EXPECT_NEAR(fitted, 179 * 60 / 3600.0 / 2, 0.05);

  // The rectangle covers the left half of the time axis, so the new middle is at a quarter of the
  // run, about 0.75 h.
  const POINT from = PlotPoint(0.0, 0.1);
  const POINT to = PlotPoint(0.5, 0.9);
  ASSERT_TRUE(DragMouse(window_, from.x, from.y, to.x, to.y));
  ProcessPendingMessages();
  EXPECT_NEAR(HoursAtMiddle(), fitted / 2, 0.05) << "the left half fills the plot";

  const POINT middle = PlotPoint(0.5, 0.5);
  ASSERT_TRUE(DoubleClickMouse(window_, middle.x, middle.y));
  ProcessPendingMessages();
  EXPECT_NEAR(HoursAtMiddle(), fitted, 1e-3);

  // With the pointer on the left edge, hour 0 stays in place. Two notches of 1.25 each narrow the
  // view by 1.5625, which moves the middle from 1.49 to about 0.95 h. Zooming around the centre
  // would leave it at 1.49.
  const POINT left = PlotPoint(0.0, 0.5);
  ASSERT_TRUE(TurnWheel(window_, left.x, left.y, 2));
  ProcessPendingMessages();
  EXPECT_NEAR(HoursAtMiddle(), fitted / 1.5625, 0.05) << "zoomed around the pointer";

  ASSERT_TRUE(PressKey(window_, VK_HOME));
  ProcessPendingMessages();
  EXPECT_NEAR(HoursAtMiddle(), fitted, 1e-3);
  // Plus narrows the view first; Right then has to move its middle more than 0.1 h later.
  ASSERT_TRUE(PressKey(window_, VK_OEM_PLUS));
  ASSERT_TRUE(PressKey(window_, VK_RIGHT));
  ProcessPendingMessages();
  EXPECT_GT(HoursAtMiddle(), fitted + 0.1);
  ASSERT_TRUE(PressKey(window_, VK_ESCAPE));
  ProcessPendingMessages();
  EXPECT_TRUE(IsWindow(window_)) << "Escape does not close";
}

TEST_F(ViewerWindowTest, ResizedWindowRedrawsToFill) {
  Open({path_});
  const RECT before = ControlRect(GetDlgItem(window_, kPlotPicture));
  ASSERT_TRUE(ResizeWindow(window_, 1200, 800));
  ProcessPendingMessages();
  const RECT after = ControlRect(GetDlgItem(window_, kPlotPicture));
  // This comes down to after.right being 1194: the plot keeps a margin of six pixels at the right
  // edge, whatever its earlier width was.
  EXPECT_EQ(after.right - before.right, 1200 - (before.right + 6));
  EXPECT_GT(after.bottom, before.bottom + 150);
  EXPECT_TRUE(PictureFillsItsControl());
}

TEST_F(ViewerWindowTest, SeveralFilesShareTheWindow) {
  const std::string other = PathOf("other.dat");
  WriteFile(other, CyclingRun(2, 20));
  Open({path_, other});
  // The 180 rows of the first file and 2 x 2 x 20 = 80 of the second are counted together. The
  // third file adds 20 more.
  EXPECT_EQ(Status(), "260 rows, following");
  ASSERT_TRUE(ClickDialogItem(window_, kCapacityViewButton));
  ProcessPendingMessages();
  const POINT first = PlotPoint(0.0, 0.5);
  ASSERT_TRUE(MoveMouse(window_, first.x, first.y));
  ProcessPendingMessages();
  // With several files the readout puts the file's name before each cycle; with one file it starts
  // at "cycle".
  EXPECT_NE(Readout().find("run.dat cycle 1:"), std::string::npos) << Readout();
  EXPECT_NE(Readout().find("other.dat cycle 1:"), std::string::npos) << Readout();

  const std::string third = PathOf("third.dat");
  WriteFile(third, CyclingRun(1, 10));
  // The answer must be queued before the click, because the dialog opens while the click is being
  // handled.
  AnswerNextOpenDialog(third.c_str());
  ASSERT_TRUE(ClickDialogItem(window_, kAddFileButton));
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "280 rows, following");
  EXPECT_TRUE(ShownDialogs().back().openExisting);
}

TEST_F(ViewerWindowTest, GrowingFileIsReadInBoundedPiecesOnTheTimer) {
  Open({path_});
  const HBITMAP before = Plot();
  // One full row and the start of another. Only the full one may be counted, which gives 181.
  WriteFile(path_, "n= 4\r\ncharge 500.00\r\n" + DataRowLine(12000, 3700, 3710) + "  3660", true);
  StepTestClock(999);
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "180 rows, following") << "not before the second is up";
  StepTestClock(1);
  ProcessPendingMessages();
  EXPECT_EQ(Status(), "181 rows, following");
  EXPECT_NE(Plot(), before);
  const HBITMAP grown = Plot();
  // The unfinished "  3660" still waits in the file, but a file that did not grow causes no
  // drawing.
  StepTestClock(1000);
  ProcessPendingMessages();
  EXPECT_EQ(Plot(), grown) << "an unchanged file is not drawn again";

  // This line end closes the waiting "  3660", which is then a malformed line and adds no row. The
  // final count is therefore 181 plus the rows written below.
  std::string more = "\r\n";
  int rows = 0;
  // At least 1000 bytes more than one tick may read, so a single tick cannot finish the file.
  while (more.size() < kPieceBytesPerTick + 1000) {
    more += DataRowLine(12060 + 60 * rows++, 3700, 3710);
  }
  WriteFile(path_, more, true);
  StepTestClock(1000);
  ProcessPendingMessages();
  // The row count in the middle of reading depends on the size of a piece, so only the text from
  // the comma on is compared.
  EXPECT_EQ(Status().substr(Status().find(',')), ", reading");
  int ticks = 0;
  // While catching up, the window reads at a shorter interval than the usual second. The limit of
  // ten ticks ends the test if reading never finishes.
  while (Status().find("reading") != std::string::npos && ticks < 10) {
    StepTestClock(kCatchUpMilliseconds);
    ProcessPendingMessages();
    ++ticks;
  }
  EXPECT_GE(ticks, 1) << "more than one piece";
  EXPECT_EQ(Status(), std::to_string(181 + rows) + " rows, following");
}

TEST_F(ViewerWindowTest, StartWithoutAFileAsksForOne) {
  AnswerNextOpenDialog(path_.c_str());
  Open({});
  EXPECT_EQ(Status(), "180 rows, following");
  ResetWindowSystem();

  // Cancelling leaves nothing to show. Open still gets a window handle, but the window is gone
  // once the pending messages are handled.
  CancelNextOpenDialog();
  Open({});
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(ViewerWindowTest, ExportButtonsWriteTheChosenFiles) {
  Open({path_});
  const std::string png = PathOf("plot.png");
  const std::string summary = PathOf("cycles.csv");
  AnswerNextSaveDialog(png.c_str());
  ASSERT_TRUE(ClickDialogItem(window_, kExportPngButton));
  ProcessPendingMessages();
  AnswerNextSaveDialog(summary.c_str());
  ASSERT_TRUE(ClickDialogItem(window_, kExportSummaryButton));
  ProcessPendingMessages();
  ASSERT_EQ(ShownDialogs().size(), 2u);
  // Suggested names come from the data file: run.dat gives run.png, and the summary adds
  // "-summary" so it cannot be taken for the rows.
  EXPECT_EQ(ShownDialogs()[0].initialName, "run.png");
  EXPECT_EQ(ShownDialogs()[1].initialName, "run-summary.csv");
  // The first byte of a PNG file is 0x89, so the letters start at index 1.
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
  const std::string cycles = ReadFile(summary);
  // One heading line and one line for each of the three cycles.
  EXPECT_EQ(std::count(cycles.begin(), cycles.end(), '\n'), 4);

  const std::string taken = PathOf("taken.svg");
  // A folder under the chosen name makes the export fail. The name exists, so the first box asks
  // about replacing it and the second reports the failure; the answers are queued in that order.
  std::filesystem::create_directory(taken);
  AnswerNextSaveDialog(taken.c_str());
  AnswerNextMessageBox(IDYES);  // replace it
  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(ClickDialogItem(window_, kExportSvgButton));
  ProcessPendingMessages();
  ASSERT_EQ(ShownMessageBoxes().size(), 2u);
  EXPECT_NE(ShownMessageBoxes()[1].text.find("taken.svg"), std::string::npos);
}

TEST_F(ViewerWindowTest, ClosingTheWindowEndsTheLoop) {
  Open({path_});
  // Closing comes first, so the loop finds the end already requested and returns 0 instead of
  // waiting for input.
  ASSERT_TRUE(CloseWithCloseBox(window_));
  EXPECT_EQ(RunViewerLoop(), 0);
  EXPECT_FALSE(IsWindow(window_));
}

}  // namespace
