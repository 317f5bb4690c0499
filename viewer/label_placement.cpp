// Label placement in priority order, one box at a time against those taken.
#include "viewer/label_placement.h"

#include <algorithm>

namespace {

constexpr double kLabelSpacing = 8.0;  // pixels kept free between two labels

}  // namespace

bool BoxesOverlap(const LabelBox& a, const LabelBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<bool> PlaceLabels(const std::vector<LabelBox>& boxes, std::vector<LabelBox>& taken) {
  std::vector<bool> placed(boxes.size(), false);
  for (std::size_t index = 0; index < boxes.size(); ++index) {
    const LabelBox& box = boxes[index];
    const LabelBox padded{box.left - kLabelSpacing, box.top, box.right + kLabelSpacing,
                          box.bottom};
    if (std::none_of(taken.begin(), taken.end(),
                     [&](const LabelBox& other) { return BoxesOverlap(padded, other); })) {
      taken.push_back(box);
      placed[index] = true;
    }
  }
  return placed;
}
