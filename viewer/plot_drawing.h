// Drawing a picture (viewer/picture.h) onto a cairo context: axes with ticks,
// grid, curves and points, marks with labels that never overlap, a legend.
// The window, PNG, SVG and PDF all come from this one function.
#pragma once

#include <cairo.h>

#include <vector>

#include "viewer/label_placement.h"
#include "viewer/picture.h"

void DrawPicture(cairo_t* cairo, const Picture& picture);
// The boxes of the mark labels that are drawn, in pixels.
std::vector<LabelBox> PlacedMarkLabels(cairo_t* cairo, const Picture& picture);
// About `wanted` steps of 1, 2 or 5 times a power of ten across `range`.
double TickStep(double span, int wanted);
// The font every text is drawn in.
void UseViewerFont(cairo_t* cairo, double size, bool bold = false);
// For a program that only exports: fontconfig is given the two faces the
// pictures use (DejaVu Sans and its bold, where Debian keeps them) instead of
// loading its whole configuration, which takes longer than drawing a plot.
// Where the faces are not found, fontconfig loads its configuration as usual.
// Not for a window: the screen's own fonts need the whole configuration.
void UseExportFonts();
// Gives back what cairo and fontconfig keep for the whole program (fonts,
// their configuration), once no cairo object is left; for a program's end,
// so that a leak checker sees only real leaks.
void ReleaseDrawingCaches();
