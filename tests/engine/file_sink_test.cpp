#include "engine/file_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class FileSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("telvorant_file_sink_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "run.tlv").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(FileSinkTest, CreateReplacesAndLaterPiecesAppendExactly) {
  std::ofstream(path_, std::ios::binary) << "an older run\r\nwith two lines\r\n";
  FileSink(path_.c_str(), true, "Canal N 1\r\n");
  FileSink(path_.c_str(), false, "n= 1\r\n");
  FileSink(path_.c_str(), false, "");
  FileSink(path_.c_str(), false, "idle\r\n");
  EXPECT_EQ(Contents(path_), "Canal N 1\r\nn= 1\r\nidle\r\n");
}

TEST_F(FileSinkTest, PieceForAFileRemovedSinceIsLostAndTheFileNotMadeAgain) {
  FileSink(path_.c_str(), true, "Canal N 2\r\n");
  std::filesystem::remove(path_);
  FileSink(path_.c_str(), false, "n= 1\r\n");
  EXPECT_FALSE(std::filesystem::exists(path_));
  FileSink(path_.c_str(), false, "idle\r\n");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FileSinkTest, PiecesThatCannotBeOpenedAreLostSilently) {
  const std::string inMissingFolder = (folder_ / "missing" / "run.tlv").string();
  FileSink(inMissingFolder.c_str(), true, "Canal N 3\r\n");
  EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
  FileSink("", true, "Canal N 3\r\n");
  FileSink(folder_.string().c_str(), true, "Canal N 3\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
}

}  // namespace
