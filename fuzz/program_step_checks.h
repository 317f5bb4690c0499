// What the fuzz targets over program steps compare: a step's texts and its
// numbers, bit for bit.
#pragma once

#include <cstring>

#include "engine/channel_table.h"

inline bool SameNumber(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool SameStep(const ProgramStep& a, const ProgramStep& b) {
  return a.kind == b.kind && std::strcmp(a.currentText, b.currentText) == 0 &&
         std::strcmp(a.uLowText, b.uLowText) == 0 && std::strcmp(a.uUpText, b.uUpText) == 0 &&
         std::strcmp(a.timeText, b.timeText) == 0 && SameNumber(a.current, b.current) &&
         SameNumber(a.uLow, b.uLow) && SameNumber(a.uUp, b.uUp) && SameNumber(a.time, b.time);
}
