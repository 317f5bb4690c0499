// The exported CSVs, byte for byte, for a small run whose figures are worked
// out by hand: a charge, a Hold with its measured currents, a running cycle.
#include "viewer/table_export.h"

#include "datafile/run_record.h"
#include "viewer/picture_text.h"
#include "viewer/viewer_files.h"

#include "tests/datafile/data_file_fixture.h"

namespace {

// Cycle 1: charge 500 mA for 60 s (8.3333 mAh, 500 x 225000 mV s = 31.25
// mWh); hold at 4200 mV, its second row's mean of 250.5 mA over 60 s (15030
// mA s = 4.175 mAh, 63126000 mA mV s = 17.535 mWh). Cycle 2, running: discharge -250 mA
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
            "discharge_mWh,energy_efficiency,uw_max_mV,uw_min_mV,duration_s,cell_id,"
            "nominal_percent\n"
            "1,1,12.5083,0.0000,0.000,48.7850,0.0000,0.000,4200.00,3700.00,120,,\n"
            "2,0,0.0000,4.1667,,0.0000,16.4583,,4000.00,3900.00,60,,\n");
}

// Hundredths between -1 and 0 have no minus sign in their whole part: the
// sign must come from the value.
TEST_F(TableExportTest, RowsCsvKeepsTheSignOfValuesBetweenMinusOneAndZero) {
  DataFileContents contents;
  ParseDataBytes(contents, DataHeader(1, 2026, 3, 1) + "n= 1\r\ndischarge-0.50\r\n" +
                               "        0   -0.05   -0.99\r\n       60   -1.00    0.00\r\n");
  const std::string path = PathOf("rows.csv");
  std::string problem;
  ASSERT_TRUE(WriteRowsCsv(path.c_str(), contents, &problem)) << problem;
  EXPECT_EQ(ReadFile(path),
            "cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV\n"
            "1,1,discharge,-0.50,0,0.000000,-0.05,-0.99\n"
            "1,1,discharge,-0.50,60,0.016667,-1.00,0.00\n");
}

// The title's date as ISO writes it, zero-padded.
TEST_F(TableExportTest, TitleGivesTheRunsDateZeroPadded) {
  const std::string data = PathOf("run.tlv");
  WriteFile(data, DataHeader(3, 2027, 1, 2) + "n= 1\r\nidle\r\n" + DataRowLine(0, 3600, 3700));
  std::vector<ViewerFile> files;
  std::string problem;
  ASSERT_TRUE(ReadViewerFiles({data}, FileReading::Whole, files, problem)) << problem;
  EXPECT_EQ(FilesTitle(files), "Canal N 3 \u00b7 2027-01-02 \u00b7 run.tlv");
}

// The last cycle is complete only when the run's record says the run ended;
// a record of a run still going, or none, leaves it running.
TEST_F(TableExportTest, SummaryWithTheRecordCompletesAnEndedRunAndGivesTheCell) {
  const struct {
    const char* name;
    bool hasRecord;
    bool ended;
    const char* lastLine;
  } cases[] = {
      {"no record", false, false, "2,0,0.0000,4.1667,,0.0000,16.4583,,4000.00,3900.00,60,,\n"},
      {"running", true, false,
       "2,0,0.0000,4.1667,,0.0000,16.4583,,4000.00,3900.00,60,\"NMC,\"\"42\"\"\",0.167\n"},
      {"ended", true, true,
       "2,1,0.0000,4.1667,,0.0000,16.4583,,4000.00,3900.00,60,\"NMC,\"\"42\"\"\",0.167\n"},
  };
  const std::string data = PathOf("run.tlv");
  WriteFile(data, kRun);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(RunRecordPath(data));
    if (c.hasRecord) {
      RunRecord record;
      record.startedAt = 1772355600;
      record.cell = {"NMC,\"42\"", 2500.0, {}, ""};
      if (c.ended) record.endedAt = 1772355780;
      std::string problem;
      ASSERT_TRUE(WriteRunRecord(RunRecordPath(data), record, &problem)) << problem;
    }
    std::vector<ViewerFile> files;
    std::string problem;
    ASSERT_TRUE(ReadViewerFiles({data}, FileReading::Whole, files, problem)) << problem;
    EXPECT_EQ(files[0].summary.cycles.back().complete, c.ended);
    EXPECT_EQ(FilesNote(files).find("cycle 2 running") != std::string::npos, !c.ended);
    const std::string path = PathOf("summary.csv");
    ASSERT_TRUE(WriteSummaryCsv(path.c_str(), files[0].summary, &problem,
                                files[0].record ? &*files[0].record : nullptr))
        << problem;
    const std::string written = ReadFile(path);
    EXPECT_EQ(written.substr(written.rfind('\n', written.size() - 2) + 1), c.lastLine);
    EXPECT_EQ(FilesTitle(files).find("cell NMC") != std::string::npos, c.hasRecord);
    EXPECT_EQ(FilesTitle(files).find("started 2026-03-01T09:00:00Z") != std::string::npos,
              c.hasRecord);
  }
}

}  // namespace
