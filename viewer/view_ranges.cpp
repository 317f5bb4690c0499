// Zooming and panning arithmetic.
#include "viewer/view_ranges.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestDrag = 4.0;       // pixels: less is a click, not a rectangle
constexpr double kSmallestSpan = 1e-6;      // of any axis, in its units
constexpr double kLargestSpan = 1e9;

// Limits the span and keeps the centre: 5 to 5 becomes 4.9999995 to 5.0000005, so that no axis
// ends up with a span of zero.
Range Clamped(double low, double high) {
  double span = std::clamp(high - low, kSmallestSpan, kLargestSpan);
  const double centre = (low + high) / 2;
  return Range{centre - span / 2, centre + span / 2};
}

}  // namespace

ViewRanges FittedRanges() { return ViewRanges{}; }

ViewRanges ZoomedToRectangle(const ViewRanges& ranges, const PlotArea& area, double x0, double y0,
                             double x1, double y1) {
  // Tested on the raw drag first, so that a click changes nothing.
  if (std::fabs(x1 - x0) < kSmallestDrag || std::fabs(y1 - y0) < kSmallestDrag) {
    return ranges;
  }
  const double left = std::clamp(std::min(x0, x1), area.left, area.right);
  const double right = std::clamp(std::max(x0, x1), area.left, area.right);
  const double top = std::clamp(std::min(y0, y1), area.top, area.bottom);
  const double bottom = std::clamp(std::max(y0, y1), area.top, area.bottom);
  // Tested again after the corners were moved into the plot area: a long drag mostly outside it
  // may leave just a sliver.
  if (right - left < kSmallestDrag || bottom - top < kSmallestDrag) {
    return ranges;
  }
  ViewRanges zoomed = ranges;
  zoomed.x = Clamped(DataX(area, ranges.x, left), DataX(area, ranges.x, right));
  // Pixel rows count downwards, so the bottom edge gives the low value.
  zoomed.y = Clamped(DataY(area, ranges.y, bottom), DataY(area, ranges.y, top));
  zoomed.fitX = false;
  zoomed.fitY = false;
  return zoomed;
}

ViewRanges ZoomedAround(const ViewRanges& ranges, double centre, double factor) {
  ViewRanges zoomed = ranges;
  // The point `centre` keeps its place on the screen. The range 0 to 10 around 2 by a factor of 2
  // becomes 1 to 6, with 2 still a fifth of the way along.
  const double low = centre - (centre - ranges.x.low) / factor;
  const double high = centre + (ranges.x.high - centre) / factor;
  zoomed.x = Clamped(low, high);
  zoomed.fitX = false;
  return zoomed;
}

ViewRanges PannedX(const ViewRanges& ranges, double fraction) {
  ViewRanges panned = ranges;
  const double shift = (ranges.x.high - ranges.x.low) * fraction;
  // Needs no Clamped, as the span stays the same: 0 to 8 moved by 0.25 becomes 2 to 10.
  panned.x = Range{ranges.x.low + shift, ranges.x.high + shift};
  panned.fitX = false;
  return panned;
}

ViewRanges PannedY(const ViewRanges& ranges, double fraction) {
  ViewRanges panned = ranges;
  const double shift = (ranges.y.high - ranges.y.low) * fraction;
  panned.y = Range{ranges.y.low + shift, ranges.y.high + shift};
  panned.fitY = false;
  return panned;
}

Range Padded(const Range& fitted, double part, double smallest) {
  const double span = fitted.high - fitted.low;
  // The second term widens data that is flat or nearly so: 5 to 5 with `smallest` 2 gets a pad of
  // 1 and shows 4 to 6. For 10 to 20 and a part of 0.05 the first wins, giving 9.5 to 20.5.
  const double pad = std::max(span * part, (smallest - span) / 2);
  return Range{fitted.low - pad, fitted.high + pad};
}
