// The cycle table: one line per cycle of every file with its charge and
// discharge capacity and energy, efficiencies, Uw extremes, duration and
// gaps; drawn from a first line on, so that it scrolls.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "viewer/viewer_files.h"

struct TableLine {
  std::vector<std::string> cells;
  Colour colour;
  bool running;
};

std::vector<std::string> CycleTableHeader(bool severalFiles);
std::vector<TableLine> CycleTableLines(const std::vector<ViewerFile>& files);
// How many lines a table `height` pixels high shows below its header.
int TableLinesShown(int height);
void DrawCycleTable(cairo_t* cairo, const std::vector<ViewerFile>& files, int firstLine,
                    int width, int height);
