// Reading data files: the worked example, several cycles, fields that touch,
// lines still being written, lines that are none of the file's pieces, and a
// file that grows or is replaced between reads.
#include "viewer/data_file_reading.h"

#include "tests/viewer/viewer_fixture.h"

namespace {

// Every line here ends in CR LF, so a parse takes in the whole text and leaves no tail. Tests that
// append to it count on from one cycle, one step and two rows.
constexpr char kWorkedExample[] =
    "Canal N 3\r\n"
    "71.0\r\n"
    " 1.00000000000000E+0000\r\n"
    "-1.00000000000000E+0000\r\n"
    "2010\r\n"
    "6\r\n"
    "15\r\n"
    "n= 1\r\n"
    "charge 500.00\r\n"
    "        0 3650.25 3702.50\r\n"
    "       60 3655.00 3710.75\r\n";

// Starts from empty contents on each call, so counts and row indexes in a test are those of `text`
// alone. The byte count that ParseDataLines returns is dropped; tests of unfinished lines call it
// directly.
DataFileContents Parsed(const std::string& text) {
  DataFileContents contents;
  ParseDataLines(contents, text);
  return contents;
}

TEST(DataFileReading, WorkedExampleGivesHeaderCycleStepAndRows) {
  const DataFileContents contents = Parsed(kWorkedExample);
  EXPECT_EQ(contents.channel, 3);
  EXPECT_EQ(contents.year, 2010);
  EXPECT_EQ(contents.month, 6);
  EXPECT_EQ(contents.day, 15);
  ASSERT_EQ(contents.cycles.size(), 1u);
  EXPECT_EQ(contents.cycles[0].number, 1);
  ASSERT_EQ(contents.steps.size(), 1u);
  EXPECT_EQ(contents.steps[0].kind, DataStepKind::Charge);
  EXPECT_DOUBLE_EQ(contents.steps[0].current, 500.0);
  ASSERT_EQ(contents.rows.size(), 2u);
  EXPECT_EQ(contents.rows[1].elapsed, 60);
  EXPECT_DOUBLE_EQ(contents.rows[0].uc, 3650.25);
  EXPECT_DOUBLE_EQ(contents.rows[1].uw, 3710.75);
  // The cycle is the number printed in the file, while the step on the next line is a zero-based
  // index into `steps`.
  EXPECT_EQ(contents.rows[1].cycle, 1);
  EXPECT_EQ(contents.rows[1].step, 0);
  EXPECT_EQ(contents.skippedLines, 0);
  // sizeof includes the literal's closing NUL, which never reaches the parser, hence the minus
  // one.
  EXPECT_EQ(contents.bytesRead, sizeof kWorkedExample - 1);
}

TEST(DataFileReading, CyclesAndStepsMarkTheRowsThatFollowThem) {
  // The step's current is seven characters wide: " 500.00" leaves a space after the word, while
  // "1500.00" and "-500.00" fill the field and touch it.
  const std::string text = DataHeader(10, 2026, 12, 5) + "n= 1\r\ncharge1500.00\r\n" +
                           DataRowLine(0, 3600, 3610) + "idle\r\n" + DataRowLine(60, 4100, 4105) +
                           "discharge-500.00\r\n" + DataRowLine(120, 4000, 3990) + "n= 2\r\n" +
                           "charge1500.00\r\n" + DataRowLine(180, 3500, 3510);
  const DataFileContents contents = Parsed(text);
  EXPECT_EQ(contents.channel, 10);
  EXPECT_EQ(contents.day, 5);
  ASSERT_EQ(contents.cycles.size(), 2u);
  EXPECT_EQ(contents.cycles[1].number, 2);
  // Three rows, at 0, 60 and 120 s, come before "n= 2", so the next row to arrive has index 3.
  // firstRow is thus the row count at the moment the line is met.
  EXPECT_EQ(contents.cycles[1].firstRow, 3u);
  ASSERT_EQ(contents.steps.size(), 4u);
  EXPECT_EQ(contents.steps[1].kind, DataStepKind::Idle);
  EXPECT_EQ(contents.steps[2].kind, DataStepKind::Discharge);
  EXPECT_DOUBLE_EQ(contents.steps[2].current, -500.0);
  EXPECT_DOUBLE_EQ(contents.steps[3].current, 1500.0);
  EXPECT_EQ(contents.steps[2].firstRow, 2u);
  ASSERT_EQ(contents.rows.size(), 4u);
  // Cycles restart nothing: the charge of cycle 2 is step 3, since step indexes run on through the
  // whole file.
  const int cycles[] = {1, 1, 1, 2};
  const int steps[] = {0, 1, 2, 3};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(contents.rows[i].cycle, cycles[i]);
    EXPECT_EQ(contents.rows[i].step, steps[i]);
  }
  EXPECT_EQ(contents.skippedLines, 0);
}

TEST(DataFileReading, FieldsThatFillTheirWidthStillComeApart) {
  // A row is nine characters of seconds, then two voltages of eight. "       6010000.00-1234.50"
  // must therefore split into 60, 10000.00 and -1234.50, where splitting at spaces would give one
  // word. The fourth and fifth rows have fields one or two characters too long, so fixed columns
  // alone cannot split them either.
  const DataFileContents contents =
      Parsed(DataHeader(1, 2010, 1, 1) + "       6010000.00-1234.50\r\n" +
             "      -60   -0.50  999.99\r\n" + "123456789 3600.0010000.00\r\n" +
             "1700000000 3600.00-10240.00\r\n" + "-1766000000-10240.00 3600.00\r\n" +
             "charge100000000000000000000.00\r\n");
  ASSERT_EQ(contents.rows.size(), 5u);
  EXPECT_DOUBLE_EQ(contents.rows[0].uc, 10000.0);
  EXPECT_DOUBLE_EQ(contents.rows[0].uw, -1234.5);
  EXPECT_EQ(contents.rows[1].elapsed, -60);
  EXPECT_DOUBLE_EQ(contents.rows[1].uc, -0.5);
  EXPECT_EQ(contents.rows[2].elapsed, 123456789);
  EXPECT_DOUBLE_EQ(contents.rows[2].uw, 10000.0);
  EXPECT_EQ(contents.rows[3].elapsed, 1700000000) << "elapsed seconds longer than their field";
  EXPECT_DOUBLE_EQ(contents.rows[3].uw, -10240.0);
  EXPECT_EQ(contents.rows[4].elapsed, -1766000000);
  EXPECT_DOUBLE_EQ(contents.rows[4].uc, -10240.0);
  ASSERT_EQ(contents.steps.size(), 1u) << "a current longer than its field";
  EXPECT_DOUBLE_EQ(contents.steps[0].current, 1e20);
  EXPECT_EQ(contents.skippedLines, 0);
}

TEST(DataFileReading, LastLineWithoutItsEndIsNotYetRead) {
  const std::string complete = std::string(kWorkedExample);
  // Three stages of one row as a writer might leave it. The second already looks like a full row
  // and the third even has its CR, yet only the LF ends a line.
  for (const std::string partial :
       {"      120 3660.1", "      120 3660.10 3712.00", "      120 3660.10 3712.00\r"}) {
    SCOPED_TRACE(partial);
    DataFileContents contents;
    // The return value is the offset just past the last finished line, so a caller can take up the
    // fragment again once more bytes arrive. Counting it as skipped would be wrong, as it may
    // still become a good row.
    EXPECT_EQ(ParseDataLines(contents, complete + partial), complete.size());
    EXPECT_EQ(contents.rows.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 0);
  }
}

TEST(DataFileReading, MalformedLinesAreSkippedAndCounted) {
  // Each entry breaks one rule: missing or extra fields, too few decimals, a comma for the point,
  // a stray letter, seconds not padded to their width, or numbers too large to hold. An empty line
  // counts as malformed too.
  const char* const malformed[] = {
      "",
      "garbage",
      "n=1",
      "n= x",
      "charge",
      "charge 500.0",
      "discharge abc",
      "idle 1",
      "       60 3655.00",
      "       60 3655.00 3710.7",
      "       60 3655.00 3710.75 1",
      "      6x0 3655.00 3710.75",
      "60 3655.00 3710.75",
      "       60 3655,00 3710.75",
      "99999999999 3655.00 3710.75",
      "       60 1000000000000000.00 3710.75",
      "n= 99999999999",
  };
  for (const char* line : malformed) {
    SCOPED_TRACE(line);
    // The bad line sits between good ones. Two rows from the example plus the one after it make
    // three, which shows that the parser picks up again at the next line end.
    const DataFileContents contents =
        Parsed(std::string(kWorkedExample) + line + "\r\n" + DataRowLine(120, 3660, 3720));
    EXPECT_EQ(contents.skippedLines, 1);
    EXPECT_EQ(contents.rows.size(), 3u) << "the row after the bad line is read";
  }
}

TEST(DataFileReading, BrokenHeaderLinesAreCountedAndTheBodyStillRead) {
  // Both replacements keep the length, so nothing after them shifts. A rejected channel line
  // leaves `channel` at its initial 0.
  std::string text = kWorkedExample;
  text.replace(text.find("71.0"), 4, "72.0");
  text.replace(0, 9, "Kanal N 3");
  const DataFileContents contents = Parsed(text);
  EXPECT_EQ(contents.skippedLines, 2);
  EXPECT_EQ(contents.channel, 0);
  EXPECT_EQ(contents.rows.size(), 2u);
}

TEST(DataFileReading, BinaryNoiseNeverCrashes) {
  std::string noise;
  for (int i = 0; i < 4096; ++i) {
    // 7919 is odd, so 256 successive values of i give every byte value once. The 4096 bytes hold
    // each value 16 times, line feeds and NULs included, and are the same on every run.
    noise += static_cast<char>((i * 7919 + 13) % 256);
  }
  // The added line feed finishes the last fragment, so that it is parsed as well instead of being
  // held back.
  const DataFileContents contents = Parsed(noise + "\n");
  EXPECT_GT(contents.skippedLines, 0);
}

using DataFileFollowing = ViewerFileTest;

TEST_F(DataFileFollowing, ReadsOnlyWhatWasAddedSinceTheLastRead) {
  const std::string path = PathOf("run.dat");
  // The file ends in the middle of a row, as it does when read while being written.
  WriteFile(path, std::string(kWorkedExample) + "      120 3660");
  DataFileContents contents;
  std::string problem;
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Grown);
  EXPECT_EQ(contents.rows.size(), 2u);
  // The fragment is still unread at this point, but the file has not changed size, so it does not
  // count as growth.
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Unchanged);

  // Appended to the file, ".00 3720.00" completes the fragment to "      120 3660.00 3720.00". A
  // reader that had passed over the fragment would see only a malformed line here.
  WriteFile(path, ".00 3720.00\r\nidle\r\n" + DataRowLine(180, 3650, 3700), true);
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Grown);
  ASSERT_EQ(contents.rows.size(), 4u);
  EXPECT_DOUBLE_EQ(contents.rows[2].uc, 3660.0) << "the line finished by the writer";
  // The idle line arrived in this second read, yet its row gets step 1: the charge from the first
  // read still counts as step 0.
  EXPECT_EQ(contents.rows[3].step, 1);
  EXPECT_EQ(contents.steps.size(), 2u);
  EXPECT_EQ(contents.skippedLines, 0);
}

TEST_F(DataFileFollowing, ShorterFileIsANewRunReadFromTheStart) {
  const std::string path = PathOf("run.dat");
  WriteFile(path, kWorkedExample);
  DataFileContents contents;
  std::string problem;
  ReadDataFile(path.c_str(), contents, &problem);
  // The new text has no step and no rows and is shorter than what was already read, which is how a
  // new run is told from growth.
  WriteFile(path, DataHeader(7, 2011, 2, 3) + "n= 1\r\n");
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Reread);
  EXPECT_EQ(contents.channel, 7);
  // Old contents must be dropped before the reread; otherwise the two old rows would remain and
  // there would be two cycles.
  EXPECT_TRUE(contents.rows.empty());
  EXPECT_EQ(contents.cycles.size(), 1u);
}

TEST_F(DataFileFollowing, MissingFileOrFolderIsUnreadableAndKeepsWhatWasRead) {
  const std::string path = PathOf("run.dat");
  WriteFile(path, kWorkedExample);
  DataFileContents contents;
  std::string problem;
  ReadDataFile(path.c_str(), contents, &problem);
  std::filesystem::remove(path);
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Unreadable);
  EXPECT_NE(problem.find("run.dat"), std::string::npos);
  EXPECT_EQ(contents.rows.size(), 2u);

  // A folder of that name is a separate case from a missing file: on some platforms it can be
  // opened and fails only when read.
  std::filesystem::create_directory(path);
  // Cleared so that the name found below comes from this read and not from the one before.
  problem.clear();
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, &problem), DataReadResult::Unreadable);
  EXPECT_NE(problem.find("run.dat"), std::string::npos);
  EXPECT_EQ(contents.rows.size(), 2u);
}

}  // namespace
