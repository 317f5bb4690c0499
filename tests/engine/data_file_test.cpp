/*
 * Checks the exact text of the data file's lines and rows, line ends included, and the number
 * formatting beneath them. Numbers given a width are padded on the left up to it and grow past it
 * when they need more, which is why neighbouring fields may touch. The last tests build a SinkText
 * directly and show that it stops growing at its capacity.
 */
#include "engine/data_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/number_formats.h"

namespace {

TEST(DataFileTest, HeaderPiecesAreTheFixedLines) {
  EXPECT_STREQ(ChannelPiece(3).text, "Canal N 3\r\n");
  EXPECT_STREQ(ChannelPiece(10).text, "Canal N 10\r\n");
  EXPECT_STREQ(FixedLinesPiece().text,
               "71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n");
  EXPECT_STREQ(DatePiece({2010, 6, 15}).text, "2010\r\n6\r\n15\r\n");
  EXPECT_STREQ(DatePiece({2010, 6, 5}).text, "2010\r\n6\r\n5\r\n");
  EXPECT_STREQ(CycleLine(1).text, "n= 1\r\n");
  EXPECT_STREQ(CycleLine(12345).text, "n= 12345\r\n");
}

// The number has a field of seven: 500.00 gets one space, 1500.00 fills it and -1000.00 widens it.
// 2.675 comes out as 2.67 because the nearest double lies just below it.
TEST(DataFileTest, StepLinesFollowTheWordWithoutASpaceOnceTheFieldIsFull) {
  const struct {
    StepKind kind;
    double current;
    const char* line;
  } cases[] = {
      {StepKind::Charge, 500, "charge 500.00\r\n"},
      {StepKind::Charge, 1500, "charge1500.00\r\n"},
      {StepKind::Charge, 1000, "charge1000.00\r\n"},
      {StepKind::Charge, -500, "charge-500.00\r\n"},
      {StepKind::Charge, -99.5, "charge -99.50\r\n"},
      {StepKind::Charge, 2.675, "charge   2.67\r\n"},
      {StepKind::Charge, 123456.789, "charge123456.79\r\n"},
      {StepKind::Discharge, 250, "discharge 250.00\r\n"},
      {StepKind::Discharge, -1000, "discharge-1000.00\r\n"},
      {StepKind::Idle, 500, "idle\r\n"},
      {StepKind::Stop, 500, ""},
      {StepKind::Cycle, 500, ""},
      {static_cast<StepKind>(7), 500, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_STREQ(StepLine(c.kind, c.current).text, c.line);
  }
}

// The fields are 9, 8 and 8 wide. 86400 followed by 10000.00 leaves no gap, so a reader must split
// by position; 1234567890 has ten digits and shifts the rest by one.
TEST(DataFileTest, RowFieldsAreKeptApartByTheirWidthsAlone) {
  const struct {
    int32_t elapsed;
    double uc;
    double uw;
    const char* row;
  } cases[] = {
      {0, 3650.25, 3702.5, "        0 3650.25 3702.50\r\n"},
      {60, 3655, 3710.75, "       60 3655.00 3710.75\r\n"},
      {86400, 10000, 9999.994, "    8640010000.00 9999.99\r\n"},
      {123456789, -12.345, 99999.999, "123456789  -12.35100000.00\r\n"},
      {1234567890, 0, -0.001, "1234567890    0.00   -0.00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(DataRow(c.elapsed, c.uc, c.uw).text, c.row);
  }
}

// 4200.00 fills the hold line's field of seven, while 950.00 gets a space. The current is an added
// fourth field of eight, so -12345.68, nine characters, lengthens the row.
TEST(DataFileTest, HoldLinesGiveTheHeldVoltageAndHoldRowsTheMeasuredCurrent) {
  EXPECT_STREQ(HoldLine(4200).text, "hold4200.00\r\n");
  EXPECT_STREQ(HoldLine(2999.994).text, "hold2999.99\r\n");
  EXPECT_STREQ(HoldLine(950).text, "hold 950.00\r\n");
  EXPECT_STREQ(HoldLine(10000).text, "hold10000.00\r\n");
  const struct {
    double current;
    const char* row;
  } cases[] = {
      {487.126, "      120 4230.50 4200.00  487.13\r\n"},
      {-25.004, "      120 4230.50 4200.00  -25.00\r\n"},
      {0, "      120 4230.50 4200.00    0.00\r\n"},
      {-12345.678, "      120 4230.50 4200.00-12345.68\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const SinkText row = HoldRow(120, 4230.5, 4200, c.current);
    EXPECT_STREQ(row.text, c.row);
    // The first 25 characters are the data row of every other kind.
    EXPECT_EQ(std::string(row.text, 25), std::string(DataRow(120, 4230.5, 4200).text, 25));
  }
}

TEST(NumberFormatsTest, IntegersRightAlignAndWidenWhenTheyMust) {
  SinkText text = EmptySinkText();
  AppendInteger(text, 42, 5);
  AppendInteger(text, -7, 3);
  AppendInteger(text, 123456, 3);
  // The lowest int is written as a difference because 2147483648 by itself does not fit an int.
  // The pieces are 5, 3, 6 and 11 characters, 25 together.
  AppendPlain(text, -2147483647 - 1);
  EXPECT_STREQ(text.text, "   42 -7123456-2147483648");
  EXPECT_EQ(text.length, 25);
}

TEST(NumberFormatsTest, TextStopsAtTheSinkCapacity) {
  SinkText text = EmptySinkText();
  // 1e300 with two decimals needs 304 characters, more than the text holds; it is cut at the
  // capacity, and the null still follows.
  AppendFixed2(text, 1e300, 7);
  EXPECT_EQ(text.length, kSinkTextCapacity);
  EXPECT_EQ(std::string(text.text).size(), static_cast<size_t>(kSinkTextCapacity));
  AppendLineEnd(text);
  EXPECT_EQ(text.length, kSinkTextCapacity);
}

}  // namespace
