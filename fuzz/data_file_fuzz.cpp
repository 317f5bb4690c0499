// The data-file reader on any bytes, read whole and again in two pieces cut
// where the input's first byte says: a reader following a growing file sees
// arbitrary cuts, so both readings must agree in every record, and what the
// arithmetic makes of them must be finite and in bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"

namespace {

// Uses abort rather than assert, so the checks stay active in builds that define NDEBUG and a
// failure ends the run as a crash.
void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The sizes are compared first so that an index taken from `a` is also in range for `b`.
bool SameRows(const DataFileContents& a, const DataFileContents& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    const DataRow& x = a.rows[i];
    const DataRow& y = b.rows[i];
    if (x.elapsed != y.elapsed || x.uc != y.uc || x.uw != y.uw || x.current != y.current) {
      return false;
    }
  }
  return true;
}

bool SameSteps(const DataFileContents& a, const DataFileContents& b) {
  if (a.steps.size() != b.steps.size() || a.cycles.size() != b.cycles.size()) return false;
  for (std::size_t i = 0; i < a.steps.size(); ++i) {
    if (a.steps[i].kind != b.steps[i].kind || a.steps[i].firstRow != b.steps[i].firstRow ||
        a.steps[i].cycle != b.steps[i].cycle) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.cycles.size(); ++i) {
    if (a.cycles[i].number != b.cycles[i].number || a.cycles[i].firstRow != b.cycles[i].firstRow) {
      return false;
    }
  }
  return true;
}

// The two Mwh values may be negative but must be finite; the two Mah values must also not fall
// below zero.
bool Finite(const Capacity& capacity) {
  return std::isfinite(capacity.chargeMah) && std::isfinite(capacity.dischargeMah) &&
         std::isfinite(capacity.chargeMwh) && std::isfinite(capacity.dischargeMwh) &&
         capacity.chargeMah >= 0 && capacity.dischargeMah >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The modulus is one more than the text length, so the cut can fall at either end and leave one
  // piece empty. With 4 bytes of text and a first byte of 13, 13 % 5 = 3 gives pieces of 3 and 1
  // bytes.
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
  DataFileContents whole;
  ParseDataBytes(whole, text);
  DataFileContents pieces;
  // Both calls fill the same object, so a line split by the cut has to be completed by the second
  // call.
  ParseDataBytes(pieces, text.substr(0, cut));
  ParseDataBytes(pieces, text.substr(cut));
  Check(SameRows(whole, pieces));
  Check(SameSteps(whole, pieces));
  Check(whole.skippedLines == pieces.skippedLines && whole.linesRead == pieces.linesRead);
  for (const DataStep& step : whole.steps) {
    // Equality is allowed: a step may begin after the last row, with no row of its own yet.
    Check(step.firstRow <= whole.rows.size());
  }
  const DataFileSummary summary = SummariseDataFile(whole);
  Check(summary.steps.size() == whole.steps.size());
  for (const StepSummary& step : summary.steps) {
    // Equal first and end rows are accepted as an empty step.
    Check(Finite(step.capacity) && step.firstRow <= step.endRow && step.endRow <= whole.rows.size());
  }
  for (const CycleSummary& cycle : summary.cycles) {
    Check(Finite(cycle.capacity) && cycle.endRow <= whole.rows.size());
  }
  return 0;
}
