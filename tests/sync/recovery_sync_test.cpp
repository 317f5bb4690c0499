// A sync killed in the middle of a batch, and a database server that goes
// away while the sync follows: nothing lost, nothing doubled.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/sync/data_file_text.h"
#include "tests/sync/sync_fixture.h"

namespace {

using namespace data_file_text;

class RecoverySyncTest : public sync_fixture::SyncTest {};

TEST_F(RecoverySyncTest, KilledMidBatchGoesOnWithoutLossOrDouble) {
  // Several batches' worth, so that the kill falls between two commits.
  const int cycles = 20;
  const int rowsPerStep = 10000;
  const std::string text = SyntheticRun(5, cycles, rowsPerStep, 1);
  WriteText(DataPath("long.tlv"), text);
  const pid_t sync = StartFollowing();
  ASSERT_TRUE(sync_fixture::WaitUntil([&] { return Count("SELECT rows_stored FROM runs") > 0; }));
  kill(sync, SIGKILL);
  sync_fixture::WaitForExit(sync);
  const long long beforeRestart = Count("SELECT count(*) FROM samples");
  ASSERT_EQ(Count("SELECT rows_stored FROM runs"), beforeRestart);
  ASSERT_LT(beforeRestart, 3LL * cycles * rowsPerStep);

  ASSERT_EQ(SyncOnce(), 0) << sync_fixture::ReadText(OutputPath());
  EXPECT_EQ(sync_fixture::CountLinesWith(sync_fixture::ReadText(LogPath()), "goes on from byte"),
            1);
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM samples"), 3LL * cycles * rowsPerStep);
  EXPECT_EQ(Value("SELECT bytes_read FROM runs"), std::to_string(text.size()));
  // Each step's rows are its own and complete: one per second of the step.
  EXPECT_EQ(Query("SELECT step_no FROM samples GROUP BY step_no"
                  " HAVING count(*) <> " +
                  std::to_string(rowsPerStep) + " OR max(elapsed_s) - min(elapsed_s) <> " +
                  std::to_string(rowsPerStep - 1)),
            sync_fixture::Table{});
}

TEST_F(RecoverySyncTest, ServerAwayWhileFollowingIsReconnectedAndCaughtUp) {
  const std::string path = DataPath("followed.tlv");
  const std::string text = SyntheticRun(6, 2, 50, 60);
  const std::size_t half = text.find("n= 2");
  WriteText(path, text.substr(0, half));
  const pid_t sync = StartFollowing();
  ASSERT_TRUE(
      sync_fixture::WaitUntil([&] { return Count("SELECT rows_stored FROM runs") == 150; }));

  ASSERT_TRUE(sync_fixture::server->Pause());
  WriteText(path, text.substr(half), true);
  // Long enough for the sync to find the server gone and try again.
  sync_fixture::Pause(2500);
  ASSERT_TRUE(sync_fixture::server->Resume());
  EXPECT_TRUE(
      sync_fixture::WaitUntil([&] { return Count("SELECT rows_stored FROM runs") == 300; }));
  EXPECT_EQ(Stop(sync), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM samples"), 300);
  EXPECT_EQ(Count("SELECT count(*) FROM runs"), 1);
  const std::string log = sync_fixture::ReadText(LogPath());
  // One line for each change of state, none for each try: the tries while
  // the server was away (one, or two when it was still starting) said the
  // same or something new.
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "database: connection lost"), 1) << log;
  EXPECT_GE(sync_fixture::CountLinesWith(log, "database: unreachable"), 1) << log;
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "database: connected"), 2) << log;
  std::string previous;
  for (const std::string& line : sync_fixture::LinesOf(log)) {
    const std::size_t event = line.find("database: ");
    if (event != std::string::npos) {
      EXPECT_NE(line.substr(event), previous) << log;
      previous = line.substr(event);
    }
  }
  EXPECT_EQ(sync_fixture::CountLinesWith(log, "ended on a stop signal"), 1) << log;
}

}  // namespace
