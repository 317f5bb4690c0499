#include "engine/data_backlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/channel_table.h"
#include "engine/engine_sinks.h"
#include "engine/file_sink.h"

namespace {

constexpr int16_t kChannel = 3;
constexpr const char* kFile = "run3.tlv";

// A file that takes `room` more bytes (all, when negative) and then fails
// with `error`, as a full disk does, and what the engine said meanwhile.
struct ScriptedFile {
  std::string contents;
  bool exists = false;
  long room = -1;
  int error = ENOSPC;
  std::vector<bool> creates;
};

ScriptedFile file;
std::vector<std::string> statuses;

FileSinkResult ScriptedSink(const char*, bool create, const char* data) {
  file.creates.push_back(create);
  // A missing folder fails before the file is touched, so exists stays false. With ENOSPC the file
  // is made and merely takes nothing.
  if (create && file.error == ENOENT && file.room == 0) {
    return {0, ENOENT};
  }
  if (create) {
    file.contents.clear();
    file.exists = true;
  }
  const size_t length = std::strlen(data);
  // With room for 10, a 27-byte row leaves 10 bytes in the file and returns 10 with the error;
  // room is then 0 and the next piece gets nothing.
  const size_t taken = file.room < 0 ? length : std::min(length, static_cast<size_t>(file.room));
  file.contents.append(data, taken);
  if (file.room >= 0) file.room -= static_cast<long>(taken);
  return {taken, taken == length ? 0 : file.error};
}

void RecordStatus(const char* text) { statuses.push_back(text); }

std::string Row(int elapsed) {
  char text[40];
  std::snprintf(text, sizeof text, "%9d%8.2f%8.2f\r\n", elapsed, 3700.0, 3701.5);
  return text;
}

class DataBacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    EngineSinks.FileSink = ScriptedSink;
    EngineSinks.StatusSink = RecordStatus;
    file = ScriptedFile{};
    statuses.clear();
  }

  // Hands the piece on and keeps it as the file should have it.
  void Write(PieceKind kind, const std::string& text) {
    WriteDataPiece(kChannel, kFile, kind, text.c_str());
    expected += text;
  }

  void WriteHeader() {
    // Only this piece is of the Header kind, the one that makes the file; the lines after it are
    // appended.
    Write(PieceKind::Header, "Canal N 3\r\n");
    Write(PieceKind::Line, "71.0\r\n");
    Write(PieceKind::Line, "n= 1\r\n");
  }

  std::string expected;
};

TEST_F(DataBacklogTest, FullDiskKeepsThePiecesAndWritesThemInOrderWhenThereIsRoom) {
  WriteHeader();
  file.room = 10;  // the first row goes out in part
  for (int elapsed = 0; elapsed <= 240; elapsed += 60) Write(PieceKind::Row, Row(elapsed));
  Write(PieceKind::Line, "idle\r\n");
  EXPECT_EQ(statuses, std::vector<std::string>{"channel3: data not written: No space left on device"});
  EXPECT_GT(DataBacklogBytes(kChannel), 0u);

  file.room = -1;
  Write(PieceKind::Row, Row(300));
  // The first row must go on at its eleventh byte, as its first ten are already in the file.
  EXPECT_EQ(file.contents, expected);
  EXPECT_EQ(DataBacklogBytes(kChannel), 0u);
  EXPECT_EQ(statuses.back(), "channel3: data written again");
  EXPECT_EQ(statuses.size(), 2u) << "each said once";
  Write(PieceKind::Row, Row(360));
  EXPECT_EQ(file.contents, expected);
  EXPECT_EQ(statuses.size(), 2u);
}

TEST_F(DataBacklogTest, HeaderThatCouldNotMakeTheFileComesFirstWhenItCan) {
  file.room = 0;
  file.error = ENOENT;  // the folder is gone
  WriteHeader();
  Write(PieceKind::Row, Row(0));
  EXPECT_FALSE(file.exists);
  EXPECT_EQ(statuses, std::vector<std::string>{"channel3: data not written: No such file or directory"});

  file.room = -1;
  // Forgets the refused attempts, so the count below covers the recovery alone.
  file.creates.clear();
  Write(PieceKind::Row, Row(60));
  EXPECT_EQ(file.contents, expected);
  ASSERT_FALSE(file.creates.empty());
  EXPECT_TRUE(file.creates.front()) << "the kept header makes the file";
  EXPECT_EQ(std::count(file.creates.begin(), file.creates.end(), true), 1);
}

TEST_F(DataBacklogTest, FullBacklogDropsTheOldestRowsOnlyAndCountsThem) {
  file.room = 0;
  Write(PieceKind::Header, "Canal N 3\r\n");
  Write(PieceKind::Line, "n= 1\r\n");
  // At 27 bytes a row this is 1,350,000 bytes, more than the backlog keeps; the check below wants
  // over 1,080,000 of them kept.
  constexpr int kRows = 50000;
  std::vector<std::string> rows;
  for (int n = 0; n < kRows; ++n) {
    rows.push_back(Row(n));
    WriteDataPiece(kChannel, kFile, PieceKind::Row, rows.back().c_str());
    if (n == kRows / 2) WriteDataPiece(kChannel, kFile, PieceKind::Line, "idle\r\n");
  }
  const int32_t dropped = DroppedRows(kChannel);
  EXPECT_GT(kRows - dropped, 40000) << "rows kept";
  EXPECT_EQ(statuses.back(), "channel3: data not written: No space left on device, " +
                                 std::to_string(dropped) + " rows dropped");

  file.room = -1;
  WriteDataPiece(kChannel, kFile, PieceKind::Row, Row(kRows).c_str());
  EXPECT_EQ(DroppedRows(kChannel), dropped);
  // The idle line was written after row 25000, so fewer dropped rows than that place it inside the
  // loop below.
  ASSERT_LT(dropped, kRows / 2) << "the idle line lies among the rows kept";
  std::string kept = "Canal N 3\r\nn= 1\r\n";
  // The oldest rows go first, so the row whose number equals dropped is the first one still there.
  for (int n = dropped; n < kRows; ++n) {
    kept += rows[n];
    if (n == kRows / 2) kept += "idle\r\n";
  }
  EXPECT_TRUE(file.contents == kept + Row(kRows)) << "the header, then the newest rows in order";
  EXPECT_EQ(statuses.back(),
            "channel3: data written again, " + std::to_string(dropped) + " rows dropped");
}

TEST_F(DataBacklogTest, NewRunGivesUpWhatTheLastOneKept) {
  file.room = 0;
  WriteHeader();
  Write(PieceKind::Row, Row(0));
  file.room = -1;
  // The second header discards the first run's held pieces, so only the new run is expected; they
  // do not count as dropped rows either.
  expected.clear();
  Write(PieceKind::Header, "Canal N 3\r\n");
  Write(PieceKind::Row, Row(0));
  EXPECT_EQ(file.contents, expected);
  EXPECT_EQ(DroppedRows(kChannel), 0);
}

// A row the file took ten bytes of when the disk filled is the oldest kept;
// the full backlog drops rows after it, never its rest: every row of the
// file is one that was written, whole (each row's Uc tells its elapsed).
TEST_F(DataBacklogTest, HalfWrittenRowIsNeverDroppedFromAFullBacklog) {
  const auto row = [](int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%9d%8.2f%8.2f\r\n", n, 3000.0 + n % 1000, 3701.5);
    return std::string(text);
  };
  WriteHeader();
  file.room = 10;
  constexpr int kRows = 50000;
  for (int n = 0; n <= kRows; ++n) {
    if (n == kRows) file.room = -1;
    WriteDataPiece(kChannel, kFile, PieceKind::Row, row(n).c_str());
  }
  ASSERT_GT(DroppedRows(kChannel), 0);
  ASSERT_EQ(file.contents.compare(0, expected.size(), expected), 0);
  std::istringstream lines(file.contents.substr(expected.size()));
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    ASSERT_EQ(line + "\n", row(std::stoi(line.substr(0, 9)))) << "a row cut and joined";
  }
  EXPECT_EQ(rows, kRows + 1 - DroppedRows(kChannel));
}

// A run begun while the disk is still full gives up the last run's pieces;
// once there is room its file holds its own header and rows only.
TEST_F(DataBacklogTest, NewRunWhileTheDiskIsStillFullGetsOnlyItsOwnHeader) {
  file.room = 0;
  WriteHeader();
  Write(PieceKind::Row, Row(0));
  expected.clear();
  Write(PieceKind::Header, "Canal N 3\r\n");
  Write(PieceKind::Line, "n= 1\r\n");
  EXPECT_TRUE(file.contents.empty());
  file.room = -1;
  Write(PieceKind::Row, Row(60));
  EXPECT_EQ(file.contents, expected);
}

}  // namespace
