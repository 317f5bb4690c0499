// A plot as plain data: the ranges of its axes, its curves and point series
// in data units, the marks along its time axis and the labels they carry. The
// views build one (viewer/voltage_view.h, viewer/capacity_view.h); one drawing
// function (viewer/plot_drawing.h) draws it onto any cairo surface.
#pragma once

#include <string>
#include <vector>

struct Colour {
  double red;
  double green;
  double blue;
};

struct Range {
  double low;
  double high;
};

// A point of a series; a NaN `x` breaks a line there.
struct PlotPoint {
  double x;
  double y;
};

enum class SeriesStyle { Line, DashedLine, Circles, Triangles };

struct Series {
  std::string legend;  // UTF-8; empty: no legend entry
  Colour colour;
  SeriesStyle style = SeriesStyle::Line;
  double lineWidth = 1.4;
  bool rightAxis = false;
  bool lastPointOpen = false;  // the last point drawn hollow (a cycle still running)
  std::vector<PlotPoint> points;
};

// A vertical line across the plot at `x` with a label at its top. Labels are
// placed cycles first, then steps, then minor steps (rests), so that where
// they crowd the ones a reader needs most stay.
struct Mark {
  double x;
  std::string label;
  bool cycle;
  bool minor = false;
};

struct Picture {
  int width = 800;
  int height = 500;
  std::string title;  // UTF-8
  std::string xLabel;
  std::string leftLabel;
  std::string rightLabel;  // empty: no right axis
  Range x{0.0, 1.0};
  Range left{0.0, 1.0};
  Range right{0.0, 1.0};
  std::vector<Series> series;
  std::vector<Mark> marks;
  std::string note;  // a line under the title: gaps, running cycles, ...
};

// Where the plot area lies in a picture of `width` x `height` pixels.
struct PlotArea {
  double left;
  double top;
  double right;
  double bottom;
};

PlotArea PlotAreaOf(int width, int height);
double PixelX(const PlotArea& area, const Range& range, double x);
double PixelY(const PlotArea& area, const Range& range, double y);
double DataX(const PlotArea& area, const Range& range, double pixel);
double DataY(const PlotArea& area, const Range& range, double pixel);
