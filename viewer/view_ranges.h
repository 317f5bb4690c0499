// What part of a plot is in view and how the operator changes it: zoom to a
// dragged rectangle, zoom time around a point, pan, fit all. Pure arithmetic
// on ranges, shared by the keys, the mouse and the buttons.
#pragma once

#include "viewer/picture.h"

// A fitted axis follows the data (and a growing file); a zoomed one stays.
struct ViewRanges {
  Range x{0.0, 1.0};
  Range y{0.0, 1.0};
  bool fitX = true;
  bool fitY = true;
};

inline constexpr double kZoomFactor = 1.5;

ViewRanges FittedRanges();
// Both axes to the rectangle between two pixels of the plot area (corners in
// any order); a rectangle too small to mean anything changes nothing.
ViewRanges ZoomedToRectangle(const ViewRanges& ranges, const PlotArea& area, double x0, double y0,
                             double x1, double y1);
// The x axis by `factor` (> 1 zooms in) around the data value `centre`.
ViewRanges ZoomedAround(const ViewRanges& ranges, double centre, double factor);
// The x axis moved by `fraction` of its span (negative: to the left).
ViewRanges PannedX(const ViewRanges& ranges, double fraction);
// The y axis moved likewise (positive: up).
ViewRanges PannedY(const ViewRanges& ranges, double fraction);
// `fitted` padded on both sides by a part of its span, at least `smallest`
// wide: what a fitted axis shows of data between fitted.low and fitted.high.
Range Padded(const Range& fitted, double part, double smallest);
