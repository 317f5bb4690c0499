// The exported CSVs, byte for byte, for a small run whose figures are worked
// out by hand: a charge, a Hold with its measured currents, a running cycle.
#include "viewer/table_export.h"

#include "tests/datafile/data_file_fixture.h"

namespace {

// Cycle 1: charge 500 mA for 60 s (8.3333 mAh, 500 x 225000 mV s = 31.25
// mWh); hold at 4200 mV from 500 to 250.5 mA over 60 s (22515 mA s = 6.2542
// mAh, 94563000 mA mV s = 26.2675 mWh). Cycle 2, running: discharge -250 mA
// for 60 s (4.1667 mAh, 250 x 237000 mV s = 16.4583 mWh).
const std::string kRun = DataHeader(2, 2026, 3, 1) + "n= 1\r\ncharge 500.00\r\n" +
                         DataRowLine(0, 3650, 3700) + DataRowLine(60, 3750, 3800) +
                         "hold4200.00\r\n" + HoldRowLine(60, 4150, 4200, 500) +
                         HoldRowLine(120, 4180, 4200, 250.5) + "n= 2\r\ndischarge-250.00\r\n" +
                         DataRowLine(120, 4100, 4000) + DataRowLine(180, 4000, 3900);

using TableExportTest = DataFileTest;

TEST_F(TableExportTest, RowsCsvGivesStepNumberKindAndCurrent) {
  DataFileContents contents;
  ParseDataBytes(contents, "       -5 1.00 2.00\r\n" + kRun);
  const std::string path = PathOf("rows.csv");
  std::string problem;
  ASSERT_TRUE(WriteRowsCsv(path.c_str(), contents, &problem)) << problem;
  EXPECT_EQ(ReadFile(path),
            "cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV\n"
            "0,0,,0.00,-5,-0.001389,1.00,2.00\n"
            "1,1,charge,500.00,0,0.000000,3650.00,3700.00\n"
            "1,1,charge,500.00,60,0.016667,3750.00,3800.00\n"
            "1,2,hold,500.00,60,0.016667,4150.00,4200.00\n"
            "1,2,hold,250.50,120,0.033333,4180.00,4200.00\n"
            "2,3,discharge,-250.00,120,0.033333,4100.00,4000.00\n"
            "2,3,discharge,-250.00,180,0.050000,4000.00,3900.00\n");
}

TEST_F(TableExportTest, SummaryCsvGivesEveryCycleAndMarksTheRunningOne) {
  DataFileContents contents;
  ParseDataBytes(contents, kRun);
  const std::string path = PathOf("summary.csv");
  std::string problem;
  ASSERT_TRUE(WriteSummaryCsv(path.c_str(), SummariseDataFile(contents), &problem)) << problem;
  EXPECT_EQ(ReadFile(path),
            "cycle,complete,charge_mAh,discharge_mAh,coulombic_efficiency,charge_mWh,"
            "discharge_mWh,energy_efficiency,uw_max_mV,uw_min_mV,duration_s\n"
            "1,1,14.5875,0.0000,0.000,57.5175,0.0000,0.000,4200.00,3700.00,120\n"
            "2,0,0.0000,4.1667,,0.0000,16.4583,,4000.00,3900.00,60\n");
}

}  // namespace
