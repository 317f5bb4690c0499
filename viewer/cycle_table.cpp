// The cycle table's lines and their drawing.
#include "viewer/cycle_table.h"

#include <algorithm>

#include "viewer/picture_text.h"
#include "viewer/plot_drawing.h"

namespace {

// Pixels. TableLinesShown and DrawCycleTable both build on kTop and kLineHeight, so the count of
// lines and their places agree.
constexpr double kLineHeight = 17.0;
constexpr double kTop = 8.0;
constexpr double kLeft = 8.0;
constexpr double kCellGap = 14.0;
constexpr double kTextSize = 11.0;

// The order must match the cells CellsOf returns, since titles and values are paired by position
// alone.
const char* const kColumns[] = {"cycle",     "state",      "charge mAh", "discharge mAh",
                                "CE %",      "charge mWh", "disch. mWh", "EE %",
                                "Uw max mV", "Uw min mV",  "duration h", "gaps"};

// Efficiencies that are not final become empty cells instead of being left out, so the cells after
// them stay under their titles.
std::vector<std::string> CellsOf(const CycleSummary& cycle) {
  const bool efficient = HasFinalEfficiency(cycle);
  return {std::to_string(cycle.number),
          cycle.complete ? "complete" : "running",
          Fixed(cycle.capacity.chargeMah, 3),
          Fixed(cycle.capacity.dischargeMah, 3),
          efficient ? Fixed(cycle.coulombicEfficiency, 2) : "",
          Fixed(cycle.capacity.chargeMwh, 2),
          Fixed(cycle.capacity.dischargeMwh, 2),
          efficient ? Fixed(cycle.energyEfficiency, 2) : "",
          Fixed(cycle.uwMaxMv, 2),
          Fixed(cycle.uwMinMv, 2),
          Fixed((cycle.endSeconds - cycle.startSeconds) / 3600.0, 3),
          std::to_string(cycle.gaps)};
}

// Measures with the font now set in `cairo`, so the caller picks size and weight first. The
// advance is used, not the inked width, so blanks count too.
double CellWidth(cairo_t* cairo, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, text.c_str(), &extents);
  return extents.x_advance;
}

}  // namespace

std::vector<std::string> CycleTableHeader(bool severalFiles) {
  std::vector<std::string> header(std::begin(kColumns), std::end(kColumns));
  if (severalFiles) {
    header.insert(header.begin(), "file");
  }
  return header;
}

std::vector<TableLine> CycleTableLines(const std::vector<ViewerFile>& files) {
  std::vector<TableLine> lines;
  for (const ViewerFile& file : files) {
    for (const CycleSummary& cycle : file.summary.cycles) {
      TableLine line{CellsOf(cycle), file.colour, !cycle.complete};
      // The same test as for the header in DrawCycleTable; if they differed, every cell would
      // stand one column off its title.
      if (files.size() > 1) {
        line.cells.insert(line.cells.begin(), file.name);
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

int TableLinesShown(int height) {
  // The header takes one line height below the top margin: at height 500, 475 pixels remain and 27
  // whole lines of 17 fit. A tiny window still gets one line.
  return std::max(1, static_cast<int>((height - kTop - kLineHeight) / kLineHeight));
}

void DrawCycleTable(cairo_t* cairo, const std::vector<ViewerFile>& files, int firstLine,
                    int width, int height) {
  // Saved here and restored at the end, so the caller's font, colour and line width survive the
  // drawing.
  cairo_save(cairo);
  cairo_set_source_rgb(cairo, 1.0, 1.0, 1.0);
  cairo_paint(cairo);
  const std::vector<std::string> header = CycleTableHeader(files.size() > 1);
  const std::vector<TableLine> lines = CycleTableLines(files);
  // Titles are measured in bold and cells in the regular weight, just as they are drawn below.
  UseViewerFont(cairo, kTextSize, true);
  std::vector<double> widths;
  for (const std::string& title : header) {
    widths.push_back(CellWidth(cairo, title));
  }
  UseViewerFont(cairo, kTextSize);
  // Measures all lines, not only those shown, so the columns keep their widths while the table
  // scrolls.
  for (const TableLine& line : lines) {
    for (std::size_t cell = 0; cell < line.cells.size() && cell < widths.size(); ++cell) {
      widths[cell] = std::max(widths[cell], CellWidth(cairo, line.cells[cell]));
    }
  }
  const auto drawRow = [&](const std::vector<std::string>& cells, double baseline) {
    double x = kLeft;
    for (std::size_t cell = 0; cell < cells.size() && cell < widths.size(); ++cell) {
      // Numbers right-aligned in their column, as a lab reads them.
      const double textWidth = CellWidth(cairo, cells[cell]);
      // The file name, present only with several files, starts at the left edge of its column;
      // other cells end at the right edge.
      cairo_move_to(cairo, cell == 0 && files.size() > 1 ? x : x + widths[cell] - textWidth,
                    baseline);
      cairo_show_text(cairo, cells[cell].c_str());
      x += widths[cell] + kCellGap;
    }
  };
  UseViewerFont(cairo, kTextSize, true);
  cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
  drawRow(header, kTop + 12);
  cairo_set_source_rgb(cairo, 0.6, 0.6, 0.6);
  // At y 24.5 a line one pixel wide covers exactly one pixel row, where a whole number would blur
  // it over two.
  cairo_move_to(cairo, kLeft, kTop + kLineHeight - 0.5);
  cairo_line_to(cairo, width - kLeft, kTop + kLineHeight - 0.5);
  cairo_set_line_width(cairo, 1.0);
  cairo_stroke(cairo);
  UseViewerFont(cairo, kTextSize);
  const int shown = TableLinesShown(height);
  // Keeps at least the last line in view: with 5 lines, a first line of 9 becomes 4. Without lines
  // the upper bound is 0 and the loop does not run.
  const int first = std::clamp(firstLine, 0, std::max(0, static_cast<int>(lines.size()) - 1));
  for (int index = first; index < static_cast<int>(lines.size()) && index < first + shown;
       ++index) {
    // The first line shown starts at 25, right below the header's 17 pixels and the top margin of
    // 8.
    const double top = kTop + kLineHeight * (index - first + 1);
    // Stripes go by the place on screen, not by the line's index, so the first line shown is white
    // wherever the table is scrolled.
    if ((index - first) % 2 == 1) {
      cairo_set_source_rgb(cairo, 0.96, 0.96, 0.96);
      cairo_rectangle(cairo, kLeft - 4, top, width - 2 * kLeft + 8, kLineHeight);
      cairo_fill(cairo);
    }
    const TableLine& line = lines[static_cast<std::size_t>(index)];
    if (line.running) {
      cairo_set_source_rgb(cairo, 0.45, 0.45, 0.45);
    } else {
      cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    }
    drawRow(line.cells, top + 12.5);
  }
  cairo_restore(cairo);
}
