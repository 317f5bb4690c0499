// Labels that never overlap: each box is taken in the order given when it
// touches none taken before it, and left out otherwise.
#pragma once

#include <vector>

struct LabelBox {
  double left;
  double top;
  double right;
  double bottom;
};

bool BoxesOverlap(const LabelBox& a, const LabelBox& b);
// Which of `boxes` (in priority order) are drawn; `taken` holds boxes placed
// already (tick labels, say) and gets the new ones.
std::vector<bool> PlaceLabels(const std::vector<LabelBox>& boxes, std::vector<LabelBox>& taken);
