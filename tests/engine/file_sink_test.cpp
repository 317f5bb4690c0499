/*
 * Drives FileSink against real files and compares the bytes on disk, or the written count and
 * error it returns, with what each piece should give. The fixture gives each test a folder of its
 * own, so a piece with the flag true starts the file and pieces with false follow it. The last
 * test swaps the close call to reach a failure that an ordinary disk rarely gives.
 */
#include "engine/file_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/handle_table.h"

namespace {

// close(2) as a network file system ends a write it could not finish.
int CloseReportingIoError(int descriptor) {
  // Really closed first, so the descriptor doesn't leak; errno is set afterwards because close may
  // change it.
  close(descriptor);
  errno = EIO;
  return -1;
}

class FileSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("telvorant_file_sink_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "run.tlv").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Contents(const std::string& path) {
    // Binary keeps CR LF as written; a file that can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(FileSinkTest, CreateReplacesAndLaterPiecesAppendExactly) {
  // 30 bytes, longer than the 23 written below, so overwriting without truncating would leave a
  // tail.
  std::ofstream(path_, std::ios::binary) << "an older run\r\nwith two lines\r\n";
  FileSink(path_.c_str(), true, "Canal N 1\r\n");
  FileSink(path_.c_str(), false, "n= 1\r\n");
  FileSink(path_.c_str(), false, "");
  FileSink(path_.c_str(), false, "idle\r\n");
  EXPECT_EQ(Contents(path_), "Canal N 1\r\nn= 1\r\nidle\r\n");
}

TEST_F(FileSinkTest, PieceForAFileRemovedSinceIsRefusedAndTheFileNotMadeAgain) {
  FileSink(path_.c_str(), true, "Canal N 2\r\n");
  std::filesystem::remove(path_);
  const FileSinkResult result = FileSink(path_.c_str(), false, "n= 1\r\n");
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FileSinkTest, PiecesThatCannotBeOpenedSayWhy) {
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {(folder_ / "missing" / "run.tlv").string(), ENOENT},
      {"", ENOENT},
      {folder_.string(), EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FileSinkResult result = FileSink(c.path.c_str(), true, "Canal N 3\r\n");
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.error, c.error);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
}

TEST_F(FileSinkTest, WholePieceIsReportedWritten) {
  const FileSinkResult result = FileSink(path_.c_str(), true, "Canal N 1\r\n");
  // Nine characters plus CR LF.
  EXPECT_EQ(result.written, 11u);
  EXPECT_EQ(result.error, 0);
}

TEST_F(FileSinkTest, PieceWhoseCloseFailsIsNotWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "a data file is a handle of the system's, its close not the layer's";
#endif
  UseFileClose(CloseReportingIoError);
  const FileSinkResult result = FileSink(path_.c_str(), true, "Canal N 1\r\n");
  UseFileClose(nullptr);
  // Zero, not 11: a failed close discounts the whole piece.
  EXPECT_EQ(result.written, 0u);
  EXPECT_EQ(result.error, EIO);
}

}  // namespace
