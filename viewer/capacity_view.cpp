// Building the capacity view's picture from the files' cycle summaries.
#include "viewer/capacity_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/picture_text.h"

namespace {

// Turns the files' cycle summaries into a picture with capacities on the left axis and efficiency
// on the right. For each file CapacityPicture asks CapacityScale for a factor; a positive one
// sends the file to AddCycles, while 0 puts its name in the note. AddCycles appends three series
// and widens one FitBox shared by all files, from which the axes are set at the end. ShownCycle
// decides which cycles count, both for the picture and for NearestCycle, so a lookup cannot land
// on a cycle that was not drawn.
constexpr double kFitPadding = 0.06;
constexpr Colour kChargeColour{0.12, 0.31, 0.78};
constexpr Colour kDischargeColour{0.82, 0.16, 0.16};
constexpr Colour kEfficiencyColour{0.10, 0.55, 0.20};

// The lows start above any value and the highs below, so low > high afterwards means that no point
// was added. highMah is in the chosen unit, already scaled, and starts at 0 because its axis does
// too.
struct FitBox {
  double lowCycle = std::numeric_limits<double>::max();
  double highCycle = std::numeric_limits<double>::lowest();
  double highMah = 0.0;
  double lowPercent = std::numeric_limits<double>::max();
  double highPercent = std::numeric_limits<double>::lowest();
};

struct UnitWords {
  CapacityUnit unit;
  const char* axis;
  const char* missing;  // what a file left out lacks
};
// The first entry needs no missing text: the factor for mAh is 1 for every file, so none is left
// out.
constexpr UnitWords kUnitWords[] = {
    {CapacityUnit::Mah, "capacity, mAh", ""},
    {CapacityUnit::MahPerGram, "capacity, mAh/g", "no cell mass"},
    {CapacityUnit::PercentOfNominal, "capacity, % of nominal", "no nominal capacity"},
};

const UnitWords& WordsOf(CapacityUnit unit) {
  for (const UnitWords& words : kUnitWords) {
    if (words.unit == unit) return words;
  }
  return kUnitWords[0];
}

// A file on its own gets one colour for each quantity. Among several, the colour tells the files
// apart, the marks tell the quantities apart, and only the charge series carries the file's name.
void AddCycles(Picture& picture, const ViewerFile& file, bool alone, double scale, FitBox& fit) {
  Series charge{alone ? "charge" : file.name, alone ? kChargeColour : file.colour,
                SeriesStyle::Triangles, 1.2, false, false, {}};
  Series discharge{alone ? "discharge" : "", alone ? kDischargeColour : file.colour,
                   SeriesStyle::Circles, 1.2, false, false, {}};
  Series efficiency{alone ? "coulombic efficiency" : "", alone ? kEfficiencyColour : file.colour,
                    SeriesStyle::DashedLine, 1.2, true, false, {}};
  for (const CycleSummary& cycle : file.summary.cycles) {
    if (!ShownCycle(cycle)) {
      continue;
    }
    const double x = cycle.number;
    const double charged = cycle.capacity.chargeMah * scale;
    const double discharged = cycle.capacity.dischargeMah * scale;
    charge.points.push_back(PlotPoint{x, charged});
    discharge.points.push_back(PlotPoint{x, discharged});
    fit.lowCycle = std::min(fit.lowCycle, x);
    fit.highCycle = std::max(fit.highCycle, x);
    fit.highMah = std::max({fit.highMah, charged, discharged});
    // A running cycle's efficiency is not yet one: it is left out.
    if (HasFinalEfficiency(cycle)) {
      efficiency.points.push_back(PlotPoint{x, cycle.coulombicEfficiency});
      fit.lowPercent = std::min(fit.lowPercent, cycle.coulombicEfficiency);
      fit.highPercent = std::max(fit.highPercent, cycle.coulombicEfficiency);
    }
  }
  // Only the last cycle is taken as running. It must also be shown; otherwise the last point would
  // belong to an earlier cycle and be drawn open by mistake.
  const bool running = !file.summary.cycles.empty() && !file.summary.cycles.back().complete &&
                       ShownCycle(file.summary.cycles.back());
  charge.lastPointOpen = running;
  discharge.lastPointOpen = running;
  picture.series.push_back(std::move(efficiency));
  picture.series.push_back(std::move(charge));
  picture.series.push_back(std::move(discharge));
}

}  // namespace

double CapacityScale(const ViewerFile& file, CapacityUnit unit) {
  // Missing, zero and negative values all become 0, which keeps them out of the divisions below.
  const auto positive = [](const std::optional<double>& value) {
    return value && *value > 0.0 ? *value : 0.0;
  };
  switch (unit) {
    case CapacityUnit::Mah: return 1.0;
    case CapacityUnit::MahPerGram: {
      const double mass = file.record ? positive(file.record->cell.massG) : 0.0;
      // A cell of 20 g gives 0.05, so 2500 mAh is shown as 125 mAh/g.
      return mass > 0.0 ? 1.0 / mass : 0.0;
    }
    case CapacityUnit::PercentOfNominal: {
      const double nominal = file.record ? positive(file.record->cell.nominalMah) : 0.0;
      // A nominal 2500 mAh gives 0.04, so 2400 mAh is shown as 96 %.
      return nominal > 0.0 ? 100.0 / nominal : 0.0;
    }
  }
  return 0.0;
}

// A cycle numbered above 0 is shown even when nothing has flowed yet; cycle 0 needs some charge or
// discharge.
bool ShownCycle(const CycleSummary& cycle) {
  return cycle.number > 0 || cycle.capacity.chargeMah > 0.0 || cycle.capacity.dischargeMah > 0.0;
}

Picture CapacityPicture(const std::vector<ViewerFile>& files, const ViewRanges& ranges, int width,
                        int height, CapacityUnit unit) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.title = FilesTitle(files);
  picture.note = "coulombic efficiency = discharge / charge of the same cycle";
  if (files.size() > 1) {
    picture.note += " \u00b7 \u25b2 charge, \u25cf discharge, dashed: efficiency";
  }
  picture.xLabel = "cycle";
  picture.leftLabel = WordsOf(unit).axis;
  picture.rightLabel = "coulombic efficiency, %";
  FitBox fit;
  std::string leftOut;
  for (const ViewerFile& file : files) {
    const double scale = CapacityScale(file, unit);
    if (scale > 0.0) {
      // The count includes files that are left out, so two files with one missing its mass still
      // use the colours and marks of an overlay, as the note explains them.
      AddCycles(picture, file, files.size() == 1, scale, fit);
    } else {
      leftOut += (leftOut.empty() ? "" : ", ") + file.name;
    }
  }
  if (!leftOut.empty()) {
    picture.note += std::string(" \u00b7 ") + WordsOf(unit).missing + ": " + leftOut;
  }
  // Half a cycle of room on each side gives even a single cycle a range with width: cycle 5 alone
  // spans 4.5 to 5.5. Without points the axis is 0.5 to 1.5.
  const Range cycles = fit.lowCycle > fit.highCycle
                           ? Range{0.5, 1.5}
                           : Range{fit.lowCycle - 0.5, fit.highCycle + 0.5};
  picture.x = ranges.fitX ? cycles : ranges.x;
  // A tenth of headroom: a highest value of 2500 ends the axis at 2750. With nothing above 0 it
  // ends at 1, so the range is not empty.
  picture.left = ranges.fitY ? Range{0.0, fit.highMah > 0.0 ? fit.highMah * 1.1 : 1.0} : ranges.y;
  // The efficiency axis follows the data even when the caller has set x and y.
  picture.right = fit.lowPercent > fit.highPercent
                      ? Range{0.0, 110.0}
                      : Padded(Range{fit.lowPercent, fit.highPercent}, kFitPadding, 2.0);
  return picture;
}

// The strict comparison keeps the earlier entry on a tie: 2.5 between cycles 2 and 3 gives 2. The
// pointer refers into the file's own summary and lasts only as long as that list is unchanged.
const CycleSummary* NearestCycle(const ViewerFile& file, double x) {
  const CycleSummary* nearest = nullptr;
  for (const CycleSummary& cycle : file.summary.cycles) {
    if (ShownCycle(cycle) &&
        (nearest == nullptr || std::fabs(cycle.number - x) < std::fabs(nearest->number - x))) {
      nearest = &cycle;
    }
  }
  return nearest;
}
