// Reading data files: the worked example, several cycles, fields that touch,
// Hold steps with their measured current, lines still being written, lines
// that are none of the file's pieces, a file without a header, and files that
// grow, are replaced, or are refused.

#include "datafile/data_file.h"
#include "datafile/data_file_format.h"
#include "engine/data_file.h"
#include "tests/datafile/data_file_fixture.h"

namespace {

// The parsing tests hand text straight to ParseDataBytes, while the following tests put it in a
// temporary file and read it with ReadDataFile or ReadDataFileNews. This sample is the base for
// both: seven header lines, one cycle, one charge step and two rows, 155 bytes in all. Other tests
// append to it, cut it or alter its header, so its two rows, its header length and its total size
// are built into their expected figures.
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

// Starts from empty contents and passes the whole text in one call. Tests that split a line across
// calls use ParseDataBytes directly, because the unfinished part is kept in the contents between
// calls.
DataFileContents Parsed(const std::string& text) {
  DataFileContents contents;
  ParseDataBytes(contents, text);
  return contents;
}

TEST(DataFileReading, WorkedExampleGivesHeaderCycleStepAndRows) {
  const DataFileContents contents = Parsed(kWorkedExample);
  EXPECT_TRUE(contents.hasHeader);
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
  // Row voltages and currents are whole hundredths, so 3650.25 reads as 365025 and the step's
  // 500.00 gives each of its rows a current of 50000. The step itself keeps its current as a plain
  // 500.0.
  EXPECT_EQ(contents.rows[0].uc, 365025);
  EXPECT_EQ(contents.rows[1].uw, 371075);
  EXPECT_EQ(contents.rows[1].current, 50000);
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST(DataFileReading, WhatTheRunWritesReadsBack) {
  // The writer's own pieces, so that its widths and the reader's agree.
  std::string text;
  // The order is that of a real file: three header pieces, the cycle, then each step line ahead of
  // its rows. The idle step has no row of its own, so the second and third rows both belong to the
  // hold step.
  for (const SinkText& piece :
       {ChannelPiece(10), FixedLinesPiece(), DatePiece(CalendarDate{2026, 12, 5}), CycleLine(7),
        StepLine(StepKind::Discharge, -1500.0), DataRow(123456, 10000.0, -987.65),
        StepLine(StepKind::Idle, 0.0), HoldLine(4200.0), HoldRow(123516, 4190.5, 4200.25, -12.5),
        HoldRow(123576, 4190.5, 4200.25, 1234.56)}) {
    text.append(piece.text, static_cast<std::size_t>(piece.length));
  }
  const DataFileContents contents = Parsed(text);
  EXPECT_EQ(contents.channel, 10);
  EXPECT_EQ(contents.day, 5);
  EXPECT_EQ(contents.cycles.at(0).number, 7);
  ASSERT_EQ(contents.steps.size(), 3u);
  EXPECT_DOUBLE_EQ(contents.steps[0].current, -1500.0);
  EXPECT_EQ(contents.steps[1].kind, DataStepKind::Idle);
  EXPECT_EQ(contents.steps[2].kind, DataStepKind::Hold);
  EXPECT_DOUBLE_EQ(contents.steps[2].heldVoltage, 4200.0);
  ASSERT_EQ(contents.rows.size(), 3u);
  EXPECT_EQ(contents.rows[0].elapsed, 123456);
  EXPECT_EQ(contents.rows[0].uc, 1000000);
  EXPECT_EQ(contents.rows[0].uw, -98765);
  // An ordinary row carries no current of its own; it takes the set current of the step above it,
  // here -1500.00. The two hold rows below are checked against the currents written in them
  // instead.
  EXPECT_EQ(contents.rows[0].current, -150000);
  EXPECT_EQ(contents.rows[1].uw, 420025);
  EXPECT_EQ(contents.rows[1].current, -1250);
  EXPECT_EQ(contents.rows[2].current, 123456);
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST(DataFileReading, CyclesAndStepsMarkTheRowsThatFollowThem) {
  const std::string text = DataHeader(10, 2026, 12, 5) + "n= 1\r\ncharge1500.00\r\n" +
                           DataRowLine(0, 3600, 3610) + "idle\r\n" + DataRowLine(60, 4100, 4105) +
                           "discharge-500.00\r\n" + DataRowLine(120, 4000, 3990) + "n= 2\r\n" +
                           "charge1500.00\r\n" + DataRowLine(180, 3500, 3510);
  const DataFileContents contents = Parsed(text);
  ASSERT_EQ(contents.cycles.size(), 2u);
  EXPECT_EQ(contents.cycles[1].number, 2);
  // Three rows and three steps come before the line "n= 2", so the second cycle starts at index 3
  // in both lists.
  EXPECT_EQ(contents.cycles[1].firstRow, 3u);
  EXPECT_EQ(contents.cycles[1].firstStep, 3u);
  ASSERT_EQ(contents.steps.size(), 4u);
  // A step refers to its cycle by index into contents.cycles, not by the number in the file: cycle
  // number 1 is index 0 here, and number 2 is index 1.
  EXPECT_EQ(contents.steps[2].cycle, 0);
  EXPECT_EQ(contents.steps[3].cycle, 1);
  ASSERT_EQ(contents.rows.size(), 4u);
  const int cycles[] = {1, 1, 1, 2};
  const int steps[] = {0, 1, 2, 3};
  const int currents[] = {150000, 0, -50000, 150000};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // CycleNumberOfRow gives the number written in the file, whereas StepOfRow gives an index into
    // contents.steps. The last row therefore has cycle 2 but step 3.
    EXPECT_EQ(CycleNumberOfRow(contents, i), cycles[i]);
    EXPECT_EQ(StepOfRow(contents, i), steps[i]);
    EXPECT_EQ(contents.rows[i].current, currents[i]);
  }
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST(DataFileReading, HoldStepGivesHeldVoltageAndMeasuredCurrents) {
  const DataFileContents contents =
      Parsed(DataHeader(1, 2026, 1, 1) + "n= 1\r\ncharge 500.00\r\n" + DataRowLine(0, 4150, 4200) +
             "hold4200.00\r\n" + HoldRowLine(0, 4150, 4200, 500) +
             HoldRowLine(60, 4190, 4200.5, 312.25) + "       120 4199.00 4199.9910000.00\r\n" +
             "discharge-500.00\r\n" + DataRowLine(180, 4100, 4000));
  ASSERT_EQ(contents.steps.size(), 3u);
  EXPECT_EQ(contents.steps[1].kind, DataStepKind::Hold);
  EXPECT_DOUBLE_EQ(contents.steps[1].heldVoltage, 4200.0);
  // A hold step has a held voltage instead of a set current, so its current stays 0 and does not
  // carry over the 500.00 of the charge step before it.
  EXPECT_DOUBLE_EQ(contents.steps[1].current, 0.0);
  EXPECT_EQ(DataStepWord(contents.steps[1].kind), "hold");
  ASSERT_EQ(contents.rows.size(), 5u);
  // From here the fourth column supplies the row's current: 500.00 gives 50000, and 312.25 on the
  // next row gives 31225.
  EXPECT_EQ(contents.rows[1].current, 50000);
  EXPECT_EQ(contents.rows[2].current, 31225);
  EXPECT_EQ(contents.rows[2].uw, 420050);
  EXPECT_EQ(contents.rows[3].current, 1000000) << "a full-width current touching Uw";
  EXPECT_EQ(contents.rows[4].current, -50000) << "back to the set current";
  EXPECT_EQ(contents.skippedLines, 0u);
}

// With no blank between full fields, a row cannot be split at spaces: in the first one 60,
// 10000.00 and -1234.50 run together. The later lines go past the fixed widths, with ten or more
// characters of elapsed time and a nine-character -10240.00, and must still be read as rows.
TEST(DataFileReading, FieldsThatFillTheirWidthStillComeApart) {
  const DataFileContents contents =
      Parsed(DataHeader(1, 2010, 1, 1) + "       6010000.00-1234.50\r\n" +
             "      -60   -0.50  999.99\r\n" + "123456789 3600.0010000.00\r\n" +
             "1700000000 3600.00-10240.00\r\n" + "-1766000000-10240.00 3600.00\r\n" +
             "charge100000000000000000000.00\r\n");
  // No step line comes before these rows, and they are accepted all the same.
  ASSERT_EQ(contents.rows.size(), 5u);
  EXPECT_EQ(contents.rows[0].uc, 1000000);
  EXPECT_EQ(contents.rows[0].uw, -123450);
  EXPECT_EQ(contents.rows[1].elapsed, -60);
  EXPECT_EQ(contents.rows[1].uc, -50);
  EXPECT_EQ(contents.rows[2].elapsed, 123456789);
  EXPECT_EQ(contents.rows[2].uw, 1000000);
  EXPECT_EQ(contents.rows[3].elapsed, 1700000000) << "elapsed seconds longer than their field";
  EXPECT_EQ(contents.rows[3].uw, -1024000);
  EXPECT_EQ(contents.rows[4].elapsed, -1766000000);
  EXPECT_EQ(contents.rows[4].uc, -1024000);
  ASSERT_EQ(contents.steps.size(), 1u) << "a current longer than its field";
  EXPECT_DOUBLE_EQ(contents.steps[0].current, 1e20);
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST(DataFileReading, LastLineWithoutItsEndWaitsForTheRest) {
  const std::string complete = kWorkedExample;
  // The three cuts fall inside the Uc field, after the last digit, and between CR and LF. The
  // second already looks like a complete row, yet it may not count until the LF arrives, since a
  // writer could still be in the middle of the line.
  for (const std::string partial :
       {"      120 3660.1", "      120 3660.10 3712.00", "      120 3660.10 3712.00\r"}) {
    SCOPED_TRACE(partial);
    DataFileContents contents;
    ParseDataBytes(contents, complete + partial);
    EXPECT_EQ(contents.rows.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 0u);
    // Only the bytes after the cut are passed, so the row can come out right only if the earlier
    // part was kept and joined to them.
    ParseDataBytes(contents, std::string("      120 3660.10 3712.00\r\n").substr(partial.size()));
    ASSERT_EQ(contents.rows.size(), 3u);
    EXPECT_EQ(contents.rows[2].uw, 371200);
  }
}

TEST(DataFileReading, MalformedLinesAreSkippedAndCounted) {
  const char* const malformed[] = {
      "",
      "garbage",
      "n=1",
      "n= x",
      "charge",
      "charge 500.0",
      "discharge abc",
      "idle 1",
      "hold",
      "hold 4200",
      "       60 3655.00",
      "       60 3655.00 3710.7",
      "       60 3655.00 3710.75 1",
      "       60 3655.00 3710.75  100.00 1.00",
      "      6x0 3655.00 3710.75",
      "60 3655.00 3710.75",
      "       60 3655,00 3710.75",
      "99999999999 3655.00 3710.75",
      "       60 1000000000000000.00 3710.75",
      "       60 21474836.48 3710.75",
      "n= 99999999999",
  };
  for (const char* line : malformed) {
    SCOPED_TRACE(line);
    const DataFileContents contents =
        Parsed(std::string(kWorkedExample) + line + "\r\n" + DataRowLine(120, 3660, 3720));
    EXPECT_EQ(contents.skippedLines, 1u);
    EXPECT_EQ(contents.rows.size(), 3u) << "the row after the bad line is read";
  }
}

TEST(DataFileReading, FileWithoutHeaderIsReadFromItsFirstLine) {
  const DataFileContents contents = Parsed(
      "n= 4\r\ncharge 250.00\r\n" + DataRowLine(0, 3600, 3610) + DataRowLine(60, 3700, 3710));
  EXPECT_FALSE(contents.hasHeader);
  EXPECT_EQ(contents.cycles.at(0).number, 4);
  EXPECT_EQ(contents.rows.size(), 2u);
  EXPECT_EQ(contents.skippedLines, 0u);

  // One changed letter in the first line is enough for the header not to be recognised. Its seven
  // lines are then tried as body lines and skipped one by one, and reading picks up again at "n=
  // 1", so both rows survive.
  std::string broken = kWorkedExample;
  broken.replace(0, 9, "Kanal N 3");
  const DataFileContents misread = Parsed(broken);
  EXPECT_FALSE(misread.hasHeader);
  EXPECT_EQ(misread.skippedLines, 7u) << "the header's lines, none of them a body line";
  EXPECT_EQ(misread.rows.size(), 2u);
}

TEST(DataFileReading, NoiseAndEndlessLinesNeverCrashOrGrowWithoutBound) {
  std::string noise;
  for (int i = 0; i < 4096; ++i) {
    // The multiplier is odd, so the sequence runs through all 256 byte values before it repeats,
    // line feeds and zero bytes included. The noise is the same on every run, which keeps a
    // failure repeatable.
    noise += static_cast<char>((i * 7919 + 13) % 256);
  }
  EXPECT_GT(Parsed(noise + "\n").skippedLines, 0u);

  DataFileContents contents;
  const std::string withoutEnd(100000, '7');
  // 200000 bytes arrive without a line end. The part kept for the unfinished line must stay within
  // 4096 bytes, and the whole run must still count as one skipped line once its CR LF comes, with
  // the row after it read normally.
  ParseDataBytes(contents, withoutEnd);
  ParseDataBytes(contents, withoutEnd);
  EXPECT_LE(contents.unfinishedLine.size(), 4096u);
  ParseDataBytes(contents, "\r\n" + DataRowLine(5, 1, 2));
  EXPECT_EQ(contents.skippedLines, 1u);
  EXPECT_EQ(contents.rows.size(), 1u);
}

using DataFileFollowing = DataFileTest;

TEST_F(DataFileFollowing, ReadsOnlyWhatWasAddedSinceTheLastRead) {
  const std::string path = PathOf("run.dat");
  // The file ends in the middle of the Uc field of a third row. The read still reports Grown
  // because of the complete lines, and the second call finds no new bytes and reports Unchanged.
  WriteFile(path, std::string(kWorkedExample) + "      120 3660");
  DataFileContents contents;
  std::string problem;
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Grown);
  EXPECT_EQ(contents.rows.size(), 2u);
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Unchanged);

  // The append first completes the pending row, which still belongs to the charge step, and then
  // adds an idle step. That is why the row at index 3 belongs to step 1.
  WriteFile(path, ".00 3720.00\r\nidle\r\n" + DataRowLine(180, 3650, 3700), true);
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Grown);
  ASSERT_EQ(contents.rows.size(), 4u);
  EXPECT_EQ(contents.rows[2].uc, 366000) << "the line finished by the writer";
  EXPECT_EQ(StepOfRow(contents, 3), 1);
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST_F(DataFileFollowing, ReadsInBoundedPieces) {
  const std::string path = PathOf("run.dat");
  std::string text = kWorkedExample;
  for (int row = 2; row < 200; ++row) {
    text += DataRowLine(row * 60, 3600 + row, 3700 + row);
  }
  WriteFile(path, text);
  DataFileContents contents;
  std::string problem;
  // The first limit is the most bytes taken in one call, the second the memory allowed. Pieces of
  // 100 bytes do not line up with the 27-byte rows, so many rows are split between two calls.
  const DataReadLimits limits{100, 1 << 20};
  EXPECT_EQ(ReadDataFileNews(path.c_str(), contents, limits, &problem), DataReadResult::Grown);
  EXPECT_EQ(contents.bytesRead, 100u);
  EXPECT_TRUE(MoreToRead(contents));
  int calls = 1;
  while (MoreToRead(contents)) {
    ReadDataFileNews(path.c_str(), contents, limits, &problem);
    ++calls;
  }
  // The size is rounded up to whole pieces: the text is 155 + 198 x 27 = 5501 bytes, which takes
  // 55 full pieces and one of a single byte, 56 calls including the first.
  EXPECT_EQ(calls, static_cast<int>((text.size() + 99) / 100));
  ASSERT_EQ(contents.rows.size(), 200u);
  EXPECT_EQ(contents.rows[199].uw, 389900);
  EXPECT_EQ(contents.skippedLines, 0u);
}

TEST_F(DataFileFollowing, ReplacedFileIsReadFromTheStart) {
  const std::string path = PathOf("run.dat");
  const std::string longer = std::string(kWorkedExample) + DataRowLine(120, 3000, 3000);
  // Each case leaves the reader a different sign of replacement. The first file is shorter than
  // what was read, the second has the same size but another channel digit near its start, and the
  // third has identical bytes, so only the identity of the file tells them apart.
  struct Case {
    const char* what;
    std::string replacement;
    bool newFile;
  } const cases[] = {
      {"shorter", DataHeader(7, 2011, 2, 3) + "n= 1\r\n", false},
      {"same length, other start",
       DataHeader(4, 2010, 6, 15) + longer.substr(DataHeader(4, 2010, 6, 15).size()), false},
      {"another file under the name", longer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, longer);
    DataFileContents contents;
    std::string problem;
    ReadDataFile(path.c_str(), contents, {}, &problem);
    // Renaming puts a different file under the name, whereas WriteFile truncates and rewrites the
    // existing one.
    if (c.newFile) {
      WriteFile(path + ".new", c.replacement);
      std::filesystem::rename(path + ".new", path);
    } else {
      WriteFile(path, c.replacement);
    }
    EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Reread);
    // The count starts again with the new file; if it ran on from the old one it would be larger
    // than the replacement.
    EXPECT_EQ(contents.bytesRead, c.replacement.size());
    EXPECT_EQ(contents.skippedLines, 0u);
  }
}

// Cut short in place (the same file, its first bytes unchanged, as a
// truncate(1) or an editor leaves it), then grown by rows of a new run: read
// from the start, with none of the rows cut away.
TEST_F(DataFileFollowing, FileTruncatedInPlaceIsReadFromTheStart) {
  const std::string path = PathOf("run.dat");
  std::string text = kWorkedExample;
  for (int row = 2; row < 20; ++row) {
    text += DataRowLine(row * 60, 3600 + row, 3700 + row);
  }
  WriteFile(path, text);
  DataFileContents contents;
  std::string problem;
  ASSERT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Grown);
  ASSERT_EQ(contents.rows.size(), 20u);
  // Cutting back to the 155 bytes of the sample removes the 18 added rows and leaves the start
  // untouched, so the smaller size is what gives the cut away.
  const std::size_t kept = std::string(kWorkedExample).size();
  ASSERT_GT(kept, 128u) << "the cut lies past the first bytes the reader compares";
  std::filesystem::resize_file(path, kept);
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(grown ? "then grown" : "cut");
    if (grown) {
      WriteFile(path, DataRowLine(120, 3000, 3100), true);
    }
    // The cut makes the first pass a Reread with two rows. The second pass continues from that new
    // state, so the appended row is ordinary growth and the third row is 3000.00, not one of those
    // cut away.
    EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem),
              grown ? DataReadResult::Grown : DataReadResult::Reread);
    EXPECT_EQ(contents.bytesRead, std::filesystem::file_size(path));
    ASSERT_EQ(contents.rows.size(), grown ? 3u : 2u);
    EXPECT_EQ(contents.rows.back().uc, grown ? 300000 : 365500);
    EXPECT_EQ(contents.skippedLines, 0u);
  }
}

TEST_F(DataFileFollowing, RefusalsSayWhyInOneLineAndKeepWhatWasRead) {
  const std::string path = PathOf("run.dat");
  WriteFile(path, kWorkedExample);
  DataFileContents contents;
  std::string problem;
  ReadDataFile(path.c_str(), contents, {}, &problem);
  std::filesystem::remove(path);
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Unreadable);
  EXPECT_NE(problem.find("run.dat"), std::string::npos);
  // A failed read leaves the contents as they were, so rows already loaded stay available after
  // the file has gone. The folder below is tried with the same contents for the same reason.
  EXPECT_EQ(contents.rows.size(), 2u);

  const std::string folder = PathOf("folder");
  std::filesystem::create_directory(folder);
  problem.clear();
  EXPECT_EQ(ReadDataFile(folder.c_str(), contents, {}, &problem), DataReadResult::Unreadable);
  EXPECT_EQ(problem, folder + ": a folder, not a data file");
  EXPECT_EQ(contents.rows.size(), 2u);
}

TEST_F(DataFileFollowing, NoHeaderAndNoRowInTheFirstBytesIsNotADataFile) {
  const std::string path = PathOf("noise.bin");
  // The noise is ten bytes longer than the part examined for a header or a row, and a line feed
  // every 61 bytes keeps its lines short, so it is refused for what it holds and not for lacking
  // line ends.
  std::string noise(kDataFileProbeBytes + 10, 'x');
  for (std::size_t i = 0; i < noise.size(); i += 61) {
    noise[i] = '\n';
  }
  // This text does hold a valid row, but only after the examined bytes, so it is refused like the
  // others.
  const std::string late = noise + DataRowLine(0, 1, 2);
  for (const std::string& text : {std::string(), std::string("hello\n"), noise, late}) {
    SCOPED_TRACE(text.size());
    WriteFile(path, text);
    DataFileContents contents;
    std::string problem;
    EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::NotDataFile);
    EXPECT_EQ(problem, path + ": not a data file");
  }
  // One valid row within the examined bytes is enough, even with no header and a line of other
  // text before it.
  WriteFile(path, "hello\n" + DataRowLine(0, 1, 2));
  DataFileContents contents;
  std::string problem;
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, {}, &problem), DataReadResult::Grown);
}

TEST_F(DataFileFollowing, FileTooLargeForTheMemoryLimitIsRefusedNamingItsSize) {
  const std::string path = PathOf("big.dat");
  std::string text = kWorkedExample;
  for (int row = 0; row < 1000; ++row) {
    text += DataRowLine(row, 1, 2);
  }
  WriteFile(path, text);
  DataFileContents contents;
  std::string problem;
  // The text is 155 + 1000 x 27 = 27155 bytes. It is refused under a limit of 8000 and accepted
  // under 20000, which is still less than its size, so the limit is not a plain cap on file bytes.
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, DataReadLimits{1 << 20, 8000}, &problem),
            DataReadResult::TooLarge);
  EXPECT_NE(problem.find(std::to_string(text.size()) + " bytes"), std::string::npos) << problem;
  EXPECT_TRUE(contents.rows.empty());
  // The same contents are used again: a refusal for size adds no rows and does not stop a later
  // read with a higher limit.
  EXPECT_EQ(ReadDataFile(path.c_str(), contents, DataReadLimits{1 << 20, 20000}, &problem),
            DataReadResult::Grown);
}

}  // namespace
