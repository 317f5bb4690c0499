// The pictures: curves decoded from the PNG where their values say they
// must be, breaks at gaps, capacity points, mark labels that never overlap,
// and the thinning that keeps each column's extremes, breaks where time goes
// back and reaches past the view's edges.
#include <cairo.h>

#include <cmath>

#include "tests/datafile/data_file_fixture.h"
#include "tests/viewer/drawing_caches.h"
#include "viewer/capacity_view.h"
#include "viewer/column_thinning.h"
#include "viewer/picture_export.h"
#include "viewer/plot_drawing.h"
#include "viewer/voltage_view.h"

namespace {

// The same size goes to the picture and to PlotAreaOf, so the positions worked out in the tests
// are those the drawing used.
constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Builds a file entry from text without reading a data file from disk. Resummarise has to follow
// the parse, because the summary is worked out from the contents and both the gap count and the
// cycle capacities depend on it.
ViewerFile FileOf(const std::string& text) {
  ViewerFile file = MakeViewerFile("run.dat", 0);
  ParseDataBytes(file.contents, text);
  Resummarise(file);
  return file;
}

// A run at constant voltages: Uc 3600 mV, Uw 3800 mV, a row a minute,
// optionally with rows missing between `gapFrom` and `gapTo` seconds.
std::string FlatRun(int gapFrom = -1, int gapTo = -1) {
  std::string text = DataHeader(1, 2026, 1, 1) + "n= 1\r\ncharge 500.00\r\n";
  for (int second = 0; second <= 3600; second += 60) {
    // With the defaults of -1 the second test holds for every row, giving all 61. With 1200 and
    // 3000 the rows at both limits stay and the 29 from 1260 to 2940 s are left out.
    if (second <= gapFrom || second >= gapTo) {
      text += DataRowLine(second, 3600, 3800);
    }
  }
  return text;
}

// Owns the surface and destroys it with itself, so pixels can be read only while this object
// lives.
struct Decoded {
  cairo_surface_t* surface;
  ~Decoded() { cairo_surface_destroy(surface); }
  // 0xRRGGBB at (x, y).
  unsigned Pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride is in bytes and may exceed four times the width, so rows are found by it. Cairo
    // keeps a pixel as one native 32-bit word; the mask drops the top byte, which is alpha or
    // unused.
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
  }
};

// The limits leave room for anti-aliasing: pure red mixed half with white is about 0xFF8080, whose
// 128s still pass below 130. White and greys fail, since their channels are equal.
bool Reddish(unsigned pixel) {
  return (pixel >> 16) > 150 && ((pixel >> 8) & 0xFF) < 130 && (pixel & 0xFF) < 130;
}
// Green may go higher here than in Reddish, so lighter blues still count. No pixel satisfies both,
// as one needs blue above 150 and the other below 130.
bool Bluish(unsigned pixel) {
  return (pixel & 0xFF) > 150 && (pixel >> 16) < 130 && ((pixel >> 8) & 0xFF) < 160;
}

class PictureTest : public DataFileTest {
 protected:
  // The PNG written of `picture`, read back.
  Decoded WrittenPng(const Picture& picture) {
    const std::string path = PathOf("picture.png");
    std::string problem;
    // EXPECT is used because this method returns a value, and GoogleTest's ASSERT macros work only
    // in functions returning void.
    EXPECT_TRUE(WritePicture(path.c_str(), PictureFormat::Png, picture.width, picture.height,
                             [&](cairo_t* cairo) { DrawPicture(cairo, picture); }, &problem))
        << problem;
    Decoded decoded{cairo_image_surface_create_from_png(path.c_str())};
    EXPECT_EQ(cairo_surface_status(decoded.surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(decoded.surface), picture.width);
    EXPECT_EQ(cairo_image_surface_get_height(decoded.surface), picture.height);
    return decoded;
  }
};

TEST_F(PictureTest, VoltageCurvesLieAtTheirValues) {
  const std::vector<ViewerFile> files{FileOf(FlatRun())};
  // The axes are fitted to the data, so the tests take them from the picture afterwards instead of
  // assuming their limits.
  const Picture picture = VoltagePicture(files, FittedRanges(), kWidth, kHeight);
  const Decoded png = WrittenPng(picture);
  const PlotArea area = PlotAreaOf(kWidth, kHeight);
  // Truncating gives the pixel row the value falls in. A line can straddle two rows, which is why
  // the checks below also accept the next one.
  const int uw = static_cast<int>(PixelY(area, picture.left, 3800.0));
  const int uc = static_cast<int>(PixelY(area, picture.left, 3600.0));
  for (const double hours : {0.25, 0.5, 0.75}) {
    SCOPED_TRACE(hours);
    const int x = static_cast<int>(PixelX(area, picture.x, hours));
    EXPECT_TRUE(Reddish(png.Pixel(x, uw)) || Reddish(png.Pixel(x, uw + 1)));
    EXPECT_TRUE(Bluish(png.Pixel(x, uc)) || Bluish(png.Pixel(x, uc + 1)));
    // Six pixels above and below there must be no curve colour, so a thick band or a filled area
    // would not pass as a curve.
    EXPECT_FALSE(Reddish(png.Pixel(x, uw - 6)) || Reddish(png.Pixel(x, uw + 6)));
    EXPECT_FALSE(Bluish(png.Pixel(x, uc - 6)) || Bluish(png.Pixel(x, uc + 6)));
  }
}

TEST_F(PictureTest, GapIsDrawnAsABreak) {
  const std::vector<ViewerFile> files{FileOf(FlatRun(1200, 3000))};
  ASSERT_EQ(files[0].summary.gaps, 1);
  const Picture picture = VoltagePicture(files, FittedRanges(), kWidth, kHeight);
  const Decoded png = WrittenPng(picture);
  const PlotArea area = PlotAreaOf(kWidth, kHeight);
  // 2100 s is the middle of the gap from 1200 to 3000 s, at about 0.58 h on the axis.
  const int inGap = static_cast<int>(PixelX(area, picture.x, 2100.0 / 3600.0));
  const int beforeGap = static_cast<int>(PixelX(area, picture.x, 600.0 / 3600.0));
  int redInGap = 0;
  int redBefore = 0;
  // The whole height is searched, so a line bridging the gap is found wherever it runs. The column
  // at 600 s is the control: it proves that the search does find the curve where there is one.
  for (int y = static_cast<int>(area.top) + 1; y < static_cast<int>(area.bottom); ++y) {
    redInGap += Reddish(png.Pixel(inGap, y)) ? 1 : 0;
    redBefore += Reddish(png.Pixel(beforeGap, y)) ? 1 : 0;
  }
  EXPECT_EQ(redInGap, 0);
  EXPECT_GT(redBefore, 0);
}

TEST_F(PictureTest, CapacityPointsLieAtEachCyclesCharge) {
  std::string text = DataHeader(1, 2026, 1, 1);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    // Starting cycles 7200 s apart keeps them from overlapping: the longest, cycle 1, charges for
    // 900 s and discharges for 450 s, ending at 1350 s.
    const int start = (cycle - 1) * 7200;
    // Charge 3600 mA for 1000 - 100 x cycle seconds: 1000 - 100 x cycle mAh;
    // half of it discharged.
    const int charge = 1000 - 100 * cycle;
    // 3600 mA gives 1 mAh per second, so seconds can be read as mAh. The charges 900, 800 and 700
    // are all even, so halving them as integers loses nothing.
    text += "n= " + std::to_string(cycle) + "\r\ncharge3600.00\r\n" +
            DataRowLine(start, 3600, 3700) + DataRowLine(start + charge, 4000, 4100) +
            "discharge-3600.00\r\n" + DataRowLine(start + charge, 3900, 3800) +
            DataRowLine(start + charge + charge / 2, 3500, 3400);
  }
  const std::vector<ViewerFile> files{FileOf(text)};
  const Picture picture = CapacityPicture(files, FittedRanges(), kWidth, kHeight);
  const Decoded png = WrittenPng(picture);
  const PlotArea area = PlotAreaOf(kWidth, kHeight);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const int x = static_cast<int>(PixelX(area, picture.x, cycle));
    const int y = static_cast<int>(PixelY(area, picture.left, 1000.0 - 100.0 * cycle));
    const int half = static_cast<int>(PixelY(area, picture.left, (1000.0 - 100.0 * cycle) / 2));
    bool ring = false;
    // A hollow point has colour only on its outline, so the search runs sideways across the point
    // instead of looking at its centre.
    for (int dx = -4; dx <= 4; ++dx) {
      ring = ring || Bluish(png.Pixel(x + dx, y));
    }
    EXPECT_TRUE(ring);
    EXPECT_FALSE(Bluish(png.Pixel(x, y - 12)));
    // The last cycle is still running: its points are hollow.
    EXPECT_EQ(Bluish(png.Pixel(x, y)), cycle < 3);
    EXPECT_EQ(Reddish(png.Pixel(x, half)), cycle < 3);
  }
}

TEST_F(PictureTest, FortyCyclesOfLabelsNeverOverlap) {
  std::string text = DataHeader(1, 2026, 1, 1);
  int second = 0;
  for (int cycle = 1; cycle <= 40; ++cycle) {
    text += "n= " + std::to_string(cycle) + "\r\n";
    for (const char* step : {"charge 500.00", "hold4200.00", "idle", "discharge-500.00"}) {
      text += std::string(step) + "\r\n";
      // `second` is not reset between steps or cycles, so the rows stay a minute apart through the
      // whole run.
      for (int row = 0; row < 30; ++row, second += 60) {
        text += DataRowLine(second, 3600 + row, 3700 + row);
      }
    }
  }
  const std::vector<ViewerFile> files{FileOf(text)};
  for (const int width : {400, 800, 1600}) {
    SCOPED_TRACE(width);
    const Picture picture = VoltagePicture(files, FittedRanges(), width, kHeight);
    // Forty cycle marks plus four step marks in each of the 40 cycles make 200.
    ASSERT_EQ(picture.marks.size(), 200u);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kHeight);
    cairo_t* cairo = cairo_create(surface);
    // Only the boxes are of interest here; the surface exists to give the label placement a
    // context to work with.
    const std::vector<LabelBox> boxes = PlacedMarkLabels(cairo, picture);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    // The lower limit keeps the overlap check from passing on an empty list; the upper one shows
    // that labels were left out for want of room.
    EXPECT_GT(boxes.size(), 3u);
    EXPECT_LT(boxes.size(), 200u);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        EXPECT_FALSE(BoxesOverlap(boxes[a], boxes[b])) << a << " and " << b;
      }
    }
  }
}

// Step labels sit between the mark lines: a label that a step or cycle line
// would run through is left out, and none overlaps another, also at 100
// cycles of four steps each. Where the steps leave room, labels are drawn.
TEST_F(PictureTest, StepLabelsAreCrossedByNoMarkLineAndNeverOverlap) {
  for (const int cycles : {3, 100}) {
    std::string text = DataHeader(1, 2026, 1, 1);
    int second = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      text += "n= " + std::to_string(cycle) + "\r\n";
      for (const char* step : {"charge 500.00", "hold4200.00", "idle", "discharge-500.00"}) {
        text += std::string(step) + "\r\n";
        for (int row = 0; row < 30; ++row, second += 60) {
          text += DataRowLine(second, 3600 + row, 3700 + row);
        }
      }
    }
    const std::vector<ViewerFile> files{FileOf(text)};
    for (const int width : {400, 800, 1600}) {
      SCOPED_TRACE(std::to_string(cycles) + " cycles, " + std::to_string(width) + " pixels");
      const Picture picture = VoltagePicture(files, FittedRanges(), width, kHeight);
      const PlotArea area = PlotAreaOf(width, kHeight);
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kHeight);
      cairo_t* cairo = cairo_create(surface);
      const std::vector<LabelBox> boxes = PlacedMarkLabels(cairo, picture);
      cairo_destroy(cairo);
      cairo_surface_destroy(surface);
      int stepLabels = 0;
      for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
          EXPECT_FALSE(BoxesOverlap(boxes[a], boxes[b])) << a << " and " << b;
        }
        // The cycles' labels have the top row to themselves.
        if (boxes[a].top < area.top + 14.0) {
          continue;
        }
        ++stepLabels;
        for (const Mark& mark : picture.marks) {
          const double column = std::round(PixelX(area, picture.x, mark.x));
          EXPECT_FALSE(column + 1.0 > boxes[a].left && column < boxes[a].right)
              << "label " << a << " at " << boxes[a].left << " to " << boxes[a].right
              << " crossed by the line of " << mark.label << " at " << column;
        }
      }
      if (cycles == 3 && width >= 800) {
        EXPECT_GE(stepLabels, 3);
      }
    }
  }
}

// The current's trace and the cycles' lines must be told apart at a glance.
TEST_F(PictureTest, CurrentAndCycleLinesHaveColoursOfTheirOwn) {
  std::string text = DataHeader(1, 2026, 1, 1);
  for (int cycle = 1; cycle <= 2; ++cycle) {
    text += "n= " + std::to_string(cycle) + "\r\ncharge 500.00\r\n";
    for (int row = 0; row <= 30; ++row) {
      text += DataRowLine((cycle - 1) * 3600 + row * 60, 3600, 3800);
    }
  }
  const std::vector<ViewerFile> files{FileOf(text)};
  const Picture picture = VoltagePicture(files, FittedRanges(), kWidth, kHeight);
  const Decoded png = WrittenPng(picture);
  const PlotArea area = PlotAreaOf(kWidth, kHeight);
  const Series* current = nullptr;
  std::vector<double> curveRows;
  for (const Series& series : picture.series) {
    if (series.legend == "current") current = &series;
    curveRows.push_back(PixelY(area, series.rightAxis ? picture.right : picture.left,
                               series.points.front().y));
  }
  ASSERT_NE(current, nullptr);
  // A row of the second cycle's line that lies away from every curve.
  int row = 0;
  double farthest = -1;
  for (int y = static_cast<int>(area.top) + 30; y < static_cast<int>(area.bottom) - 2; ++y) {
    double nearest = 1e9;
    for (const double curve : curveRows) nearest = std::min(nearest, std::fabs(curve - y));
    if (nearest > farthest) {
      farthest = nearest;
      row = y;
    }
  }
  ASSERT_GT(farthest, 6.0);
  const Mark* second = nullptr;
  for (const Mark& mark : picture.marks) {
    if (mark.cycle && mark.x > 0.5) second = &mark;
  }
  ASSERT_NE(second, nullptr);
  const int column = static_cast<int>(std::round(PixelX(area, picture.x, second->x)));
  const unsigned line = png.Pixel(column, row);
  const double distance = std::fabs(current->colour.red - (line >> 16) / 255.0) +
                          std::fabs(current->colour.green - ((line >> 8) & 0xFF) / 255.0) +
                          std::fabs(current->colour.blue - (line & 0xFF) / 255.0);
  EXPECT_GT(distance, 0.6) << std::hex << line;
}

TEST(ColumnThinning, KeepsFourPointsAColumnWithItsExtremes) {
  std::vector<DataRow> rows;
  for (int second = 0; second < 1'000'000; ++second) {
    // Voltages are stored as whole hundredths of a millivolt: 370000 is 3700.00 mV. Thinned points
    // are in millivolts, so the spike of 999999 comes back as 9999.99.
    rows.push_back(DataRow{second, 360000, 370000 + (second % 7) * 10, 0});
  }
  rows[500'123].uw = 999999;  // one spike among a million rows
  rows[700'001].uw = -5;
  // A million seconds over 500 columns is 2000 rows a column. The spike is row 123 of column 250
  // and the dip row 1 of column 350, so taking every n-th row would probably miss them.
  const ColumnGrid grid{0.0, 1'000'000 / 500.0};
  const ThinnedRows thinned = ThinRows(rows, 0, rows.size(), grid, 1.0);
  EXPECT_EQ(thinned.highestVoltage, 999999);
  EXPECT_EQ(thinned.lowestVoltage, -5);
  const std::vector<PlotPoint>& points = thinned.uw;
  EXPECT_LE(points.size(), 4u * 500u);
  double highest = 0;
  double lowest = 1e9;
  for (const PlotPoint& point : points) {
    highest = std::max(highest, point.y);
    lowest = std::min(lowest, point.y);
  }
  EXPECT_DOUBLE_EQ(highest, 9999.99);
  EXPECT_DOUBLE_EQ(lowest, -0.05);
  EXPECT_DOUBLE_EQ(points.back().x, 999'999 / 3600.0) << "the last row is kept";
}

}  // namespace

namespace {

// The capacity view in each unit: one cell's record gives mass and nominal
// capacity, the other file has no record and is left out where it lacks them.
TEST_F(PictureTest, CapacityUnitsScaleByTheRecordAndLeaveOutFilesWithoutIt) {
  const std::string text = DataHeader(1, 2026, 1, 1) + "n= 1\r\ncharge3600.00\r\n" +
                           DataRowLine(0, 3600, 3700) + DataRowLine(900, 4000, 4100);
  ViewerFile weighed = FileOf(text);
  weighed.name = "weighed.tlv";
  weighed.record = RunRecord{};
  weighed.record->cell = {"A1", 1800.0, 45.0, ""};
  ViewerFile bare = FileOf(text);
  bare.name = "bare.tlv";
  const std::vector<ViewerFile> files{weighed, bare};
  const struct {
    CapacityUnit unit;
    double charge;  // of the weighed file's cycle 1 (900 mAh)
    const char* axis;
    const char* note;  // of the bare file, "" when it is shown
  } cases[] = {
      {CapacityUnit::Mah, 900.0, "capacity, mAh", ""},
      {CapacityUnit::MahPerGram, 20.0, "capacity, mAh/g", "no cell mass: bare.tlv"},
      {CapacityUnit::PercentOfNominal, 50.0, "capacity, % of nominal",
       "no nominal capacity: bare.tlv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis);
    const Picture picture = CapacityPicture(files, FittedRanges(), kWidth, kHeight, c.unit);
    EXPECT_EQ(picture.leftLabel, c.axis);
    std::vector<double> charges;
    for (const Series& series : picture.series) {
      if (series.style == SeriesStyle::Triangles) {
        for (const PlotPoint& point : series.points) charges.push_back(point.y);
      }
    }
    ASSERT_FALSE(charges.empty());
    EXPECT_NEAR(charges.front(), c.charge, 1e-9);
    EXPECT_EQ(charges.size(), c.note[0] == '\0' ? 2u : 1u);
    EXPECT_EQ(picture.note.find(c.note) != std::string::npos, true) << picture.note;
    EXPECT_GE(picture.left.high, c.charge);
  }
}

}  // namespace

namespace {

// A clock set back while a run was written: the rows' time goes back, and the
// curves break there rather than draw a line back across the plot.
TEST(ColumnThinning, TimeGoingBackBreaksTheCurves) {
  const std::vector<DataRow> rows{{0, 360000, 370000, 5000},
                                  {60, 360100, 370100, 5000},
                                  {120, 360200, 370200, 5000},
                                  {30, 360300, 370300, 5000},
                                  {90, 360400, 370400, 5000}};
  const ThinnedRows thinned = ThinRows(rows, 0, rows.size(), ColumnGrid{0.0, 1.0}, 60.0);
  for (const std::vector<PlotPoint>* curve : {&thinned.uc, &thinned.uw, &thinned.current}) {
    std::vector<double> seconds;
    for (const PlotPoint& point : *curve) {
      seconds.push_back(std::isnan(point.x) ? -1.0 : std::round(point.x * 3600.0));
    }
    EXPECT_EQ(seconds, (std::vector<double>{0, 60, 120, -1, 30, 90}));
  }
}

// The rows drawn for a view reach one row past each edge, so the curves
// leave the plot at its edges instead of starting inside it.
TEST(ColumnThinning, ViewTakesTheRowBeforeItsLeftEdgeAndAfterItsRight) {
  std::vector<DataRow> rows;
  for (int second = 0; second <= 600; second += 60) {
    rows.push_back(DataRow{second, 360000, 370000, 0});
  }
  const struct {
    double start;
    double end;
    std::size_t first;
    std::size_t last;
  } cases[] = {
      {90, 300, 1, 6},    // rows at 60 and 360 lie outside, one each side
      {60, 300, 0, 6},    // a row on the edge: the one before it too
      {0, 600, 0, 10},    // the whole run
      {630, 700, 10, 10},  // after the last row: the last one reaches in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " s");
    std::size_t first = 99;
    std::size_t end = 99;
    RowsInTime(rows, c.start, c.end, first, end);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.last + 1);
  }
}

}  // namespace
