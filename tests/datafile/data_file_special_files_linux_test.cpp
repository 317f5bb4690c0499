// A FIFO or a device under a data file's name is refused without blocking
// and without losing what was read: Linux's special files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "datafile/data_file.h"
#include "tests/datafile/data_file_fixture.h"

namespace {

using DataFileFollowing = DataFileTest;

TEST_F(DataFileFollowing, FifoAndDeviceAreRefusedInOneLineKeepingWhatWasRead) {
  const std::string path = PathOf("run.dat");
  WriteFile(path,
            DataHeader(1, 2027, 1, 2) + DataRowLine(0, 3700, 3701) + DataRowLine(60, 3710, 3711));
  DataFileContents contents;
  std::string problem;
  ReadDataFile(path.c_str(), contents, {}, &problem);
  ASSERT_EQ(contents.rows.size(), 2u);

  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* why;
  } refused[] = {{fifo, "a FIFO"}, {"/dev/null", "a device"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    problem.clear();
    EXPECT_EQ(ReadDataFile(r.path.c_str(), contents, {}, &problem), DataReadResult::Unreadable);
    EXPECT_EQ(problem, r.path + ": " + r.why + ", not a data file");
    EXPECT_EQ(contents.rows.size(), 2u);
  }
}

}  // namespace
