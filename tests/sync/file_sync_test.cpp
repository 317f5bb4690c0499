// What the database holds of a data file as it grows, is replaced or is none,
// and of two stations side by side.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sync/data_file_text.h"
#include "tests/sync/sync_fixture.h"

namespace {

using namespace data_file_text;
using sync_fixture::Table;

// Adds nothing to SyncTest; it gives these tests a suite name of their own. Each test writes data
// files, runs the sync program as a separate process, once or as a follower, and judges it by the
// tables, the log, its output and its exit status.
class FileSyncTest : public sync_fixture::SyncTest {};

TEST_F(FileSyncTest, RowsKeepTheirStepTimeAndCurrent) {
  // Ten rows go in and nine are stored. The first stands before any step line, so it belongs to
  // step 0 with current 0. The first charge step has rows at seconds 0, 0, 1, 0 and 2: the second
  // takes repeat number 1, the fourth goes back in time and is dropped, and the fifth is stored as
  // usual.
  const std::string text =
      HeaderText(2, 2026, 3, 1) + RowText(0, 3600, 3601) + CycleText(1) +
      StepText(StepKind::Charge, 500) + RowText(0, 3700, 3701) + RowText(0, 3702, 3703) +
      RowText(1, 3704, 3705) + RowText(0, 3706, 3707) + RowText(2, 3708, 3709) +
      StepText(StepKind::Idle, 0) + StepText(StepKind::Charge, 250.5) + RowText(2, 3710, 3711) +
      HoldStepText(4200) + HoldRowText(2, 4190, 4199.5, 240.25) + HoldRowText(3, 4191, 4200, 120) +
      CycleText(2) + StepText(StepKind::Discharge, -500) + RowText(3, 4100, 4099.99);
  WriteText(DataPath("run.tlv"), text);
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());

  // Rows in one second take repeat numbers; the row set back in time is left
  // out; a Hold row's current is its own.
  const Table expected = {
      {"0", "0", "0", "3600", "3601", "0"},        {"0", "1", "0", "3700", "3701", "500"},
      {"0", "1", "1", "3702", "3703", "500"},      {"1", "1", "0", "3704", "3705", "500"},
      {"2", "1", "0", "3708", "3709", "500"},      {"2", "3", "0", "3710", "3711", "250.5"},
      {"2", "4", "0", "4190", "4199.5", "240.25"}, {"3", "4", "0", "4191", "4200", "120"},
      {"3", "5", "0", "4100", "4099.99", "-500"}};
  // Repeat numbers start again with each step: steps 1, 3 and 4 all have a row at second 2, each
  // with repeat number 0.
  EXPECT_EQ(Query("SELECT elapsed_s, step_no, repeat_no, uc_mv, uw_mv, i_ma FROM samples"
                  " ORDER BY step_no, elapsed_s, repeat_no"),
            expected);
  // Step 2 has no rows, so its first time stays null, which reads as an empty string here. Step 0
  // has no step line and so no entry in this table.
  const Table steps = {{"1", "1", "charge", "500", "", "0"},
                       {"2", "1", "idle", "0", "", ""},
                       {"3", "1", "charge", "250.5", "", "2"},
                       {"4", "1", "hold", "", "4200", "2"},
                       {"5", "2", "discharge", "-500", "", "3"}};
  EXPECT_EQ(Query("SELECT step_no, cycle, kind, current_ma, held_mv, first_elapsed_s FROM steps"
                  " ORDER BY step_no"),
            steps);
  // The byte count covers the whole text, the dropped row included, while the row count leaves
  // that row out.
  EXPECT_EQ(Query("SELECT channel, start_date, bytes_read, rows_stored FROM runs"),
            (Table{{"2", "2026-03-01", std::to_string(text.size()), "9"}}));
  EXPECT_EQ(sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()),
                                         "1 rows earlier than the row before them left out"),
            1);
}

TEST_F(FileSyncTest, GrowingFileArrivesWholeWhilePiecesAndHalfLinesAreWritten) {
  const std::string text = SyntheticRun(1, 3, 40, 30);
  const std::string path = DataPath("growing.tlv");
  const pid_t sync = StartFollowing();
  // Pieces that end anywhere, mid-line included, and a step line whose first
  // row comes with a later piece.
  std::vector<std::size_t> cuts = {5,    80,         81, 300, 1001, 2500, text.find("idle") + 6,
                                   7000, text.size()};
  // The cut found by searching may fall anywhere among the fixed ones. Out of order, the unsigned
  // difference cut - written would wrap and the piece would run to the end of the text.
  std::sort(cuts.begin(), cuts.end());
  std::size_t written = 0;
  for (const std::size_t cut : cuts) {
    // The first piece creates the file and the later ones are appended, so the follower sees one
    // growing file and not a replaced one.
    WriteText(path, text.substr(written, cut - written), written > 0);
    written = cut;
    sync_fixture::Pause(150);
  }
  // Three cycles of three steps with 40 rows each, 360 in all.
  const long long rows = 3 * 3 * 40;
  EXPECT_TRUE(
      sync_fixture::WaitUntil([&] { return Count("SELECT rows_stored FROM runs") == rows; }));
  EXPECT_EQ(Stop(sync), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM samples"), rows);
  // All nine steps must have a first time, also the one whose line was written in an earlier piece
  // than its first row.
  EXPECT_EQ(Count("SELECT count(*) FROM steps WHERE first_elapsed_s IS NOT NULL"), 9);
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 1);
  EXPECT_EQ(Value("SELECT bytes_read FROM runs"), std::to_string(text.size()));
}

// One way to replace the file: the new text, and whether a follower is running at that moment or a
// fresh sync finds the change later.
struct Replacement {
  const char* name;
  bool whileFollowing;
  std::string text;
};

// Writing the first text again at the start of a pass is itself a replacement, so each pass adds
// two runs and the count goes 2, 4, 6.
TEST_F(FileSyncTest, ReplacedFileStartsANewRunAndLeavesTheOldOne) {
  const std::string first = SyntheticRun(4, 2, 20, 60);
  // The same channel and date each time: only the rows tell the files apart.
  const Replacement replacements[] = {
      {"shorter", false, SyntheticRun(4, 1, 10, 60)},
      {"longer with other rows", false, SyntheticRun(4, 3, 20, 30)},
      {"longer, while followed", true, SyntheticRun(4, 3, 20, 10)},
  };
  const std::string path = DataPath("channel4.tlv");
  long long runs = 0;
  for (const Replacement& replacement : replacements) {
    SCOPED_TRACE(replacement.name);
    WriteText(path, first);
    ASSERT_EQ(SyncOnce(), 0);
    const std::string firstRun = Value("SELECT max(run_id) FROM runs");
    ++runs;
    // Without a follower, -1 selects the branches below that run a single sync instead.
    pid_t sync = replacement.whileFollowing ? StartFollowing() : -1;
    if (sync > 0) {
      // The follower must have taken up the old run before the file is overwritten. Otherwise it
      // could meet the new text at its start, which is the case the other replacements already
      // cover.
      ASSERT_TRUE(sync_fixture::WaitUntil([&] {
        return sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()),
                                            "run " + firstRun + " goes on") > 0;
      }));
    }
    WriteText(path, replacement.text);
    if (sync > 0) {
      // The new run is found by its higher number. Only when its byte count reaches the new file's
      // size is it whole and the follower ready to be stopped.
      ASSERT_TRUE(sync_fixture::WaitUntil([&] {
        return Count("SELECT bytes_read FROM runs WHERE run_id > " + firstRun) ==
               static_cast<long long>(replacement.text.size());
      }));
      EXPECT_EQ(Stop(sync), 0);
    } else {
      ASSERT_EQ(SyncOnce(), 0);
    }
    ++runs;
    const std::string newRun = Value("SELECT max(run_id) FROM runs");
    EXPECT_EQ(Count("SELECT count(*) FROM runs"), runs);
    // The replaced run keeps all its rows: two cycles of three steps with 20 rows each, 120.
    EXPECT_EQ(Count("SELECT count(*) FROM samples WHERE run_id = " + firstRun), 6 * 20);
    EXPECT_EQ(Value("SELECT bytes_read FROM runs WHERE run_id = " + newRun),
              std::to_string(replacement.text.size()));
    // Both runs come from one path, and file_run numbers them in turn.
    EXPECT_EQ(Value("SELECT file_run FROM runs WHERE run_id = " + newRun),
              Value("SELECT 1 + file_run FROM runs WHERE run_id = " + firstRun));
  }
}

TEST_F(FileSyncTest, FileThatIsNoDataFileIsSkippedWithOneLogLine) {
  WriteText(DataPath("notes.txt"), "Cell 4 was swapped on Monday\n");
  WriteText(DataPath("empty.tlv"), "");
  WriteText(DataPath("begun.tlv"), "Canal N 1\r\n71.0\r\n");
  const std::string run = SyntheticRun(1, 1, 5, 60);
  // The cut at byte 400 leaves a run that has begun, with at least one whole row for the wait
  // below to see; the rest brings it to 1 * 3 * 5 = 15 rows.
  WriteText(DataPath("run.tlv"), run.substr(0, 400));
  const pid_t sync = StartFollowing();
  ASSERT_TRUE(sync_fixture::WaitUntil([&] { return Count("SELECT count(*) FROM samples") > 0; }));
  // The notes are changed before the run is completed, so the follower has a changed wrong file in
  // front of it as well, which must not be logged again.
  WriteText(DataPath("notes.txt"), "and again on Tuesday\n", true);
  WriteText(DataPath("run.tlv"), run.substr(400), true);
  ASSERT_TRUE(sync_fixture::WaitUntil([&] { return Count("SELECT count(*) FROM samples") == 15; }));
  EXPECT_EQ(Stop(sync), 0);
  const std::string log = sync_fixture::ReadText(LogPath());
  // The two counts work together: one line names the file at all, and that line is the one that
  // gives the reason.
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "notes.txt"), 1) << log;
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "notes.txt: not a data file"), 1) << log;
  // A file still being begun is no data file yet, nor a wrong one.
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "empty.tlv"), 0) << log;
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "begun.tlv"), 0) << log;
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 1);
}

TEST_F(FileSyncTest, TwoStationsStartingAtOnceShareOneDatabase) {
  const std::string folderB = folder_ + "/station-b";
  std::filesystem::create_directory(folderB);
  // Both stations use the same file name, channel and date, so only the station tells their runs
  // apart. Their sizes differ, 30 rows against 60, so a mix-up would show.
  WriteText(DataPath("channel1.tlv"), SyntheticRun(1, 1, 10, 60));
  WriteText(folderB + "/channel1.tlv", SyntheticRun(1, 2, 10, 60));
  // Both find the database empty and make its tables, one after the other.
  const std::string outputB = folder_ + "/output-b.txt";
  const pid_t syncA = sync_fixture::StartSync(SyncArguments("A", {data_}, true), OutputPath());
  const pid_t syncB = sync_fixture::StartSync(SyncArguments("B", {folderB}, true), outputB);
  EXPECT_EQ(sync_fixture::WaitForExit(syncA), 0);
  EXPECT_EQ(sync_fixture::WaitForExit(syncB), 0);
  // An exit status of 0 is not enough: neither copy may print anything about tables the other was
  // making at the same moment.
  EXPECT_EQ(sync_fixture::ReadText(OutputPath()) + sync_fixture::ReadText(outputB), "");
  EXPECT_EQ(Query("SELECT s.name, count(*) FROM latest_sample l JOIN stations s USING (station_id)"
                  " GROUP BY s.name ORDER BY s.name"),
            (Table{{"A", "1"}, {"B", "1"}}));
  EXPECT_EQ(Query("SELECT s.name, r.rows_stored FROM runs r JOIN stations s USING (station_id)"
                  " ORDER BY s.name"),
            (Table{{"A", "30"}, {"B", "60"}}));
}

TEST_F(FileSyncTest, DeletingARunDeletesItsSamplesAlsoInADatabaseMadeBeforeTheReference) {
  WriteText(DataPath("kept.tlv"), SyntheticRun(1, 1, 5, 60));
  WriteText(DataPath("deleted.tlv"), SyntheticRun(2, 1, 5, 60));
  const struct {
    const char* name;
    bool madeBefore;
  } databases[] = {{"made now", false}, {"made before samples referred to runs", true}};
  for (const auto& database : databases) {
    SCOPED_TRACE(database.name);
    // Each pass starts with no tables, so the same two files are read again from their first byte.
    // The raised message level silences the notices for tables that do not exist yet.
    Query("SET client_min_messages = warning;"
          " DROP TABLE IF EXISTS samples, steps, runs, stations CASCADE");
    ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
    if (database.madeBefore) {
      // Without the reference the database accepts a sample of run 9999, which does not exist. The
      // next sync has to remove that row before the reference can be put back, since PostgreSQL
      // refuses a foreign key that existing rows break.
      Query("ALTER TABLE samples DROP CONSTRAINT samples_run_id_fkey");
      Query("INSERT INTO samples VALUES (9999, 0, 0, 0, 1, 1, 1)");
      ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
      EXPECT_EQ(Count("SELECT count(*) FROM samples WHERE run_id = 9999"), 0);
    }
    // Two files of 15 rows each; in the second case this also shows that the repeated sync stored
    // nothing twice.
    EXPECT_EQ(Count("SELECT count(*) FROM samples"), 30);
    // Only the run is deleted here, so the samples can go only through the reference's cascade.
    Query("DELETE FROM runs WHERE file_path LIKE '%deleted.tlv'");
    EXPECT_EQ(Count("SELECT count(*) FROM samples"), 15);
    EXPECT_EQ(Count("SELECT count(*) FROM samples s JOIN runs r USING (run_id)"), 15);
  }
}

TEST_F(FileSyncTest, FileWhoseNameIsNotUtf8IsStoredEscapedAndStopsNoOther) {
  // The name holds the single byte 0xff, which is never valid in UTF-8, and one backslash. It is
  // stored as the four characters \xff followed by a doubled backslash, while the valid two-byte
  // letter in the third name stays as it is.
  const std::string odd = "cell\xff\\1.tlv";
  WriteText(DataPath(odd), SyntheticRun(1, 1, 5, 60));
  WriteText(DataPath("cell2.tlv"), SyntheticRun(2, 1, 5, 60));
  WriteText(DataPath("z\xc3\xa9.tlv"), SyntheticRun(3, 1, 5, 60));
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(Query("SELECT file_path, rows_stored FROM runs ORDER BY channel"),
            (Table{{data_ + "/cell\\xff\\\\1.tlv", "15"},
                   {data_ + "/cell2.tlv", "15"},
                   {data_ + "/z\xc3\xa9.tlv", "15"}}));
  // Looked up again under the same text, not stored twice.
  WriteText(DataPath(odd), RowText(100000, 3600, 3601), true);
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 3);
  EXPECT_EQ(Count("SELECT rows_stored FROM runs WHERE channel = 1"), 16);
}

TEST_F(FileSyncTest, BatchTheDatabaseRefusesIsNeverCountedStoredAndStopsNoOther) {
  // With no files yet, this sync only makes the tables, so that the constraint has something to be
  // added to.
  ASSERT_EQ(SyncOnce(), 0);
  Query("ALTER TABLE samples ADD CONSTRAINT below_4000 CHECK (uc_mv < 4000)");
  WriteText(DataPath("high.tlv"), HeaderText(1, 2026, 3, 1) + CycleText(1) +
                                      StepText(StepKind::Charge, 500) + RowText(0, 3600, 3601) +
                                      RowText(60, 4100, 4101));
  WriteText(DataPath("plain.tlv"), SyntheticRun(2, 1, 5, 60));
  // The status reports the refused file although the other one was stored.
  EXPECT_EQ(SyncOnce(), 1);
  EXPECT_NE(sync_fixture::ReadText(OutputPath()).find("high.tlv: not stored: "), std::string::npos)
      << sync_fixture::ReadText(OutputPath());
  // The run of the refused file exists but stands at byte 0 with no rows. Its first row, 3600,
  // would have passed the check, yet it goes with the batch that holds 4100.
  EXPECT_EQ(Query("SELECT channel, bytes_read, rows_stored FROM runs ORDER BY channel"),
            (Table{{"1", "0", "0"},
                   {"2", std::to_string(SyntheticRun(2, 1, 5, 60).size()), "15"}}));
  EXPECT_EQ(Count("SELECT count(*) FROM samples JOIN runs USING (run_id) WHERE channel = 1"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM steps JOIN runs USING (run_id) WHERE channel = 1"), 0);

  Query("ALTER TABLE samples DROP CONSTRAINT below_4000");
  // As the run still stood at byte 0, the file is read again from the start and both rows go into
  // the same run.
  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(Count("SELECT count(*) FROM samples JOIN runs USING (run_id) WHERE channel = 1"), 2);
  EXPECT_EQ(Count("SELECT rows_stored FROM runs WHERE channel = 1"), 2);
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 2);
}

// Another copy stores the batch this copy was about to store: this copy's
// batch must find the run moved on and look it up again, never copy the same
// rows a second time (which the key refuses).
TEST_F(FileSyncTest, BatchAnotherCopyStoredFirstIsSeenAsMovedOn) {
  const std::string text = SyntheticRun(1, 2, 20, 60);
  // Cut just before the second cycle's line, the first part holds one whole cycle of 60 rows.
  const std::size_t half = text.find(CycleText(2));
  WriteText(DataPath("run.tlv"), text.substr(0, half));
  const pid_t follower = StartFollowing();
  ASSERT_TRUE(sync_fixture::WaitUntil(
      [&] { return Count("SELECT rows_stored FROM runs") == 3 * 20; }))
      << Value("SELECT bytes_read || ' ' || rows_stored FROM runs") << " of " << half;
  // Stopped, the follower keeps its old position in the file while the other copy stores the
  // second half and exits. Only then does it go on, so the order of the two is certain.
  kill(follower, SIGSTOP);
  WriteText(DataPath("run.tlv"), text.substr(half), true);
  const std::string otherOutput = folder_ + "/other.txt";
  ASSERT_EQ(sync_fixture::WaitForExit(sync_fixture::StartSync(
                SyncArguments("A", {data_}, true), otherOutput)),
            0)
      << sync_fixture::ReadText(otherOutput);
  kill(follower, SIGCONT);
  ASSERT_TRUE(sync_fixture::WaitUntil([&] {
    return sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()),
                                        "was moved on by another copy; looked up again") > 0;
  })) << sync_fixture::ReadText(LogPath());
  // The second lookup must be seen to end at the file's full size, so the follower has taken over
  // the other copy's position before it is stopped.
  ASSERT_TRUE(sync_fixture::WaitUntil([&] {
    return sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()), " goes on from byte " +
                                                                            std::to_string(text.size())) > 0;
  })) << sync_fixture::ReadText(LogPath());
  EXPECT_EQ(Stop(follower), 0);
  const std::string log = sync_fixture::ReadText(LogPath());
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "duplicate key"), 0) << log;
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "not stored"), 0) << log;
  // Two cycles of three steps with 20 rows each, 120, each stored once whichever copy did it.
  EXPECT_EQ(Count("SELECT count(*) FROM samples"), 2 * 3 * 20);
  EXPECT_EQ(Count("SELECT rows_stored FROM runs"), 2 * 3 * 20);
}

// Run only by the test after it: a follower started, then an assertion that
// fails.
TEST_F(FileSyncTest, DISABLED_AssertionFailsWhileAFollowerRuns) {
  const pid_t follower = StartFollowing();
  // The variable must be set, as the test below does. The stream is a temporary, so the number is
  // in the file before the assertion fails.
  std::ofstream(std::getenv("TELVORANT_TEST_FOLLOWER")) << follower;
  // A failed ASSERT leaves the test body at once, so no call to Stop is reached and ending the
  // follower is left to the fixture.
  ASSERT_TRUE(false) << "as this test means to";
}

TEST_F(FileSyncTest, FailedAssertionLeavesNoFollowerRunning) {
  char self[4096] = {};
  // readlink writes no terminating zero; the zeroed array and the byte held back provide it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string pidFile = folder_ + "/follower.pid";
  const std::string command = "TELVORANT_TEST_FOLLOWER=" + pidFile + " '" + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter='*DISABLED_AssertionFailsWhileAFollowerRuns'"
                              " >/dev/null 2>&1";
  // The inner run has to fail. A status of 0 would mean that the disabled test did not run or did
  // not fail.
  EXPECT_NE(std::system(command.c_str()), 0);
  // A missing or empty file gives 0, which the next line must stop: kill with process 0 would
  // address this test's whole process group.
  const pid_t follower = std::atoi(sync_fixture::ReadText(pidFile).c_str());
  ASSERT_GT(follower, 0);
  // Signal 0 delivers nothing and only asks whether the process exists. One that does is then
  // killed, so that a failure here leaves nothing behind.
  const bool running = kill(follower, 0) == 0;
  if (running) {
    kill(follower, SIGKILL);
  }
  EXPECT_FALSE(running) << "follower " << follower << " outlived its test";
}

}  // namespace
