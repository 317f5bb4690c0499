#include "viewer/plot_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kSmallestSpanHours = 1.0 / 60.0;  // one minute
constexpr double kLargestSpanHours = 4294967296.0 / kSecondsPerHour;  // all of 32-bit seconds
constexpr double kFitSpanHours = 0.1;  // an empty or short run
constexpr double kFlatRangeMillivolts = 50.0;
constexpr double kRangePadding = 0.05;

constexpr int kMarginLeft = 54;
constexpr int kMarginRight = 14;
constexpr int kMarginTop = 34;
constexpr int kMarginBottom = 32;
constexpr int kTickLength = 4;
constexpr int kWantedTicks = 6;
constexpr int kDash = 3;
constexpr int kFarOutside = 2000;  // how far past the area a clipped line may reach
constexpr int kLoneRowReach = 2;   // how far the mark of a run's only row reaches around it

constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kFrameColour = 0x404040;
constexpr uint32_t kGridColour = 0xE4E4E4;
constexpr uint32_t kCycleColour = 0x208020;
constexpr uint32_t kStepColour = 0x909090;
constexpr uint32_t kStepLabelColour = 0x606060;

// A tick step of 1, 2 or 5 times a power of ten that gives about `wanted` ticks.
double TickStep(double range, int wanted) {
  const double raw = range / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double scaled = raw / power;
  const double nice = scaled < 1.5 ? 1.0 : scaled < 3.5 ? 2.0 : scaled < 7.5 ? 5.0 : 10.0;
  return nice * power;
}

int DecimalsFor(double step) {
  int decimals = 0;
  while (decimals < 4 && step * std::pow(10.0, decimals) < 0.999) {
    ++decimals;
  }
  return decimals;
}

std::string NumberText(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < 1e-9 ? 0.0 : value);
  return text;
}

std::string StepLabel(const DataStep& step) {
  if (step.kind == DataStepKind::Idle) {
    return "idle";
  }
  char text[40];
  std::snprintf(text, sizeof text, "%s %g",
                step.kind == DataStepKind::Charge ? "charge" : "discharge", step.current);
  return text;
}

bool VoltageRangeInView(const DataFileContents& contents, const PlotView& view, double& low,
                        double& high) {
  bool any = false;
  for (const DataRow& row : contents.rows) {
    const double hours = RowHours(row);
    if (hours < view.startHours || hours > view.startHours + view.spanHours) {
      continue;
    }
    const double least = std::min(row.uc, row.uw);
    const double most = std::max(row.uc, row.uw);
    low = any ? std::min(low, least) : least;
    high = any ? std::max(high, most) : most;
    any = true;
  }
  return any;
}

void DrawFrameAndGrid(Raster& raster, const PlotFrame& frame) {
  const double hourStep = TickStep(frame.endHours - frame.startHours, kWantedTicks);
  const int hourDecimals = DecimalsFor(hourStep);
  for (double hours = std::ceil(frame.startHours / hourStep) * hourStep;
       hours <= frame.endHours + hourStep * 1e-6; hours += hourStep) {
    const int x = ColumnOf(frame, hours);
    DrawLine(raster, x, frame.top + 1, x, frame.bottom - 1, kGridColour);
    DrawLine(raster, x, frame.bottom, x, frame.bottom + kTickLength, kFrameColour);
    const std::string label = NumberText(hours, hourDecimals);
    DrawText(raster, x - TextWidth(label) / 2, frame.bottom + kTickLength + 3, label, kTextColour);
  }
  const double voltStep = TickStep(frame.highMillivolts - frame.lowMillivolts, kWantedTicks);
  const int voltDecimals = DecimalsFor(voltStep);
  for (double mv = std::ceil(frame.lowMillivolts / voltStep) * voltStep;
       mv <= frame.highMillivolts + voltStep * 1e-6; mv += voltStep) {
    const int y = RowOf(frame, mv);
    DrawLine(raster, frame.left + 1, y, frame.right - 1, y, kGridColour);
    DrawLine(raster, frame.left - kTickLength, y, frame.left, y, kFrameColour);
    const std::string label = NumberText(mv, voltDecimals);
    DrawText(raster, frame.left - kTickLength - 3 - TextWidth(label), y - kGlyphHeight / 2, label,
             kTextColour);
  }
  DrawLine(raster, frame.left, frame.top, frame.right, frame.top, kFrameColour);
  DrawLine(raster, frame.left, frame.bottom, frame.right, frame.bottom, kFrameColour);
  DrawLine(raster, frame.left, frame.top, frame.left, frame.bottom, kFrameColour);
  DrawLine(raster, frame.right, frame.top, frame.right, frame.bottom, kFrameColour);
  const std::string hoursCaption = "t, h";
  DrawText(raster, (frame.left + frame.right - TextWidth(hoursCaption)) / 2,
           frame.bottom + kTickLength + 3 + kGlyphHeight + 5, hoursCaption, kTextColour);
  DrawText(raster, 4, 4 + kGlyphHeight + 4, "U, mV", kTextColour);
}

bool InView(const PlotFrame& frame, double hours) {
  return hours >= frame.startHours && hours <= frame.endHours;
}

void DrawCycleAndStepMarks(Raster& raster, const DataFileContents& contents,
                           const PlotFrame& frame) {
  int labelLine = 0;
  for (const DataStep& step : contents.steps) {
    if (step.firstRow >= contents.rows.size()) {
      continue;
    }
    const double hours = RowHours(contents.rows[step.firstRow]);
    if (!InView(frame, hours)) {
      continue;
    }
    const int x = ColumnOf(frame, hours);
    DrawDashedVerticalLine(raster, x, frame.top + 1, frame.bottom - 1, kDash, kStepColour);
    // Three label lines, so that the labels of steps close together do not meet.
    DrawText(raster, x + 3, frame.top + 4 + (labelLine % 3) * (kGlyphHeight + 3), StepLabel(step),
             kStepLabelColour);
    ++labelLine;
  }
  for (const DataCycle& cycle : contents.cycles) {
    if (cycle.firstRow >= contents.rows.size()) {
      continue;
    }
    const double hours = RowHours(contents.rows[cycle.firstRow]);
    if (!InView(frame, hours)) {
      continue;
    }
    const int x = ColumnOf(frame, hours);
    DrawLine(raster, x, frame.top - 3, x, frame.bottom, kCycleColour);
    const std::string label = "n=" + std::to_string(cycle.number);
    DrawText(raster, x - TextWidth(label) / 2, frame.top - kGlyphHeight - 5, label, kCycleColour);
  }
}

int Bounded(int value, int low, int high) {
  return std::clamp(value, low - kFarOutside, high + kFarOutside);
}

// A value on the segment from (h0, v0) to (h1, v1) at `hours`.
double ValueAt(double h0, double v0, double h1, double v1, double hours) {
  return h1 == h0 ? v0 : v0 + (v1 - v0) * (hours - h0) / (h1 - h0);
}

void DrawSegment(Raster& raster, const PlotFrame& frame, double h0, double v0, double h1, double v1,
                 uint32_t colour) {
  if ((h0 < frame.startHours && h1 < frame.startHours) ||
      (h0 > frame.endHours && h1 > frame.endHours)) {
    return;
  }
  const double from = std::max(std::min(h0, h1), frame.startHours);
  const double to = std::min(std::max(h0, h1), frame.endHours);
  DrawLine(raster, ColumnOf(frame, from),
           Bounded(RowOf(frame, ValueAt(h0, v0, h1, v1, from)), frame.top, frame.bottom),
           ColumnOf(frame, to),
           Bounded(RowOf(frame, ValueAt(h0, v0, h1, v1, to)), frame.top, frame.bottom), colour);
}

void DrawSeries(Raster& raster, const DataFileContents& contents, const PlotFrame& frame,
                double DataRow::*value, uint32_t colour) {
  SetClip(raster, RasterClip{frame.left + 1, frame.top + 1, frame.right, frame.bottom});
  const std::vector<DataRow>& rows = contents.rows;
  // A lone row has no segment to show it, and at the start of the run its
  // column is the frame's own.
  if (rows.size() == 1 && InView(frame, RowHours(rows[0]))) {
    FillRectangle(raster, ColumnOf(frame, RowHours(rows[0])) - kLoneRowReach,
                  RowOf(frame, rows[0].*value) - kLoneRowReach, 2 * kLoneRowReach + 1,
                  2 * kLoneRowReach + 1, colour);
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    DrawSegment(raster, frame, RowHours(rows[i - 1]), rows[i - 1].*value, RowHours(rows[i]),
                rows[i].*value, colour);
  }
  ClipToWhole(raster);
}

// On the title's line, right-aligned, clear of the cycle labels.
void DrawLegend(Raster& raster, const PlotFrame& frame) {
  const struct {
    const char* caption;
    uint32_t colour;
  } entries[] = {{"Uc, mV", kUcColour}, {"Uw, mV", kUwColour}};
  int x = frame.right - 150;
  const int y = 4;
  for (const auto& entry : entries) {
    FillRectangle(raster, x, y + 2, 14, 3, entry.colour);
    DrawText(raster, x + 18, y, entry.caption, kTextColour);
    x += 75;
  }
}

}  // namespace

double RowHours(const DataRow& row) { return row.elapsed / kSecondsPerHour; }

PlotView FitAll(const DataFileContents& contents) {
  double last = 0.0;
  for (const DataRow& row : contents.rows) {
    last = std::max(last, RowHours(row));
  }
  return PlotView{0.0, std::max(last, kFitSpanHours)};
}

PlotView ZoomedIn(const PlotView& view) {
  const double span = std::max(view.spanHours / 2.0, kSmallestSpanHours);
  return PlotView{view.startHours + (view.spanHours - span) / 2.0, span};
}

PlotView ZoomedOut(const PlotView& view) {
  const double span = std::min(view.spanHours * 2.0, kLargestSpanHours);
  return PlotView{std::max(view.startHours - (span - view.spanHours) / 2.0, 0.0), span};
}

PlotView Panned(const PlotView& view, double fraction) {
  return PlotView{std::max(view.startHours + fraction * view.spanHours, 0.0), view.spanHours};
}

PlotFrame PlotFrameFor(const DataFileContents& contents, const PlotView& view, int width,
                       int height) {
  double low = 0.0;
  double high = 0.0;
  if (!VoltageRangeInView(contents, view, low, high)) {
    low = 0.0;
    high = 4000.0;
  }
  if (high - low < 1.0) {
    low -= kFlatRangeMillivolts;
    high += kFlatRangeMillivolts;
  }
  const double padding = (high - low) * kRangePadding;
  return PlotFrame{kMarginLeft,
                   kMarginTop,
                   width - kMarginRight - 1,
                   height - kMarginBottom - 1,
                   view.startHours,
                   view.startHours + view.spanHours,
                   low - padding,
                   high + padding};
}

int ColumnOf(const PlotFrame& frame, double hours) {
  const double share = (hours - frame.startHours) / (frame.endHours - frame.startHours);
  const double column = frame.left + share * (frame.right - frame.left);
  return static_cast<int>(std::lround(std::clamp(column, -1e6, 1e6)));
}

int RowOf(const PlotFrame& frame, double millivolts) {
  const double share =
      (millivolts - frame.lowMillivolts) / (frame.highMillivolts - frame.lowMillivolts);
  const double row = frame.bottom - share * (frame.bottom - frame.top);
  return static_cast<int>(std::lround(std::clamp(row, -1e6, 1e6)));
}

Raster DrawPlot(const DataFileContents& contents, const PlotView& view, int width, int height,
                const std::string& title) {
  Raster raster = MakeRaster(width, height, kBackgroundColour);
  const PlotFrame frame = PlotFrameFor(contents, view, width, height);
  DrawText(raster, 4, 4, title, kTextColour);
  DrawFrameAndGrid(raster, frame);
  DrawCycleAndStepMarks(raster, contents, frame);
  DrawSeries(raster, contents, frame, &DataRow::uc, kUcColour);
  DrawSeries(raster, contents, frame, &DataRow::uw, kUwColour);
  DrawLegend(raster, frame);
  if (contents.rows.empty()) {
    const std::string empty = "no rows yet";
    DrawText(raster, (frame.left + frame.right - TextWidth(empty)) / 2,
             (frame.top + frame.bottom) / 2, empty, kTextColour);
  }
  return raster;
}

std::string PlotTitle(const DataFileContents& contents, const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::string name = slash != nullptr ? slash + 1 : path;
  if (contents.channel == 0) {
    return name;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Canal N %d   %d-%d-%d   ", contents.channel, contents.year,
                contents.month, contents.day);
  return text + name;
}
