// The plot area inside a picture and the mapping between data and pixels.
#include <algorithm>

#include "viewer/picture.h"

namespace {

constexpr double kLeftMargin = 70.0;
constexpr double kRightMargin = 66.0;
constexpr double kTopMargin = 52.0;
constexpr double kBottomMargin = 44.0;
constexpr double kSmallestSide = 20.0;

// An empty, reversed or NaN range counts as 1 wide, so PixelX and PixelY never divide by zero.
// DataX and DataY use the same span and so stay their inverses.
double Span(const Range& range) {
  return range.high > range.low ? range.high - range.low : 1.0;
}

}  // namespace

// Each side is at least 20 pixels, so DataX and DataY can divide by it: a width of 100 gives right
// = max(90, 34) = 90, beyond the right margin.
PlotArea PlotAreaOf(int width, int height) {
  const double right = std::max(kLeftMargin + kSmallestSide, width - kRightMargin);
  const double bottom = std::max(kTopMargin + kSmallestSide, height - kBottomMargin);
  return PlotArea{kLeftMargin, kTopMargin, right, bottom};
}

double PixelX(const PlotArea& area, const Range& range, double x) {
  return area.left + (x - range.low) / Span(range) * (area.right - area.left);
}

// Pixels count downwards, so range.low lies on the bottom edge.
double PixelY(const PlotArea& area, const Range& range, double y) {
  return area.bottom - (y - range.low) / Span(range) * (area.bottom - area.top);
}

double DataX(const PlotArea& area, const Range& range, double pixel) {
  return range.low + (pixel - area.left) / (area.right - area.left) * Span(range);
}

double DataY(const PlotArea& area, const Range& range, double pixel) {
  return range.low + (area.bottom - pixel) / (area.bottom - area.top) * Span(range);
}
