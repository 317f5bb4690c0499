// The one drawing function for plots: it knows the picture and a cairo
// context, nothing of where the pixels go.
#include "viewer/plot_drawing.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Turns a Picture into cairo calls from back to front: white ground, axes with their grid, then,
// clipped to the plot area, mark lines, curves and mark labels, and last the frame, title and
// legend. Data values become pixels through PixelX and PixelY within the PlotArea computed from
// the picture's size. Tick numbers and mark labels are drawn only where PlaceLabels finds room;
// the axes share one list of taken boxes, the mark labels use another. Font, colour, line width
// and dashes are state of the cairo context, so text must be measured with the font that will draw
// it.
constexpr double kTitleSize = 13.0;
constexpr double kTextSize = 11.0;
constexpr double kMarkTextSize = 10.0;
constexpr double kTickLength = 4.0;
constexpr int kWantedXTicks = 8;
constexpr int kWantedYTicks = 6;
constexpr double kMarkerRadius = 3.2;
constexpr double kLegendSample = 18.0;

constexpr Colour kTextColour{0.0, 0.0, 0.0};
constexpr Colour kNoteColour{0.35, 0.35, 0.35};
constexpr Colour kFrameColour{0.25, 0.25, 0.25};
constexpr Colour kGridColour{0.90, 0.90, 0.90};
constexpr Colour kCycleColour{0.15, 0.50, 0.15};
constexpr Colour kStepColour{0.72, 0.72, 0.72};

void SetColour(cairo_t* cairo, const Colour& colour, double alpha = 1.0) {
  cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, alpha);
}

double TextWidth(cairo_t* cairo, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, text.c_str(), &extents);
  return extents.x_advance;
}

void ShowText(cairo_t* cairo, double x, double y, const std::string& text) {
  cairo_move_to(cairo, x, y);
  cairo_show_text(cairo, text.c_str());
}

// Adds decimals until the step, shifted by that many places, reaches one: 0.02 becomes 0.2, then
// 2, so it needs two, while 5 or 200 need none. Comparing with 0.999 absorbs rounding in the
// product; six decimals is the ceiling.
int DecimalsFor(double step) {
  int decimals = 0;
  while (decimals < 6 && step * std::pow(10.0, decimals) < 0.999) {
    ++decimals;
  }
  return decimals;
}

std::string TickText(double value, int decimals) {
  char text[48];
  // Adding steps up from a negative tick can end at a tiny negative value instead of zero, which
  // would print as "-0.0".
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < 1e-12 ? 0.0 : value);
  return text;
}

// NaN or infinite ends fail, and so does an empty or reversed span: TickStep takes the logarithm
// of the span and needs it positive.
bool UsableRange(const Range& range) {
  return std::isfinite(range.low) && std::isfinite(range.high) && range.high > range.low;
}

// Tick positions across `range`, at most a few hundred whatever the range.
std::vector<double> Ticks(const Range& range, int wanted, int& decimals) {
  std::vector<double> ticks;
  decimals = 0;
  if (!UsableRange(range)) {
    return ticks;
  }
  const double step = TickStep(range.high - range.low, wanted);
  decimals = DecimalsFor(step);
  // Starts at the first multiple of the step inside the range: for 0.3 to 2.1 with six ticks
  // wanted the step is 0.2, the first tick 0.4 and the last 2.0. The billionth of a step keeps a
  // last tick that repeated addition has pushed just past the end. The limit of 200 also ends the
  // loop when the step is too small to change the value.
  for (double tick = std::ceil(range.low / step) * step;
       tick <= range.high + step * 1e-9 && ticks.size() < 200; tick += step) {
    ticks.push_back(tick);
  }
  return ticks;
}

// Grid line and tick mark are drawn for each tick, even when its number finds no room. The boxes
// of the numbers that are placed stay in `taken` for the Y axes drawn afterwards.
void DrawXAxis(cairo_t* cairo, const Picture& picture, const PlotArea& area,
               std::vector<LabelBox>& taken) {
  int decimals = 0;
  UseViewerFont(cairo, kTextSize);
  for (const double tick : Ticks(picture.x, kWantedXTicks, decimals)) {
    // The half pixel puts the centre of the one-pixel stroke in the middle of a column; on a whole
    // number it would spread, greyed, over two.
    const double x = std::round(PixelX(area, picture.x, tick)) + 0.5;
    SetColour(cairo, kGridColour);
    cairo_move_to(cairo, x, area.top);
    cairo_line_to(cairo, x, area.bottom);
    cairo_stroke(cairo);
    SetColour(cairo, kFrameColour);
    cairo_move_to(cairo, x, area.bottom);
    cairo_line_to(cairo, x, area.bottom + kTickLength);
    cairo_stroke(cairo);
    const std::string text = TickText(tick, decimals);
    const double width = TextWidth(cairo, text);
    const LabelBox box{x - width / 2, area.bottom + 6, x + width / 2, area.bottom + 19};
    std::vector<bool> placed = PlaceLabels({box}, taken);
    if (placed[0]) {
      SetColour(cairo, kTextColour);
      ShowText(cairo, box.left, area.bottom + 17, text);
    }
  }
  const double width = TextWidth(cairo, picture.xLabel);
  SetColour(cairo, kTextColour);
  ShowText(cairo, (area.left + area.right - width) / 2, area.bottom + 34, picture.xLabel);
}

// Serves both sides: `outward` turns the tick marks away from the plot, to the right or to the
// left, and numbers and label follow on that side.
void DrawYAxis(cairo_t* cairo, const Range& range, const PlotArea& area, bool right,
               const std::string& label, std::vector<LabelBox>& taken) {
  int decimals = 0;
  UseViewerFont(cairo, kTextSize);
  const double edge = right ? area.right : area.left;
  const double outward = right ? 1.0 : -1.0;
  double widest = 0.0;
  for (const double tick : Ticks(range, kWantedYTicks, decimals)) {
    const double y = std::round(PixelY(area, range, tick)) + 0.5;
    // The grid belongs to the left axis alone; the right axis has its own range, and its ticks
    // need not fall on the same heights.
    if (!right) {
      SetColour(cairo, kGridColour);
      cairo_move_to(cairo, area.left, y);
      cairo_line_to(cairo, area.right, y);
      cairo_stroke(cairo);
    }
    SetColour(cairo, kFrameColour);
    cairo_move_to(cairo, edge, y);
    cairo_line_to(cairo, edge + outward * kTickLength, y);
    cairo_stroke(cairo);
    const std::string text = TickText(tick, decimals);
    const double width = TextWidth(cairo, text);
    // Numbers that are then left out count too, so the label's distance from the axis does not
    // depend on which ones found room.
    widest = std::max(widest, width);
    const double left = right ? edge + 7 : edge - 7 - width;
    const LabelBox box{left, y - 7, left + width, y + 6};
    if (PlaceLabels({box}, taken)[0]) {
      SetColour(cairo, kTextColour);
      ShowText(cairo, left, y + 4, text);
    }
  }
  // With the origin moved to the middle of the axis and turned a quarter, text runs upwards on the
  // left and downwards on the right, and starting at minus half its width centres it. The restore
  // undoes the turn, which would otherwise apply to everything drawn later.
  cairo_save(cairo);
  const double x = right ? edge + 14 + widest : edge - 14 - widest;
  const double width = TextWidth(cairo, label);
  cairo_translate(cairo, x, (area.top + area.bottom) / 2);
  cairo_rotate(cairo, right ? M_PI / 2 : -M_PI / 2);
  SetColour(cairo, kTextColour);
  ShowText(cairo, -width / 2, right ? -2 : 0, label);
  cairo_restore(cairo);
}

void ClipToArea(cairo_t* cairo, const PlotArea& area) {
  cairo_rectangle(cairo, area.left, area.top, area.right - area.left, area.bottom - area.top);
  cairo_clip(cairo);
}

// Pixels at the plot area's top kept for the cycles' labels: step lines
// begin below them.
constexpr double kCycleLabelRow = 14.0;

// The pixel column of each mark line drawn, left to right: one line per
// column at most, marks closer than that look like one.
std::vector<double> MarkLineColumns(const Picture& picture, const PlotArea& area, bool cycles) {
  std::vector<double> columns;
  for (const Mark& mark : picture.marks) {
    if (mark.cycle != cycles) {
      continue;
    }
    const double column = std::round(PixelX(area, picture.x, mark.x));
    // Only the last column kept is compared, so this relies on marks ordered by x. Marks at pixels
    // 100.2, 100.4 and 101.1 give the columns 100 and 101.
    if ((columns.empty() || column != columns.back()) && column >= area.left &&
        column <= area.right) {
      columns.push_back(column);
    }
  }
  return columns;
}

void DrawMarkLines(cairo_t* cairo, const Picture& picture, const PlotArea& area, bool cycles) {
  SetColour(cairo, cycles ? kCycleColour : kStepColour);
  cairo_set_line_width(cairo, 1.0);
  const double top = cycles ? area.top : area.top + kCycleLabelRow;
  for (const double column : MarkLineColumns(picture, area, cycles)) {
    cairo_move_to(cairo, column + 0.5, top);
    cairo_line_to(cairo, column + 0.5, area.bottom);
  }
  // The lines are separate pieces of one path, painted together here; with no columns the path is
  // empty and nothing is drawn.
  cairo_stroke(cairo);
}

// Stroked in short pieces: cairo's cost for one long self-crossing path grows
// faster than its length, a thinned curve zigzags within every column.
void DrawLine(cairo_t* cairo, const Series& series, const PlotArea& area, const Range& xRange,
              const Range& yRange) {
  constexpr int kSegmentsAStroke = 48;
  bool open = false;
  int segments = 0;
  for (const PlotPoint& point : series.points) {
    // A NaN in either coordinate is a gap: the next usable point begins a new piece with a move
    // instead of being joined to the one before the gap.
    if (std::isnan(point.x) || std::isnan(point.y)) {
      open = false;
      continue;
    }
    const double x = PixelX(area, xRange, point.x);
    const double y = PixelY(area, yRange, point.y);
    if (open) {
      cairo_line_to(cairo, x, y);
      // The stroke empties the path, so the curve has to be taken up again at this same point;
      // without the move the following segment would be missing. The count runs on across gaps,
      // because it limits the whole path and not one piece.
      if (++segments == kSegmentsAStroke) {
        cairo_stroke(cairo);
        cairo_move_to(cairo, x, y);
        segments = 0;
      }
    } else {
      cairo_move_to(cairo, x, y);
      open = true;
    }
  }
  cairo_stroke(cairo);
}

// Only adds the outline to the path; the caller fills it or strokes it. Any style other than
// Triangles gets the circle.
void MarkerPath(cairo_t* cairo, SeriesStyle style, double x, double y) {
  if (style == SeriesStyle::Triangles) {
    const double r = kMarkerRadius * 1.2;
    cairo_move_to(cairo, x, y - r);
    cairo_line_to(cairo, x + r, y + r * 0.8);
    cairo_line_to(cairo, x - r, y + r * 0.8);
    cairo_close_path(cairo);
  } else {
    // Without a new sub-path cairo_arc would join a current point, if there is one, to the start
    // of the circle by a line.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x, y, kMarkerRadius, 0, 2 * M_PI);
  }
}

void DrawMarkers(cairo_t* cairo, const Series& series, const PlotArea& area, const Range& xRange,
                 const Range& yRange) {
  for (std::size_t index = 0; index < series.points.size(); ++index) {
    const PlotPoint& point = series.points[index];
    if (std::isnan(point.x) || std::isnan(point.y)) {
      continue;
    }
    MarkerPath(cairo, series.style, PixelX(area, xRange, point.x), PixelY(area, yRange, point.y));
    // Only the series' last point can be drawn hollow. If that point is NaN it has been skipped
    // above, and no earlier point is left open in its place.
    if (series.lastPointOpen && index + 1 == series.points.size()) {
      cairo_stroke(cairo);
    } else {
      cairo_fill(cairo);
    }
  }
}

// A dash count of zero switches dashes off, so a solid series does not inherit them from a dashed
// one before it. Bevelled joins avoid the long spikes that mitred ones make where a curve turns
// back sharply.
void ApplyLineStyle(cairo_t* cairo, const Series& series) {
  cairo_set_line_width(cairo, series.lineWidth);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
  const double dashes[] = {5.0, 3.0};
  cairo_set_dash(cairo, dashes, series.style == SeriesStyle::DashedLine ? 2 : 0, 0.0);
}

void DrawSeries(cairo_t* cairo, const Picture& picture, const PlotArea& area) {
  for (const Series& series : picture.series) {
    const Range& yRange = series.rightAxis ? picture.right : picture.left;
    // Without a usable range on both of its axes a series has no scale to be drawn to, so it alone
    // is skipped and the others still appear.
    if (!UsableRange(picture.x) || !UsableRange(yRange)) {
      continue;
    }
    SetColour(cairo, series.colour);
    ApplyLineStyle(cairo, series);
    if (series.style == SeriesStyle::Line || series.style == SeriesStyle::DashedLine) {
      DrawLine(cairo, series, area, picture.x, yRange);
    } else {
      DrawMarkers(cairo, series, area, picture.x, yRange);
    }
  }
  cairo_set_dash(cairo, nullptr, 0, 0.0);
}

// A label with the place it would take. `mark` points into the picture's marks, so candidates are
// valid only while that picture lives and its marks stay unchanged. x and baseline are where cairo
// starts the text; the box is what overlap is tested with.
struct MarkLabel {
  const Mark* mark;
  double x;
  double baseline;
  LabelBox box;  // where its ink goes
};

// Whether a line of `columns` (sorted, each a pixel wide) runs through `box`.
bool Crossed(const std::vector<double>& columns, const LabelBox& box) {
  // A line at column c covers c to c + 1, so it touches the box when c is above left - 1 and below
  // right. For a box from 100.5 to 130, column 100 counts and 99 does not. If the first column
  // found lies beyond the right edge, all later ones do too.
  const auto first = std::upper_bound(columns.begin(), columns.end(), box.left - 1.0);
  return first != columns.end() && *first < box.right;
}

// Every mark's label where it would go, in the order of their rank; those
// that would leave the plot area, and step labels that a mark line would run
// through, are not candidates. The mark font must be set.
std::vector<MarkLabel> MarkLabelCandidates(cairo_t* cairo, const Picture& picture) {
  const PlotArea area = PlotAreaOf(picture.width, picture.height);
  std::vector<double> lines = MarkLineColumns(picture, area, false);
  const std::vector<double> cycleLines = MarkLineColumns(picture, area, true);
  lines.insert(lines.end(), cycleLines.begin(), cycleLines.end());
  // Step and cycle columns are each in order, but joined end to end they are not, and the binary
  // search in Crossed needs them sorted.
  std::sort(lines.begin(), lines.end());
  std::vector<MarkLabel> candidates;
  // Cycles come first, then ordinary steps, then minor ones. A mark that is both cycle and minor
  // matches no rank and gets no label.
  constexpr struct {
    bool cycle;
    bool minor;
  } kRanks[] = {{true, false}, {false, false}, {false, true}};
  for (const auto& rank : kRanks) {
    for (const Mark& mark : picture.marks) {
      if (mark.cycle != rank.cycle || mark.minor != rank.minor || mark.label.empty()) {
        continue;
      }
      // Two pixels to the right clear the mark's own line: a mark at 100.6 has its line from 101
      // to 102 and its text from 102.6. Otherwise a step's own line could count as crossing its
      // label.
      const double x = PixelX(area, picture.x, mark.x) + 2.0;
      const double baseline = area.top + (rank.cycle ? 11.5 : kCycleLabelRow + 10.5);
      cairo_text_extents_t ink;
      cairo_text_extents(cairo, mark.label.c_str(), &ink);
      // The ink's extents are used, not the advance. y_bearing is negative for ink above the
      // baseline: with the baseline at 50, a bearing of -8 and a height of 10 the box reaches from
      // 42 to 52.
      const LabelBox box{x + ink.x_bearing, baseline + ink.y_bearing,
                         x + ink.x_bearing + ink.width, baseline + ink.y_bearing + ink.height};
      if (box.left >= area.left && box.right <= area.right && (rank.cycle || !Crossed(lines, box))) {
        candidates.push_back(MarkLabel{&mark, x, baseline, box});
      }
    }
  }
  return candidates;
}

// The result matches `candidates` index by index. DrawMarkLabels and PlacedMarkLabels both place
// through here, so the boxes reported are the boxes drawn as long as both set the same font first.
std::vector<bool> PlaceMarkLabels(const std::vector<MarkLabel>& candidates,
                                  std::vector<LabelBox>& taken) {
  std::vector<LabelBox> boxes;
  boxes.reserve(candidates.size());
  for (const MarkLabel& candidate : candidates) {
    boxes.push_back(candidate.box);
  }
  return PlaceLabels(boxes, taken);
}

void DrawMarkLabels(cairo_t* cairo, const Picture& picture) {
  UseViewerFont(cairo, kMarkTextSize);
  const std::vector<MarkLabel> candidates = MarkLabelCandidates(cairo, picture);
  // Starts empty rather than with the axes' boxes: candidates lie between the plot area's sides,
  // in rows at its top, while the tick numbers stand outside it.
  std::vector<LabelBox> taken;
  const std::vector<bool> placed = PlaceMarkLabels(candidates, taken);
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    if (placed[index]) {
      SetColour(cairo, candidates[index].mark->cycle ? kCycleColour : kNoteColour);
      ShowText(cairo, candidates[index].x, candidates[index].baseline,
               candidates[index].mark->label);
    }
  }
}

// Works leftwards from the right edge, taking the series backwards so that they read in the
// picture's order. With the edge at 600 and a text 40 wide, the text starts at 560, its sample
// runs from 538 to 556 and the next entry ends at 524. A series without legend text takes no room.
void DrawLegend(cairo_t* cairo, const Picture& picture, const PlotArea& area) {
  UseViewerFont(cairo, kTextSize);
  double x = area.right;
  const double y = area.top - 10;
  for (auto series = picture.series.rbegin(); series != picture.series.rend(); ++series) {
    if (series->legend.empty()) {
      continue;
    }
    x -= TextWidth(cairo, series->legend);
    SetColour(cairo, kTextColour);
    ShowText(cairo, x, y + 4, series->legend);
    x -= 4;
    SetColour(cairo, series->colour);
    ApplyLineStyle(cairo, *series);
    if (series->style == SeriesStyle::Line || series->style == SeriesStyle::DashedLine) {
      cairo_move_to(cairo, x - kLegendSample, y);
      cairo_line_to(cairo, x, y);
      cairo_stroke(cairo);
    } else {
      MarkerPath(cairo, series->style, x - kLegendSample / 2, y);
      cairo_fill(cairo);
    }
    cairo_set_dash(cairo, nullptr, 0, 0.0);
    x -= kLegendSample + 14;
  }
}

void DrawTitle(cairo_t* cairo, const Picture& picture, const PlotArea& area) {
  UseViewerFont(cairo, kTitleSize, true);
  SetColour(cairo, kTextColour);
  ShowText(cairo, area.left, 18, picture.title);
  if (!picture.note.empty()) {
    UseViewerFont(cairo, kTextSize);
    SetColour(cairo, kNoteColour);
    ShowText(cairo, area.left, area.top - 22, picture.note);
  }
}

}  // namespace

void UseViewerFont(cairo_t* cairo, double size, bool bold) {
  cairo_select_font_face(cairo, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cairo, size);
}

// All or nothing: the new configuration becomes current only when both faces were added, otherwise
// it is dropped and the existing state stays. It has to run before any text is measured or drawn,
// or fontconfig will already have loaded what this is meant to spare.
void UseExportFonts() {
  constexpr const char* kFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  FcConfig* config = FcConfigCreate();
  bool found = config != nullptr;
  for (const char* face : kFaces) {
    // Once `found` is false the call is skipped, so a configuration that could not be created is
    // not passed on.
    found = found && FcConfigAppFontAddFile(
                         config, reinterpret_cast<const FcChar8*>(face)) == FcTrue;
  }
  if (found && FcConfigSetCurrent(config) == FcTrue) {
    FcConfigDestroy(config);  // the current configuration keeps its own reference
    return;
  }
  if (config != nullptr) {
    FcConfigDestroy(config);
  }
}

// cairo's font caches hold fontconfig objects, so they are emptied before fontconfig itself is
// shut down.
void ReleaseDrawingCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

// Splits the rough step into a power of ten and a factor from 1 to 10, then rounds the factor to
// 1, 2, 5 or 10. A span of 1000 with 8 wanted gives 125, factor 1.25, so steps of 100; 4.8 with 6
// wanted gives 0.8, factor 8, so steps of 1. The span must be positive.
double TickStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double scaled = raw / power;
  const double nice = scaled < 1.5 ? 1.0 : scaled < 3.5 ? 2.0 : scaled < 7.5 ? 5.0 : 10.0;
  return nice * power;
}

// Repeats the placement of DrawMarkLabels without drawing. The context is needed to measure the
// text and gets its former font back.
std::vector<LabelBox> PlacedMarkLabels(cairo_t* cairo, const Picture& picture) {
  cairo_save(cairo);
  UseViewerFont(cairo, kMarkTextSize);
  std::vector<LabelBox> taken;
  PlaceMarkLabels(MarkLabelCandidates(cairo, picture), taken);
  cairo_restore(cairo);
  return taken;
}

void DrawPicture(cairo_t* cairo, const Picture& picture) {
  const PlotArea area = PlotAreaOf(picture.width, picture.height);
  cairo_save(cairo);
  cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
  cairo_paint(cairo);
  cairo_set_line_width(cairo, 1.0);
  std::vector<LabelBox> taken;
  DrawXAxis(cairo, picture, area, taken);
  DrawYAxis(cairo, picture.left, area, false, picture.leftLabel, taken);
  // An empty right label means no right axis is drawn.
  if (!picture.rightLabel.empty()) {
    DrawYAxis(cairo, picture.right, area, true, picture.rightLabel, taken);
  }
  // This inner save lets the clip be lifted again for the frame, title and legend; a cairo clip
  // can otherwise only be narrowed.
  cairo_save(cairo);
  ClipToArea(cairo, area);
  // Steps before cycles, so that a cycle's line covers a step's in the same column.
  DrawMarkLines(cairo, picture, area, false);
  DrawMarkLines(cairo, picture, area, true);
  DrawSeries(cairo, picture, area);
  DrawMarkLabels(cairo, picture);
  cairo_restore(cairo);
  SetColour(cairo, kFrameColour);
  cairo_set_line_width(cairo, 1.0);
  // Half a pixel inwards the stroke fills the outermost pixels of the area, and coming after the
  // curves it stays whole where they touch the edge.
  cairo_rectangle(cairo, area.left + 0.5, area.top + 0.5, area.right - area.left - 1,
                  area.bottom - area.top - 1);
  cairo_stroke(cairo);
  DrawTitle(cairo, picture, area);
  DrawLegend(cairo, picture, area);
  cairo_restore(cairo);
}
