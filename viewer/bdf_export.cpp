// The columns are named once, in kColumns; the metadata lists them with the
// ontology and its version, so a reader knows what each heading means.
#include "viewer/bdf_export.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "datafile/cycle_arithmetic.h"
#include "platform/files/whole_file.h"
#include "telvorant_version.h"
#include "viewer/csv_file.h"

namespace {

using Json = nlohmann::ordered_json;

// Writes a run as a CSV table and a JSON metadata file beside it. WriteBdf works in two stages:
// WriteRows streams the rows with their running sums, and only after that table has closed without
// a failure does MetadataText describe it. Both stages walk kColumns and filter it through Shown,
// so the headings, the fields of a row and the metadata's column list agree in number and order.
// The record may be null, which costs the Unix time column and the run's details in the metadata.
constexpr char kOntology[] = "https://w3id.org/battery-data-alliance/ontology/battery-data-format";
constexpr char kOntologyVersion[] = "1.3.0";

// Field switches over these values, so a new column needs a value here, an entry in kColumns and a
// case in Field.
enum class Column {
  TestTime,
  Voltage,
  Current,
  UnixTime,
  Cycle,
  Step,
  ChargingCapacity,
  DischargingCapacity,
  ChargingEnergy,
  DischargingEnergy,
};

struct ColumnName {
  Column column;
  const char* label;  // the table's heading, the ontology's label of the quantity
};

constexpr ColumnName kColumns[] = {
    {Column::TestTime, "Test Time / s"},
    {Column::Voltage, "Voltage / V"},
    {Column::Current, "Current / A"},
    {Column::UnixTime, "Unix Time / s"},
    {Column::Cycle, "Cycle Count / 1"},
    {Column::Step, "Step Count / 1"},
    {Column::ChargingCapacity, "Charging Capacity / Ah"},
    {Column::DischargingCapacity, "Discharging Capacity / Ah"},
    {Column::ChargingEnergy, "Charging Energy / Wh"},
    {Column::DischargingEnergy, "Discharging Energy / Wh"},
};

// mAh and mWh in Ah and Wh to the nano-unit: the file's hundredths of mA
// over whole seconds need no more.
constexpr int kCumulativeDecimals = 9;
constexpr double kMilliPerUnit = 1000.0;

// Field dereferences the record and its start time unchecked for UnixTime, so a column must pass
// this test before Field is called for it.
bool Shown(Column column, const RunRecord* record) {
  return column != Column::UnixTime || (record != nullptr && record->startedAt);
}

// Hundredths of a milli-unit as units with five decimals: 370025 is 3.70025.
char* FiveDecimals(char* at, std::int32_t hundredthsOfMilli) {
  // Widened first, so that negating the lowest 32-bit value cannot overflow.
  long long value = hundredthsOfMilli;
  // The sign is written by hand because the whole part can lose it: -150 has the whole part 0 and
  // must read -0.00150.
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  at = Integer(at, value / 100000);
  *at++ = '.';
  char digits[5];
  // Filled from the last digit backwards, which keeps the zeros after the point: 300025 gives the
  // digits 00025 and so 3.00025.
  for (int place = 4; place >= 0; --place) {
    digits[place] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  std::memcpy(at, digits, sizeof digits);
  return at + sizeof digits;
}

// Fixed notation keeps exponents out of the table: 2500.5 mAh is written as 2.500500000. No
// terminating zero is written; the returned pointer marks the end.
char* Cumulative(char* at, double milliUnits) {
  return std::to_chars(at, at + 40, milliUnits / kMilliPerUnit, std::chars_format::fixed,
                       kCumulativeDecimals)
      .ptr;
}

char* Field(char* at, Column column, const DataFileContents& contents, std::size_t row,
            const Capacity& sums, int cycle, long long step, const RunRecord* record) {
  const DataRow& data = contents.rows[row];
  switch (column) {
    case Column::TestTime: return Integer(at, data.elapsed);
    case Column::Voltage: return FiveDecimals(at, data.uw);
    case Column::Current: return FiveDecimals(at, data.current);
    case Column::UnixTime: return Integer(at, *record->startedAt + data.elapsed);
    case Column::Cycle: return Integer(at, cycle);
    case Column::Step: return Integer(at, step);
    case Column::ChargingCapacity: return Cumulative(at, sums.chargeMah);
    case Column::DischargingCapacity: return Cumulative(at, sums.dischargeMah);
    case Column::ChargingEnergy: return Cumulative(at, sums.chargeMwh);
    case Column::DischargingEnergy: return Cumulative(at, sums.dischargeMwh);
  }
  return at;
}

bool WriteRows(const std::string& path, const DataFileContents& contents, const RunRecord* record,
               std::string* problem) {
  CsvFile csv(path.c_str());
  std::string heading;
  for (const ColumnName& name : kColumns) {
    if (Shown(name.column, record)) {
      // Piece by piece: GCC 12 at -O3 takes a literal plus a temporary
      // string for an overlapping copy (a false -Wrestrict).
      if (!heading.empty()) heading += ',';
      heading += name.label;
    }
  }
  csv.Append(heading + "\n");
  // Index of the next step to begin, and at the same time the count of steps already begun, which
  // is the step number written.
  std::size_t nextStep = 0;
  std::size_t nextCycle = 0;
  int cycle = 0;
  ForEachCumulativeRow(contents, SamplePeriodOf(contents), [&](std::size_t row, const Capacity& sums) {
    // A loop and not a single test, so that several cycles starting at one row are all passed and
    // the last one counts. It relies on rows arriving in ascending order. Rows before the first
    // cycle get 0.
    while (nextCycle < contents.cycles.size() && contents.cycles[nextCycle].firstRow <= row) {
      cycle = contents.cycles[nextCycle++].number;
    }
    // With steps starting at rows 0 and 120, row 119 leaves nextStep at 1 and row 120 raises it to
    // 2.
    while (nextStep < contents.steps.size() && contents.steps[nextStep].firstRow <= row) {
      ++nextStep;
    }
    // The row is built in place in the writer's buffer; Commit is told where it ends.
    char* at = csv.Reserve();
    bool first = true;
    for (const ColumnName& name : kColumns) {
      if (!Shown(name.column, record)) continue;
      if (!first) *at++ = ',';
      first = false;
      at = Field(at, name.column, contents, row, sums, cycle, static_cast<long long>(nextStep),
                 record);
    }
    *at++ = '\n';
    csv.Commit(at);
  });
  return csv.Close(problem);
}

// Unknown values stay in the object as null, so the set of keys is the same for every cell. A
// nominal capacity of 2500 mAh appears both as 2.5 Ah and as 2500 mAh.
Json CellJson(const RunCell& cell) {
  const auto text = [](const std::string& value) { return value.empty() ? Json() : Json(value); };
  const auto number = [](const std::optional<double>& value) {
    return value ? Json(*value) : Json();
  };
  return {{"id", text(cell.id)},
          {"nominal_capacity_ah", cell.nominalMah ? Json(*cell.nominalMah / kMilliPerUnit) : Json()},
          {"nominal_mAh", number(cell.nominalMah)},
          {"mass_g", number(cell.massG)},
          {"note", text(cell.note)}};
}

std::string MetadataText(const std::string& csvPath, const DataFileContents& contents,
                         const RunRecord* record) {
  Json columns = Json::array();
  for (const ColumnName& name : kColumns) {
    if (Shown(name.column, record)) {
      columns.push_back(name.label);
    }
  }
  // The table is named without its directory: out/a.bdf.csv gives a.bdf.csv. Without a slash,
  // rfind returns npos and adding 1 wraps to 0, which keeps the whole name.
  Json metadata = {{"format", "Battery Data Format"},
                   {"ontology", kOntology},
                   {"ontology_version", kOntologyVersion},
                   {"table", csvPath.substr(csvPath.rfind('/') + 1)},
                   {"columns", std::move(columns)},
                   {"producer", std::string("plotan ") + TELVORANT_VERSION},
                   {"channel", contents.channel},
                   {"start_date", {contents.year, contents.month, contents.day}}};
  if (record != nullptr) {
    metadata["station"] = record->station;
    metadata["profile"] = record->profile;
    metadata["data_file"] = record->dataFile;
    // A start or end that the record does not know is written as null, and so is the reason of a
    // run that has not ended.
    metadata["started_at"] = record->startedAt ? Json(UtcText(*record->startedAt)) : Json();
    metadata["ended_at"] = record->endedAt ? Json(UtcText(*record->endedAt)) : Json();
    metadata["end_reason"] = record->Ended() ? Json(record->endReason) : Json();
    metadata["cell"] = CellJson(record->cell);
    metadata["program"] = record->program;
    // Only the number of resumes is written, not their details.
    metadata["resumes"] = record->resumes.size();
  }
  // The replace handler puts a substitute character for invalid UTF-8, for instance in a note; the
  // default handler would throw instead.
  return metadata.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string BdfMetadataPath(const std::string& csvPath) {
  constexpr std::string_view kCsv = ".csv";
  // The name must be longer than the ending, so a file called just .csv keeps its name and gets
  // the new ending added. The comparison is case-sensitive: a.CSV becomes a.CSV.metadata.json.
  const bool csv = csvPath.size() > kCsv.size() &&
                   csvPath.compare(csvPath.size() - kCsv.size(), kCsv.size(), kCsv) == 0;
  return (csv ? csvPath.substr(0, csvPath.size() - kCsv.size()) : csvPath) + ".metadata.json";
}

bool WriteBdf(const std::string& csvPath, const DataFileContents& contents,
              const RunRecord* record, std::string* problem) {
  if (!WriteRows(csvPath, contents, record, problem)) {
    return false;
  }
  // From here on the table is complete; a failure below reports the metadata's path and leaves the
  // table in place.
  const std::string metadataPath = BdfMetadataPath(csvPath);
  if (!ReplaceFileWhole(metadataPath, MetadataText(csvPath, contents, record))) {
    *problem = metadataPath + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
