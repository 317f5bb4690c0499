/*
 * Builds the whole CSV text in memory, leaving the step empty for rows before the first step line.
 */
#include "viewer/csv_export.h"

#include <cstdio>

namespace {

constexpr char kCsvHeader[] = "cycle,step,elapsed_s,hours,Uc_mV,Uw_mV\n";
constexpr double kSecondsPerHour = 3600.0;

}  // namespace

std::string CsvText(const DataFileContents& contents) {
  std::string text = kCsvHeader;
  for (const DataRow& row : contents.rows) {
    const std::string step =
        row.step >= 0 ? DataStepText(contents.steps[static_cast<std::size_t>(row.step)]) : "";
    // ReadRow limits voltages to 1e12 mV in size, so this part needs at most 64 characters.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",%d,%.6f,%.2f,%.2f\n", static_cast<int>(row.elapsed),
                  row.elapsed / kSecondsPerHour, row.uc, row.uw);
    text += std::to_string(row.cycle) + ',' + step + numbers;
  }
  return text;
}
