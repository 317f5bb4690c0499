// The run record in the lab database: the runs' new columns follow the
// record as it changes, samples_timed puts every sample on the clock, an
// ended run's last cycle is complete, and a database made before records
// is brought up to date in place with its rows kept.
#include <gtest/gtest.h>

#include <string>

#include "datafile/run_record.h"
#include "tests/sync/data_file_text.h"
#include "tests/sync/schema_before_records.h"
#include "tests/sync/sync_fixture.h"

namespace {

using namespace data_file_text;
using sync_fixture::Table;

class RunRecordSyncTest : public sync_fixture::SyncTest {
 protected:
  void WriteRecord(const std::string& dataFile, const RunRecord& record) {
    std::string problem;
    ASSERT_TRUE(WriteRunRecord(RunRecordPath(dataFile), record, &problem)) << problem;
  }
};

TEST_F(RunRecordSyncTest, RunColumnsTimedSamplesAndTheEndedRunsLastCycle) {
  const std::string path = DataPath("cell03.tlv");
  WriteText(path, SyntheticRun(3, 2, 3, 60));
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(Query("SELECT started_at IS NULL, cell_id IS NULL, ended_at IS NULL FROM runs"),
            (Table{{"t", "t", "t"}}))
      << "empty without a record";
  EXPECT_EQ(Count("SELECT count(*) FROM samples_timed WHERE time IS NULL"),
            Count("SELECT count(*) FROM samples"));

  RunRecord record;
  record.channel = 3;
  record.startedAt = 1798871400;  // 2027-01-02T06:30:00Z
  record.cell = {"NMC-0042", 2500.0, 45.5, ""};
  const struct {
    const char* name;
    bool ended;
    Table run;
    const char* lastComplete;
  } stages[] = {
      {"running", false, {{"2027-01-02 06:30:00+00", "", "", "NMC-0042", "2500", "45.5"}}, "f"},
      {"ended",
       true,
       {{"2027-01-02 06:30:00+00", "2027-01-02 07:00:00+00", "stop step", "NMC-0042", "2500",
         "45.5"}},
       "t"},
  };
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.name);
    if (stage.ended) {
      record.endedAt = 1798873200;
      record.endReason = "stop step";
    }
    WriteRecord(path, record);
    ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
    EXPECT_EQ(Query("SET TIME ZONE 'UTC'; SELECT started_at, ended_at, end_reason, cell_id,"
                    " nominal_mah, mass_g FROM runs"),
              stage.run);
    EXPECT_EQ(Value("SELECT complete FROM cycle_summary ORDER BY cycle DESC LIMIT 1"),
              stage.lastComplete);
    EXPECT_EQ(Count("SELECT count(*) FROM cycle_summary WHERE coulombic_efficiency IS NOT NULL"),
              stage.ended ? 2 : 1);
  }
  EXPECT_EQ(Count("SELECT count(*) FROM samples_timed"
                  " WHERE time <> timestamptz '2027-01-02 06:30:00Z' + elapsed_s * interval '1 s'"
                  " OR time IS NULL OR cell_id <> 'NMC-0042' OR channel <> 3"),
            0);
  EXPECT_EQ(Count("SELECT count(*) FROM samples_timed"), Count("SELECT count(*) FROM samples"));
  EXPECT_EQ(sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()), "not a data file"), 0)
      << "the record is not taken for a data file";
}

TEST_F(RunRecordSyncTest, DatabaseOfTodaysSchemaIsUpgradedInPlaceWithItsRows) {
  Query(std::string("SET client_min_messages = warning;") + kSchemaBeforeRecords);
  Query("INSERT INTO stations (name) VALUES ('A');"
        "INSERT INTO runs (station_id, file_path, channel, start_date, bytes_read, rows_stored)"
        " VALUES (1, '/old/cell01.tlv', 1, '2026-12-20', 100, 3);"
        "INSERT INTO steps VALUES (1, 1, 1, 'charge', 500, NULL, 0), (1, 2, 2, 'idle', 0, NULL, 120);"
        "INSERT INTO samples VALUES (1, 0, 1, 0, 3600, 3700, 500), (1, 60, 1, 0, 3650, 3750, 500),"
        " (1, 120, 2, 0, 3640, 3740, 0)");
  ASSERT_EQ(Count("SELECT count(*) FROM samples"), 3);
  ASSERT_TRUE(Query("SELECT 1 FROM samples_timed").empty());

  const std::string path = DataPath("cell02.tlv");
  WriteText(path, SyntheticRun(2, 1, 3, 60));
  RunRecord record;
  record.channel = 2;
  record.startedAt = 1798871400;
  record.cell.id = "LFP-7";
  WriteRecord(path, record);
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());

  EXPECT_EQ(Query("SELECT run_id, file_path, bytes_read, rows_stored, started_at IS NULL, cell_id"
                  " FROM runs ORDER BY run_id"),
            (Table{{"1", "/old/cell01.tlv", "100", "3", "t", ""},
                   {"2", path, Value("SELECT bytes_read FROM runs WHERE run_id = 2"),
                    Value("SELECT rows_stored FROM runs WHERE run_id = 2"), "f", "LFP-7"}}));
  EXPECT_EQ(Count("SELECT count(*) FROM samples WHERE run_id = 1"), 3);
  EXPECT_EQ(Count("SELECT count(*) FROM samples_timed WHERE run_id = 1 AND time IS NULL"), 3);
  EXPECT_EQ(Query("SELECT cycle, complete, charge_mah FROM cycle_summary WHERE run_id = 1"
                  " ORDER BY cycle"),
            (Table{{"1", "t", "16.666666666666668"}, {"2", "f", "0"}}));
  // A second start finds everything in place and changes nothing.
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 2);
}

}  // namespace
