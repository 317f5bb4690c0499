// What the pixels can show of a million rows: per pixel column the first,
// lowest, highest and last point, so drawing costs the same for any count.
#pragma once

#include <cstddef>
#include <vector>

#include "datafile/data_file.h"
#include "viewer/picture.h"

enum class RowValue { Uc, Uw, Current };

struct ColumnGrid {
  double startSeconds;     // where column 0 begins
  double secondsPerPixel;  // > 0
};

// Points (hours, mV or mA) of rows [first, end): at most four per column, in
// row order, and a break (NaN) wherever two rows are a gap apart.
std::vector<PlotPoint> ThinnedPoints(const std::vector<DataRow>& rows, std::size_t first,
                                     std::size_t end, RowValue value, const ColumnGrid& grid,
                                     double samplePeriodSeconds);
// The rows [first, end) that reach into [startSeconds, endSeconds], one more
// on each side so that lines leave the area at its edges.
void RowsInTime(const std::vector<DataRow>& rows, double startSeconds, double endSeconds,
                std::size_t& first, std::size_t& end);
