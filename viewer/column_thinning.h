// What the pixels can show of a million rows: per pixel column the first,
// lowest, highest and last point, so drawing costs the same for any count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafile/data_file.h"
#include "viewer/picture.h"

struct ColumnGrid {
  double startSeconds;     // where column 0 begins
  double secondsPerPixel;  // > 0
};

// The thinned curves of some rows (x in hours, y in mV or mA), each with a
// break (NaN) wherever two rows are a gap apart, and the extremes of all the
// rows (hundredths), for fitting the axes.
struct ThinnedRows {
  std::vector<PlotPoint> uc;
  std::vector<PlotPoint> uw;
  std::vector<PlotPoint> current;
  std::int32_t lowestVoltage;
  std::int32_t highestVoltage;
  std::int32_t lowestCurrent;
  std::int32_t highestCurrent;
};

// Rows [first, end) in one pass: at most four points a column for each curve.
ThinnedRows ThinRows(const std::vector<DataRow>& rows, std::size_t first, std::size_t end,
                     const ColumnGrid& grid, double samplePeriodSeconds);
// The rows [first, end) that reach into [startSeconds, endSeconds], one more
// on each side so that lines leave the area at its edges.
void RowsInTime(const std::vector<DataRow>& rows, double startSeconds, double endSeconds,
                std::size_t& first, std::size_t& end);
