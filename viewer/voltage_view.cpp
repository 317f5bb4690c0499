// Building the voltage view's picture from the files: fitted ranges, thinned
// curves, marks and the notes on what the files hold.
#include "viewer/voltage_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "viewer/column_thinning.h"
#include "viewer/picture_text.h"

namespace {

// In hours, so six minutes: the least width of a fitted time axis, which keeps a file with a
// single row from giving an axis of no width.
constexpr double kShortestFitHours = 0.1;
constexpr double kFitPadding = 0.04;
constexpr double kFlatMillivolts = 50.0;
constexpr double kFlatMilliamps = 20.0;
constexpr Colour kUcColour{0.12, 0.31, 0.78};
constexpr Colour kUwColour{0.82, 0.16, 0.16};
constexpr Colour kCurrentColour{0.85, 0.45, 0.05};

// Halfway to white: a component of 0.12 becomes 0.56, and 1.0 stays 1.0.
Colour Lighter(const Colour& colour) {
  return Colour{(colour.red + 1.0) / 2, (colour.green + 1.0) / 2, (colour.blue + 1.0) / 2};
}

// Takes only the first and last row of each file, which relies on rows being in order of time.
// Rows from 2.00 h to 2.03 h give an axis from 2.00 to 2.10.
Range FittedHours(const std::vector<ViewerFile>& files) {
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (const ViewerFile& file : files) {
    if (!file.contents.rows.empty()) {
      low = std::min(low, file.contents.rows.front().elapsed / kSecondsPerHour);
      high = std::max(high, file.contents.rows.back().elapsed / kSecondsPerHour);
    }
  }
  // The start values are untouched when no file has rows; the axis then runs from 0 to 0.1 h.
  if (low > high) {
    return Range{0.0, kShortestFitHours};
  }
  return Range{low, std::max(high, low + kShortestFitHours)};
}

Range FittedRange(std::int32_t low, std::int32_t high, double flat) {
  // Low above high is the callers' sign for no values. The axis is then centred on zero: -25 to 25
  // for a `flat` of 50.
  if (low > high) {
    return Range{-flat / 2, flat / 2};
  }
  return Padded(Range{Hundredths(low), Hundredths(high)}, kFitPadding, flat);
}

// Points into the caller's vector of files, which must neither grow nor go away while the curves
// are in use.
struct FileCurves {
  const ViewerFile* file;
  ThinnedRows rows;
};

// One pass over each file's rows in view: its curves and their extremes.
std::vector<FileCurves> ThinFiles(const std::vector<ViewerFile>& files, const Range& hours,
                                  const ColumnGrid& grid) {
  std::vector<FileCurves> curves;
  for (const ViewerFile& file : files) {
    std::size_t first = 0;
    std::size_t end = 0;
    // The axis is in hours and the rows in seconds, so both limits are converted before the
    // search.
    RowsInTime(file.contents.rows, hours.low * kSecondsPerHour, hours.high * kSecondsPerHour,
               first, end);
    curves.push_back(FileCurves{
        &file, ThinRows(file.contents.rows, first, end, grid, file.summary.samplePeriodSeconds)});
  }
  return curves;
}

// A lone file is told apart by quantity: a colour and a name for each curve. Several files are
// told apart by file colour: Uw solid, Uc dashed, the current lighter, and only Uw carries the
// file's name, so that it appears once. The points are moved out of `curves`, so call this once
// per file.
void AddFileSeries(Picture& picture, FileCurves& curves, bool alone) {
  const ViewerFile& file = *curves.file;
  Series current{alone ? "current" : "", alone ? kCurrentColour : Lighter(file.colour),
                 SeriesStyle::Line, 1.0, true, false, std::move(curves.rows.current)};
  Series uc{alone ? "Uc" : "", alone ? kUcColour : file.colour,
            alone ? SeriesStyle::Line : SeriesStyle::DashedLine, 1.2, false, false,
            std::move(curves.rows.uc)};
  Series uw{alone ? "Uw" : file.name, alone ? kUwColour : file.colour, SeriesStyle::Line, 1.4,
            false, false, std::move(curves.rows.uw)};
  picture.series.push_back(std::move(current));
  picture.series.push_back(std::move(uc));
  picture.series.push_back(std::move(uw));
}

void AddMarks(Picture& picture, const ViewerFile& file) {
  const DataFileContents& contents = file.contents;
  for (const DataCycle& cycle : contents.cycles) {
    // A cycle or step whose first row is not among the rows read gets no mark, and the index below
    // stays in range.
    if (cycle.firstRow < contents.rows.size()) {
      picture.marks.push_back(Mark{contents.rows[cycle.firstRow].elapsed / kSecondsPerHour,
                                   "n=" + std::to_string(cycle.number), true});
    }
  }
  for (const DataStep& step : contents.steps) {
    if (step.firstRow < contents.rows.size()) {
      picture.marks.push_back(Mark{contents.rows[step.firstRow].elapsed / kSecondsPerHour,
                                   StepLabel(step), false, step.kind == DataStepKind::Idle});
    }
  }
}

}  // namespace

Picture VoltagePicture(const std::vector<ViewerFile>& files, const ViewRanges& ranges, int width,
                       int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.title = FilesTitle(files);
  picture.note = FilesNote(files);
  picture.xLabel = "elapsed time, h";
  picture.leftLabel = "voltage, mV";
  picture.rightLabel = "current, mA";
  // The time axis comes first, because it decides which rows are in view, and the fitted voltage
  // and current axes are taken from those rows alone.
  picture.x = ranges.fitX ? FittedHours(files) : ranges.x;
  const PlotArea area = PlotAreaOf(width, height);
  // Start and width of a column in seconds, one column for each pixel of the plot: 10 h across 500
  // pixels is 72 s a column. The lower bound of 1.0 prevents a division by zero in a tiny window.
  const ColumnGrid grid{picture.x.low * kSecondsPerHour,
                        (picture.x.high - picture.x.low) * kSecondsPerHour /
                            std::max(1.0, area.right - area.left)};
  std::vector<FileCurves> curves = ThinFiles(files, picture.x, grid);
  // Started the wrong way round, so that the first value replaces both; without files they stay so
  // and FittedRange falls back to its default.
  std::int32_t lowVolts = std::numeric_limits<std::int32_t>::max();
  std::int32_t highVolts = std::numeric_limits<std::int32_t>::min();
  // Started at zero, so the current axis takes in zero: currents from 50 to 80 mA are fitted as 0
  // to 80 before padding.
  std::int32_t lowAmps = 0;
  std::int32_t highAmps = 0;
  for (const FileCurves& file : curves) {
    lowVolts = std::min(lowVolts, file.rows.lowestVoltage);
    highVolts = std::max(highVolts, file.rows.highestVoltage);
    lowAmps = std::min(lowAmps, file.rows.lowestCurrent);
    highAmps = std::max(highAmps, file.rows.highestCurrent);
  }
  picture.left = ranges.fitY ? FittedRange(lowVolts, highVolts, kFlatMillivolts) : ranges.y;
  // Fitted on every call, even when the voltage axis has been zoomed, as the view's ranges hold no
  // limits for the current.
  picture.right = FittedRange(lowAmps, highAmps, kFlatMilliamps);
  for (FileCurves& file : curves) {
    AddFileSeries(picture, file, files.size() == 1);
  }
  if (files.size() == 1) {
    AddMarks(picture, files.front());
  }
  return picture;
}

// A binary search, so the rows must be in order of time. False, with `row` untouched, when there
// are none.
bool NearestRow(const ViewerFile& file, double hours, std::size_t& row) {
  const std::vector<DataRow>& rows = file.contents.rows;
  if (rows.empty()) {
    return false;
  }
  const double seconds = hours * kSecondsPerHour;
  const auto after = std::lower_bound(
      rows.begin(), rows.end(), seconds,
      [](const DataRow& r, double s) { return r.elapsed < s; });
  std::size_t index = static_cast<std::size_t>(after - rows.begin());
  // The search gives the first row at or after the time, and the row before it may be nearer. With
  // rows at 10 s and 20 s, 14 s takes the first (4 < 6) and 15 s, a tie, the second. A time past
  // the end takes the last row; one before the start takes row 0.
  if (index == rows.size() ||
      (index > 0 && seconds - rows[index - 1].elapsed < rows[index].elapsed - seconds)) {
    --index;
  }
  row = index;
  return true;
}
