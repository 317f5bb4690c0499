// Per-column thinning of rows into plot points, all three curves at once:
// this pass over every row in view is the drawing's whole cost.
#include "viewer/column_thinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "datafile/cycle_arithmetic.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rows one curve keeps of a column, by index.
struct Column {
  // The row indices always satisfy first <= lowest, highest <= last, which Flush relies on.
  std::size_t first;
  std::size_t lowest;
  std::size_t highest;
  std::size_t last;
};

using Field = std::int32_t DataRow::*;

// Puts the kept rows in time order and drops repeats, so a column gives one to four points. First
// 10, lowest 14, highest 12 and last 14 become 10, 12, 14, 14, and std::unique leaves three.
void Flush(const std::vector<DataRow>& rows, const Column& column, Field field,
           std::vector<PlotPoint>& points) {
  std::size_t kept[4] = {column.first, std::min(column.lowest, column.highest),
                         std::max(column.lowest, column.highest), column.last};
  const std::size_t* const end = std::unique(kept, kept + 4);
  for (const std::size_t* index = kept; index != end; ++index) {
    const DataRow& row = rows[*index];
    points.push_back(PlotPoint{row.elapsed / kSecondsPerHour, Hundredths(row.*field)});
  }
}

// Among equal values the earliest row stays, as both comparisons are strict.
void Keep(const std::vector<DataRow>& rows, std::size_t index, Field field, Column& column) {
  const std::int32_t value = rows[index].*field;
  if (value < rows[column.lowest].*field) column.lowest = index;
  if (value > rows[column.highest].*field) column.highest = index;
  column.last = index;
}

}  // namespace

ThinnedRows ThinRows(const std::vector<DataRow>& rows, std::size_t first, std::size_t end,
                     const ColumnGrid& grid, double samplePeriodSeconds) {
  // The limits start inverted and stay so when there are no rows, so a caller must check for that
  // before using them.
  ThinnedRows thinned{{}, {}, {}, std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::min()};
  if (first >= end) {
    return thinned;
  }
  const double perSecond = 1.0 / (grid.secondsPerPixel > 0.0 ? grid.secondsPerPixel : 1.0);
  // Without a known sample period no pause counts as a gap; only time running backwards then
  // breaks the curves.
  const double gapSeconds = samplePeriodSeconds > 0.0
                                ? kGapSamplePeriods * samplePeriodSeconds
                                : std::numeric_limits<double>::infinity();
  // Uses floor because a cast alone rounds towards zero. With a start of 100 s and 10 s per pixel,
  // a row at 95 s belongs to column -1, but the cast would merge it into column 0.
  const auto columnOf = [&](const DataRow& row) {
    return static_cast<long long>(std::floor((row.elapsed - grid.startSeconds) * perSecond));
  };
  // The fields and the curves below must keep the same order, as they are paired by index.
  const Field fields[3] = {&DataRow::uc, &DataRow::uw, &DataRow::current};
  std::vector<PlotPoint>* const curves[3] = {&thinned.uc, &thinned.uw, &thinned.current};
  Column columns[3];
  const auto start = [&](std::size_t index) {
    for (Column& column : columns) column = Column{index, index, index, index};
  };
  const auto flush = [&] {
    for (int curve = 0; curve < 3; ++curve)
      Flush(rows, columns[curve], fields[curve], *curves[curve]);
  };
  start(first);
  long long current = columnOf(rows[first]);
  for (std::size_t index = first; index < end; ++index) {
    const DataRow& row = rows[index];
    thinned.lowestVoltage = std::min({thinned.lowestVoltage, row.uc, row.uw});
    thinned.highestVoltage = std::max({thinned.highestVoltage, row.uc, row.uw});
    thinned.lowestCurrent = std::min(thinned.lowestCurrent, row.current);
    thinned.highestCurrent = std::max(thinned.highestCurrent, row.current);
    if (index == first) {
      continue;
    }
    // Converted to double before subtracting, so that a step back in time comes out negative
    // whatever the field's type.
    const double interval = static_cast<double>(row.elapsed) - rows[index - 1].elapsed;
    const bool gap = interval > gapSeconds || interval < 0.0;
    const long long next = columnOf(row);
    // A gap closes the column even when both rows fall in the same one, so no line is drawn across
    // the pause.
    if (gap || next != current) {
      flush();
      if (gap) {
        // The NaN time goes after the old column's points and before the new one's, in all three
        // curves.
        for (std::vector<PlotPoint>* curve : curves) curve->push_back(PlotPoint{kNaN, 0.0});
      }
      start(index);
      current = next;
      continue;
    }
    for (int curve = 0; curve < 3; ++curve) Keep(rows, index, fields[curve], columns[curve]);
  }
  // The last column has no following row to trigger its flush.
  flush();
  return thinned;
}

// The binary searches need rows in ascending time. One extra row is taken on each side so that the
// curves reach the edges of the view: with rows at 0, 10, 20, 30 and 40 s, the span 15 to 25 s
// gives first 1 and end 4. An empty list gives 0 and 0.
void RowsInTime(const std::vector<DataRow>& rows, double startSeconds, double endSeconds,
                std::size_t& first, std::size_t& end) {
  const auto begin = std::lower_bound(
      rows.begin(), rows.end(), startSeconds,
      [](const DataRow& row, double seconds) { return row.elapsed < seconds; });
  const auto after = std::upper_bound(
      rows.begin(), rows.end(), endSeconds,
      [](double seconds, const DataRow& row) { return seconds < row.elapsed; });
  first = static_cast<std::size_t>(begin - rows.begin());
  end = static_cast<std::size_t>(after - rows.begin());
  first = first > 0 ? first - 1 : 0;
  end = std::min(rows.size(), end + 1);
}
