// Per-column thinning of rows into plot points.
#include "viewer/column_thinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "datafile/cycle_arithmetic.h"

namespace {

std::int32_t ValueOf(const DataRow& row, RowValue value) {
  switch (value) {
    case RowValue::Uc: return row.uc;
    case RowValue::Uw: return row.uw;
    case RowValue::Current: return row.current;
  }
  return 0;
}

// The rows kept of one column, by index.
struct Column {
  std::size_t first;
  std::size_t lowest;
  std::size_t highest;
  std::size_t last;
};

void Emit(const std::vector<DataRow>& rows, std::size_t index, RowValue value,
          std::vector<PlotPoint>& points) {
  points.push_back(PlotPoint{rows[index].elapsed / kSecondsPerHour,
                             Hundredths(ValueOf(rows[index], value))});
}

void Flush(const std::vector<DataRow>& rows, const Column& column, RowValue value,
           std::vector<PlotPoint>& points) {
  std::size_t kept[4] = {column.first, std::min(column.lowest, column.highest),
                         std::max(column.lowest, column.highest), column.last};
  const std::size_t* const end = std::unique(kept, kept + 4);
  for (const std::size_t* index = kept; index != end; ++index) {
    Emit(rows, *index, value, points);
  }
}

}  // namespace

std::vector<PlotPoint> ThinnedPoints(const std::vector<DataRow>& rows, std::size_t first,
                                     std::size_t end, RowValue value, const ColumnGrid& grid,
                                     double samplePeriodSeconds) {
  std::vector<PlotPoint> points;
  if (first >= end) {
    return points;
  }
  const double perPixel = grid.secondsPerPixel > 0.0 ? grid.secondsPerPixel : 1.0;
  const auto columnOf = [&](const DataRow& row) {
    return static_cast<long long>(std::floor((row.elapsed - grid.startSeconds) / perPixel));
  };
  Column column{first, first, first, first};
  long long current = columnOf(rows[first]);
  for (std::size_t index = first + 1; index < end; ++index) {
    const DataRow& row = rows[index];
    const bool gap = IsGap(samplePeriodSeconds, rows[index - 1].elapsed, row.elapsed);
    const long long next = columnOf(row);
    if (gap || next != current) {
      Flush(rows, column, value, points);
      if (gap) {
        points.push_back(PlotPoint{std::numeric_limits<double>::quiet_NaN(), 0.0});
      }
      column = Column{index, index, index, index};
      current = next;
      continue;
    }
    const std::int32_t y = ValueOf(row, value);
    if (y < ValueOf(rows[column.lowest], value)) column.lowest = index;
    if (y > ValueOf(rows[column.highest], value)) column.highest = index;
    column.last = index;
  }
  Flush(rows, column, value, points);
  return points;
}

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
