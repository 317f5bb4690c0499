// Choosing the view's picture and its drawing.
#include "viewer/view_drawing.h"

#include "viewer/capacity_view.h"
#include "viewer/cycle_table.h"
#include "viewer/plot_drawing.h"
#include "viewer/voltage_view.h"

// Chooses what a view shows: ViewPicture builds the picture of a plot, and ViewDrawing wraps that
// picture, or the cycle table, as a function to be called with a cairo context. Any view other
// than Capacity gets the voltage picture, and the table's drawing ignores the picture.
Picture ViewPicture(const std::vector<ViewerFile>& files, ViewKind view, const ViewRanges& ranges,
                    int width, int height, CapacityUnit unit) {
  return view == ViewKind::Capacity ? CapacityPicture(files, ranges, width, height, unit)
                                    : VoltagePicture(files, ranges, width, height);
}

Drawing ViewDrawing(const std::vector<ViewerFile>& files, ViewKind view, const Picture& picture,
                    int firstLine, int width, int height) {
  if (view == ViewKind::Table) {
    // `files` here and `picture` below are held by reference, so they must outlive the returned
    // drawing; the numbers are copied.
    return [&files, firstLine, width, height](cairo_t* cairo) {
      DrawCycleTable(cairo, files, firstLine, width, height);
    };
  }
  return [&picture](cairo_t* cairo) { DrawPicture(cairo, picture); };
}
