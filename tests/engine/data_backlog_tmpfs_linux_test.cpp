// The backlog against a real full disk: a tmpfs mounted for the test, so
// Linux only, and only as root.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/channel_table.h"
#include "engine/data_backlog.h"
#include "engine/engine_sinks.h"
#include "engine/file_sink.h"

namespace {

constexpr int16_t kChannel = 3;

std::vector<std::string> statuses;

void RecordStatus(const char* text) { statuses.push_back(text); }

std::string Row(int elapsed) {
  char text[40];
  std::snprintf(text, sizeof text, "%9d%8.2f%8.2f\r\n", elapsed, 3700.0, 3701.5);
  return text;
}

// The real thing as root: a data folder on a small tmpfs that fills up, then
// has room again once another file goes.
TEST(DataBacklogDiskTest, FullTmpfsThenRoomGivesEveryRowInOrder) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("telvorant_full_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::filesystem::remove(folder);
    GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
  }
  InitEngine();
  EngineSinks.FileSink = FileSink;
  EngineSinks.StatusSink = RecordStatus;
  statuses.clear();
  const std::string path = (folder / "run3.tlv").string();
  std::string expected = "Canal N 3\r\n";
  WriteDataPiece(kChannel, path.c_str(), PieceKind::Header, expected.c_str());
  {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int n = 0; n < 32 && filler; ++n) filler << block;
  }
  // Rows until the disk refuses one, then some more while it is full.
  int elapsed = 0;
  for (int more = 10; more > 0 && elapsed < 600000; elapsed += 60) {
    expected += Row(elapsed);
    WriteDataPiece(kChannel, path.c_str(), PieceKind::Row, Row(elapsed).c_str());
    more -= statuses.empty() ? 0 : 1;
  }
  ASSERT_EQ(statuses, std::vector<std::string>{"channel3: data not written: No space left on device"});
  std::filesystem::remove(folder / "filler");
  expected += Row(elapsed);
  WriteDataPiece(kChannel, path.c_str(), PieceKind::Row, Row(elapsed).c_str());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_TRUE(written.str() == expected) << "every row in order, header first";
  EXPECT_EQ(statuses.back(), "channel3: data written again");
  in.close();
  umount(folder.c_str());
  std::filesystem::remove_all(folder);
}

}  // namespace
