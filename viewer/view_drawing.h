// One view of the files as a drawing for any surface: what the window shows
// and what every export writes.
#pragma once

#include <vector>

#include "viewer/command_line.h"
#include "viewer/picture_export.h"
#include "viewer/view_ranges.h"
#include "viewer/viewer_files.h"

// The picture of a plotting view (voltage or capacity).
Picture ViewPicture(const std::vector<ViewerFile>& files, ViewKind view, const ViewRanges& ranges,
                    int width, int height, CapacityUnit unit = CapacityUnit::Mah);
// `view` drawn from `picture` for plots, or the cycle table from its line
// `firstLine` on.
Drawing ViewDrawing(const std::vector<ViewerFile>& files, ViewKind view, const Picture& picture,
                    int firstLine, int width, int height);
