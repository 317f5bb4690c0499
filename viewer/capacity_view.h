// The capacity view: charge and discharge mAh of every cycle as points, the
// coulombic efficiency (discharge / charge of the same cycle) in per cent on
// a right axis, every file overlaid in its colour. A running cycle's points
// are drawn hollow.
#pragma once

#include <vector>

#include "viewer/command_line.h"
#include "viewer/picture.h"
#include "viewer/view_ranges.h"
#include "viewer/viewer_files.h"

// `ranges`: x in cycle numbers, y in `unit`; fitted axes follow the files. A
// file whose record gives no mass (mAh/g) or nominal capacity (%) is left
// out, and the picture's note names it.
Picture CapacityPicture(const std::vector<ViewerFile>& files, const ViewRanges& ranges, int width,
                        int height, CapacityUnit unit = CapacityUnit::Mah);
// What one mAh of `file` is in `unit`; 0 when its record does not say.
double CapacityScale(const ViewerFile& file, CapacityUnit unit);
// The cycle summary of `file` nearest to cycle number `x`; null when none.
const CycleSummary* NearestCycle(const ViewerFile& file, double x);
// The cycles the view shows: numbered, and with charge or discharge.
bool ShownCycle(const CycleSummary& cycle);
