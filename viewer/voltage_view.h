// The voltage view: Uc and Uw against elapsed hours, the current (set, or
// measured in a Hold step) as a line on a right axis, cycles and steps marked.
#pragma once

#include <vector>

#include "viewer/picture.h"
#include "viewer/view_ranges.h"
#include "viewer/viewer_files.h"

// `ranges`: its fitted axes follow the files; x in hours, y in mV.
Picture VoltagePicture(const std::vector<ViewerFile>& files, const ViewRanges& ranges, int width,
                       int height);
// The row of `file` nearest to `hours`; false when it has none.
bool NearestRow(const ViewerFile& file, double hours, std::size_t& row);
