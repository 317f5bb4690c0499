// The plot of a data file: both voltages against elapsed hours, the cycles
// and steps marked, axes with ticks and labels, and a legend.
#pragma once

#include <string>

#include "viewer/data_file_reading.h"
#include "viewer/raster.h"

inline constexpr uint32_t kBackgroundColour = 0xFFFFFF;
inline constexpr uint32_t kUcColour = 0x1F4FC8;
inline constexpr uint32_t kUwColour = 0xD02828;

// The span of elapsed hours shown.
struct PlotView {
  double startHours;
  double spanHours;
};

// Where the plot area lies in the picture and what it shows.
struct PlotFrame {
  int left;
  int top;
  int right;   // the last column inside the area
  int bottom;  // the last row inside the area
  double startHours;
  double endHours;
  double lowMillivolts;
  double highMillivolts;
};

// From the start of the run to its last row (at least a few minutes).
PlotView FitAll(const DataFileContents& contents);
PlotView ZoomedIn(const PlotView& view);
PlotView ZoomedOut(const PlotView& view);
// `fraction` of the span to the right (negative: to the left).
PlotView Panned(const PlotView& view, double fraction);

// The voltage range is that of the rows in view.
PlotFrame PlotFrameFor(const DataFileContents& contents, const PlotView& view, int width,
                       int height);
int ColumnOf(const PlotFrame& frame, double hours);
int RowOf(const PlotFrame& frame, double millivolts);
double RowHours(const DataRow& row);

// `title` goes above the plot area.
Raster DrawPlot(const DataFileContents& contents, const PlotView& view, int width, int height,
                const std::string& title);
// "Canal N 3  2010-6-15" and the file's name.
std::string PlotTitle(const DataFileContents& contents, const char* path);
