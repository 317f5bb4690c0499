// The rows as CSV, exactly.
#include "viewer/csv_export.h"

#include <gtest/gtest.h>

#include "tests/viewer/viewer_fixture.h"

namespace {

// A row takes the cycle and step lines last read before it; the first row precedes both and gets
// cycle 0 and an empty step. Hours are seconds over 3600, so 60 gives 0.016667. The data file runs
// "discharge-250.50" together, and the CSV puts a space between name and current.
TEST(CsvExport, HeaderThenOneLinePerRowWithCycleAndStep) {
  DataFileContents contents;
  ParseDataLines(contents, DataHeader(3, 2010, 6, 15) + DataRowLine(0, 3600, 3601) +
                               "n= 1\r\ncharge 500.00\r\n" + DataRowLine(60, 3650.25, 3702.5) +
                               "idle\r\n" + DataRowLine(5400, 4100, 4099.99) +
                               "n= 2\r\ndischarge-250.50\r\n" + DataRowLine(7200, 10000, -12.5));
  EXPECT_EQ(CsvText(contents),
            "cycle,step,elapsed_s,hours,Uc_mV,Uw_mV\n"
            "0,,0,0.000000,3600.00,3601.00\n"
            "1,charge 500.00,60,0.016667,3650.25,3702.50\n"
            "1,idle,5400,1.500000,4100.00,4099.99\n"
            "2,discharge -250.50,7200,2.000000,10000.00,-12.50\n");
}

TEST(CsvExport, StepWithALongCurrentKeepsItsLineWhole) {
  char stepLine[400];
  // The width 7 is a minimum: -1e60 prints as 65 characters, far past the usual column, and must
  // come through uncut.
  std::snprintf(stepLine, sizeof stepLine, "discharge%7.2f\r\n", -1e60);
  DataFileContents contents;
  ParseDataLines(contents, DataHeader(1, 2010, 1, 1) + stepLine + DataRowLine(60, 3600, 3601));
  char expected[400];
  std::snprintf(expected, sizeof expected, "0,discharge %.2f,60,0.016667,3600.00,3601.00\n", -1e60);
  EXPECT_EQ(CsvText(contents), std::string("cycle,step,elapsed_s,hours,Uc_mV,Uw_mV\n") + expected);
}

// A file with a header but no rows still gives the column names, ended by a line break.
TEST(CsvExport, NoRowsGivesTheHeaderOnly) {
  DataFileContents contents;
  ParseDataLines(contents, DataHeader(1, 2010, 1, 1));
  EXPECT_EQ(CsvText(contents), "cycle,step,elapsed_s,hours,Uc_mV,Uw_mV\n");
}

}  // namespace
