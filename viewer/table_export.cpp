// CSV export. The rows' file is the large one (a million rows is some 60 MB):
// it is written through a fixed buffer, numbers by std::to_chars.
#include "viewer/table_export.h"

#include <charconv>

#include "viewer/csv_file.h"
#include "viewer/picture_text.h"

namespace {

// Writes measured rows and cycle summaries as comma-separated lines through CsvFile. Rows are
// formatted straight into the space Reserve returns and handed over with Commit, while summary
// lines are built as strings and appended. Neither writer checks for failure on the way; the
// result and the problem text come from Close.
constexpr char kRowsHeader[] = "cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV\n";
constexpr char kSummaryHeader[] =
    "cycle,complete,charge_mAh,discharge_mAh,coulombic_efficiency,charge_mWh,discharge_mWh,"
    "energy_efficiency,uw_max_mV,uw_min_mV,duration_s,cell_id,nominal_percent\n";
}  // namespace

bool WriteRowsCsv(const char* path, const DataFileContents& contents, std::string* problem) {
  CsvFile csv(path);
  csv.Append(kRowsHeader);
  std::size_t nextStep = 0;
  std::size_t nextCycle = 0;
  int cycleNumber = 0;
  std::string_view kind;
  for (std::size_t index = 0; index < contents.rows.size(); ++index) {
    // Cycles and steps are walked alongside the rows, so both must be ordered by firstRow. Several
    // may begin at the same row, and then the last one counts: with steps starting at rows 0, 5
    // and 5, row 5 belongs to step 3. Rows before the first cycle get number 0.
    while (nextCycle < contents.cycles.size() && contents.cycles[nextCycle].firstRow <= index) {
      cycleNumber = contents.cycles[nextCycle++].number;
    }
    while (nextStep < contents.steps.size() && contents.steps[nextStep].firstRow <= index) {
      kind = DataStepWord(contents.steps[nextStep++].kind);
    }
    const DataRow& row = contents.rows[index];
    char* at = csv.Reserve();
    at = Integer(at, cycleNumber);
    *at++ = ',';
    // nextStep already points past the step in force, which makes it that step's number counted
    // from 1.
    at = Integer(at, static_cast<long long>(nextStep));
    *at++ = ',';
    at = Text(at, kind);
    *at++ = ',';
    at = TwoDecimals(at, row.current);
    *at++ = ',';
    at = Integer(at, row.elapsed);
    *at++ = ',';
    // Six decimals keep neighbouring seconds apart: one second is 0.000278 hours.
    at = std::to_chars(at, at + 40, row.elapsed / kSecondsPerHour, std::chars_format::fixed, 6)
             .ptr;
    *at++ = ',';
    at = TwoDecimals(at, row.uc);
    *at++ = ',';
    at = TwoDecimals(at, row.uw);
    *at++ = '\n';
    csv.Commit(at);
  }
  return csv.Close(problem);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c == '"' ? "\"\"" : std::string(1, c);
  }
  return quoted + "\"";
}

bool WriteSummaryCsv(const char* path, const DataFileSummary& summary, std::string* problem,
                     const RunRecord* record) {
  CsvFile csv(path);
  csv.Append(kSummaryHeader);
  const std::string cellId = record != nullptr ? CsvField(record->cell.id) : "";
  // Zero stands for no record or no nominal capacity; the test below then leaves the field empty
  // instead of dividing by it. A discharge of 1800 against a nominal 2000 gives 90.000.
  const double nominal =
      record != nullptr && record->cell.nominalMah ? *record->cell.nominalMah : 0.0;
  for (const CycleSummary& cycle : summary.cycles) {
    const bool efficient = HasFinalEfficiency(cycle);
    const std::string line =
        std::to_string(cycle.number) + ',' + (cycle.complete ? "1" : "0") + ',' +
        Fixed(cycle.capacity.chargeMah, 4) + ',' + Fixed(cycle.capacity.dischargeMah, 4) + ',' +
        (efficient ? Fixed(cycle.coulombicEfficiency, 3) : "") + ',' +
        Fixed(cycle.capacity.chargeMwh, 4) + ',' + Fixed(cycle.capacity.dischargeMwh, 4) + ',' +
        (efficient ? Fixed(cycle.energyEfficiency, 3) : "") + ',' +
        Fixed(cycle.uwMaxMv, 2) + ',' + Fixed(cycle.uwMinMv, 2) + ',' +
        Fixed(cycle.endSeconds - cycle.startSeconds, 0) + ',' + cellId + ',' +
        (nominal > 0.0 ? Fixed(100.0 * cycle.capacity.dischargeMah / nominal, 3) : "") + '\n';
    csv.Append(line);
  }
  return csv.Close(problem);
}
