// A writer of the run record killed at any moment leaves a whole record:
// the killing takes fork, so Linux only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "datafile/run_record.h"
#include "tests/datafile/run_record_fixture.h"

namespace {

// Forks a child that rewrites one record file without pause, a large and a small record in turn,
// and kills it after a random wait of at most 20 ms, 25 times over. After each kill the parent
// reads the file and checks that it holds one of the two records whole.
TEST(RunRecordFile, KilledWriterLeavesAWholeRecordAndMissingIsNoProblem) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("telvorant_record_kill_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "cell.tlv.json").string();
  RunRecord record;
  std::string problem;
  EXPECT_EQ(ReadRunRecord(path, record, &problem), RunRecordRead::Missing);

  RunRecord small;
  small.channel = 1;
  RunRecord large = FullRecord();
  large.program = std::string(200000, 'x');
  // A whole record is in place before the first kill, so even a writer killed before it has
  // written anything leaves one to read.
  ASSERT_TRUE(WriteRunRecord(path, small, &problem)) << problem;
  std::mt19937 random(7);
  for (int round = 0; round < 25; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      std::string ignored;
      for (int n = 0;; ++n) WriteRunRecord(path, n % 2 == 0 ? large : small, &ignored);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    kill(writer, SIGKILL);
    // Once the child is reaped, no writer can still be at work on the file while it is read.
    waitpid(writer, nullptr, 0);
    SCOPED_TRACE(round);
    ASSERT_EQ(ReadRunRecord(path, record, &problem), RunRecordRead::Read) << problem;
    EXPECT_TRUE(record.channel == 1 || record.channel == 3);
    EXPECT_EQ(record.program.size(), record.channel == 3 ? 200000u : 0u);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
