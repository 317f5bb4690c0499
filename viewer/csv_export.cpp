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
    char line[160];
    std::snprintf(line, sizeof line, "%d,%s,%d,%.6f,%.2f,%.2f\n", row.cycle, step.c_str(),
                  static_cast<int>(row.elapsed), row.elapsed / kSecondsPerHour, row.uc, row.uw);
    text += line;
  }
  return text;
}
