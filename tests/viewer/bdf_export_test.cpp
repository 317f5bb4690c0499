// The Battery Data Format export against the summary: its columns and
// units, its cumulative sums ending at the summary's totals through a step
// ended between samples, a Hold and a gap, and the Unix time from the record.
#include "viewer/bdf_export.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "tests/datafile/data_file_fixture.h"

namespace {

// Charge 500 mA, ended by NextStep 30 s after its last row; a Hold; a
// discharge with a gap of 1790 s (the period is 60 s) that counts nothing.
const std::string kRun = DataHeader(4, 2027, 1, 2) + "      -10 3600.00 3600.00\r\nn= 1\r\n" +
                         "charge 500.00\r\n" + DataRowLine(0, 3650, 3700) +
                         DataRowLine(60, 3700, 3750) + DataRowLine(120, 3750, 3800) +
                         "hold4200.00\r\n" + HoldRowLine(150, 4150, 4200, 480) +
                         HoldRowLine(210, 4180, 4200, 250.5) + "n= 2\r\ndischarge-250.00\r\n" +
                         DataRowLine(270, 4100, 4000) + DataRowLine(330, 4000, 3900) +
                         DataRowLine(2120, 3800, 3700) + DataRowLine(2180, 3790, 3690);

std::vector<std::vector<std::string>> Table(const std::string& text) {
  std::vector<std::vector<std::string>> table;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    table.push_back(fields);
  }
  return table;
}

using BdfExportTest = DataFileTest;

TEST_F(BdfExportTest, ColumnsUnitsAndSumsAgreeWithTheSummary) {
  DataFileContents contents;
  ParseDataBytes(contents, kRun);
  RunRecord record;
  // Test time zero. The first row lies 10 s before it, and the record ends at 2200 s, 20 s after
  // the last row.
  record.startedAt = 1798871400;
  // Nominal capacity in mAh, then mass in grams. The metadata gives the capacity in Ah, so 2500
  // must come out as 2.5.
  record.cell = {"NMC-0042", 2500.0, 45.5, ""};
  record.endedAt = 1798873600;
  record.endReason = "stop step";
  const std::string path = PathOf("run.bdf.csv");
  std::string problem;
  ASSERT_TRUE(WriteBdf(path, contents, &record, &problem)) << problem;
  const auto table = Table(ReadFile(path));
  const std::vector<std::string> heading = {
      "Test Time / s",          "Voltage / V",     "Current / A",
      "Unix Time / s",          "Cycle Count / 1", "Step Count / 1",
      "Charging Capacity / Ah", "Discharging Capacity / Ah",
      "Charging Energy / Wh",   "Discharging Energy / Wh"};
  // These two checks stop the test when they fail, because the lines below pick cells by fixed row
  // and column.
  ASSERT_EQ(table.front(), heading);
  ASSERT_EQ(table.size(), contents.rows.size() + 1);

  // This row stands before the first cycle and step, so its counts, current and sums are zero.
  EXPECT_EQ(table[1], (std::vector<std::string>{"-10", "3.60000", "0.00000", "1798871390", "0",
                                                "0", "0.000000000", "0.000000000", "0.000000000",
                                                "0.000000000"}));
  // The voltage is Uw (3700 mV), not Uc (3650 mV). The current, 0.5 A, comes from the line that
  // opens the step, charge 500.00.
  EXPECT_EQ(table[2][1], "3.70000");
  EXPECT_EQ(table[2][2], "0.50000");
  EXPECT_EQ(table[2][5], "1");
  EXPECT_EQ(table[5][2], "0.48000") << "a Hold row's measured current";
  EXPECT_EQ(table[6][2], "0.25050");
  EXPECT_EQ(table[7][2], "-0.25000");
  EXPECT_EQ(table[7][4], "2");
  // Rows 2 to 4 are the charge, 5 and 6 the Hold, 7 to 10 the discharge. Steps are counted through
  // the whole run: the discharge is the first step of cycle 2 but step 3.
  EXPECT_EQ(table[7][5], "3");
  // Holds the sums of columns 6 to 9. Starting at zero also rules out a negative first value;
  // after the loop the last row's sums remain, to be compared with the summary's cycles added
  // together.
  double previous[4] = {0, 0, 0, 0};
  for (std::size_t row = 1; row < table.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(std::atoll(table[row][3].c_str()),
              *record.startedAt + std::atoll(table[row][0].c_str()));
    for (int sum = 0; sum < 4; ++sum) {
      const double value = std::atof(table[row][6 + sum].c_str());
      EXPECT_GE(value, previous[sum]) << "cumulative sums never fall";
      previous[sum] = value;
    }
  }
  Capacity totals;
  for (const CycleSummary& cycle : SummariseDataFile(contents, true).cycles) {
    totals.chargeMah += cycle.capacity.chargeMah;
    totals.dischargeMah += cycle.capacity.dischargeMah;
    totals.chargeMwh += cycle.capacity.chargeMwh;
    totals.dischargeMwh += cycle.capacity.dischargeMwh;
  }
  // Otherwise a discharge missing from both sides would pass as equal.
  ASSERT_GT(totals.dischargeMah, 0.0);
  // Nine decimals of an Ah round by at most 5e-7 mAh, within the tolerance of 1e-6. Counting the
  // gap in the export alone would add 250 mA x 1790 s / 3600 = 124 mAh to the discharge.
  EXPECT_NEAR(previous[0] * 1000.0, totals.chargeMah, 1e-6);
  EXPECT_NEAR(previous[1] * 1000.0, totals.dischargeMah, 1e-6);
  EXPECT_NEAR(previous[2] * 1000.0, totals.chargeMwh, 1e-6);
  EXPECT_NEAR(previous[3] * 1000.0, totals.dischargeMwh, 1e-6);

  const nlohmann::json metadata = nlohmann::json::parse(ReadFile(PathOf("run.bdf.metadata.json")));
  EXPECT_EQ(metadata["ontology_version"], "1.3.0");
  EXPECT_EQ(metadata["columns"].size(), heading.size());
  EXPECT_EQ(metadata["cell"]["id"], "NMC-0042");
  EXPECT_DOUBLE_EQ(metadata["cell"]["nominal_capacity_ah"].get<double>(), 2.5);
  EXPECT_EQ(metadata["started_at"], "2027-01-02T06:30:00Z");
  EXPECT_EQ(metadata["end_reason"], "stop step");
}

TEST_F(BdfExportTest, WithoutARecordTheUnixTimeIsLeftOut) {
  DataFileContents contents;
  ParseDataBytes(contents, kRun);
  const std::string path = PathOf("plain.csv");
  std::string problem;
  ASSERT_TRUE(WriteBdf(path, contents, nullptr, &problem)) << problem;
  const auto table = Table(ReadFile(path));
  // The column goes altogether instead of staying blank, so ten become nine and the cycle count
  // moves from index 4 to 3.
  ASSERT_EQ(table.front().size(), 9u);
  EXPECT_EQ(table.front()[3], "Cycle Count / 1");
  for (const auto& row : table) EXPECT_EQ(row.size(), 9u);
  const nlohmann::json metadata = nlohmann::json::parse(ReadFile(PathOf("plain.metadata.json")));
  // The channel comes from the data file's header, so it needs no record.
  EXPECT_EQ(metadata["channel"], 4);
  EXPECT_FALSE(metadata.contains("started_at"));
  // Only the final .csv is replaced, so .bdf stays; a name without .csv gets the ending added.
  EXPECT_EQ(BdfMetadataPath("/x/out.bdf.csv"), "/x/out.bdf.metadata.json");
  EXPECT_EQ(BdfMetadataPath("out"), "out.metadata.json");
}

}  // namespace
