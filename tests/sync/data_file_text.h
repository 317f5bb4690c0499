// Data-file text for the sync tests and benchmark, made by the engine's own
// piece writers, so that the files are what a run writes byte for byte.
#pragma once

#include <cmath>
#include <fstream>
#include <string>

#include "engine/data_file.h"

namespace data_file_text {

inline std::string HeaderText(int channel, int year, int month, int day) {
  const CalendarDate date{static_cast<int16_t>(year), static_cast<int16_t>(month),
                          static_cast<int16_t>(day)};
  return std::string(ChannelPiece(static_cast<int16_t>(channel)).text) + FixedLinesPiece().text +
         DatePiece(date).text;
}

inline std::string CycleText(int cycle) { return CycleLine(cycle).text; }

inline std::string StepText(StepKind kind, double current) { return StepLine(kind, current).text; }

inline std::string RowText(int elapsed, double uc, double uw) {
  return DataRow(elapsed, uc, uw).text;
}

inline std::string HoldStepText(double heldMillivolts) { return HoldLine(heldMillivolts).text; }

inline std::string HoldRowText(int elapsed, double uc, double uw, double current) {
  return HoldRow(elapsed, uc, uw, current).text;
}

// A run of `cycles` cycles of charge, rest and discharge, `rowsPerStep` rows
// each `period` seconds apart, the voltages moving with the step.
inline std::string SyntheticRun(int channel, int cycles, int rowsPerStep, int period) {
  std::string text = HeaderText(channel, 2026, 12, 25);
  int elapsed = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    text += CycleText(cycle);
    const struct {
      StepKind kind;
      double current;
      double slope;
    } steps[] = {{StepKind::Charge, 500, 0.5},
                 {StepKind::Idle, 0, -0.05},
                 {StepKind::Discharge, -500, -0.5}};
    double uw = 3600;
    for (const auto& step : steps) {
      text += StepText(step.kind, step.current);
      for (int row = 0; row < rowsPerStep; ++row) {
        const double jitter = std::fmod(row * 7.31, 1.0);
        text += RowText(elapsed, uw - 20 + jitter, uw + jitter);
        uw += step.slope;
        elapsed += row + 1 < rowsPerStep ? period : 0;
      }
    }
    elapsed += period;
  }
  return text;
}

inline void WriteText(const std::string& path, const std::string& text, bool append = false) {
  std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  file << text;
}

}  // namespace data_file_text
