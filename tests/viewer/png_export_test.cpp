// The plot as a PNG file: a valid file (signature, header, checksums) whose
// pixels are the plot's, decoded here from its stored deflate blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/plot_drawing.h"
#include "viewer/png_writer.h"

namespace {

// The picture has 240 lines of 961 bytes, 230640 in all, which is already more than one stored
// deflate block can hold.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// PNG and the zlib checksum store numbers high byte first: 00 00 01 40 is 320. Bytes are widened
// before the shift, since a byte of 0x80 or more moved up by 24 would not fit a signed int. The
// caller must make sure four bytes remain.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, std::size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

struct DecodedPng {
  std::vector<std::string> chunkTypes;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> header;     // IHDR's data
  std::vector<uint8_t> scanLines;  // inflated IDAT
};

// Walks the chunks checking each CRC, and inflates stored blocks only.
DecodedPng Decode(const std::vector<uint8_t>& png) {
  DecodedPng decoded;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<uint8_t> stream;
  std::size_t at = 8;
  // Twelve bytes is the smallest chunk: four each for length, type and CRC, with no data.
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + length, png.size());
    // The CRC covers the type and the data but not the length, hence the start at `at + 4` and the
    // four extra bytes.
    EXPECT_EQ(BigEndian(png, at + 8 + length), Crc32(png.data() + at + 4, length + 4))
        << "CRC of " << type;
    const auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
    if (type == "IHDR") {
      decoded.header.assign(data, data + length);
    } else if (type == "IDAT") {
      // IDAT chunks together form one zlib stream that may be cut anywhere, so they are joined
      // before inflating.
      stream.insert(stream.end(), data, data + length);
    }
    decoded.chunkTypes.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  // Width and height stay 0 if the header has the wrong length, so the size checks of the test
  // fail instead of reading past the end.
  if (decoded.header.size() == 13) {
    decoded.width = BigEndian(decoded.header, 0);
    decoded.height = BigEndian(decoded.header, 4);
  }
  // The least a stream can hold: two bytes of zlib header, five of block header and four of
  // checksum.
  EXPECT_GE(stream.size(), 2u + 5u + 4u);
  EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0) << "zlib header check";
  std::size_t block = 2;
  bool last = false;
  while (!last && block + 5 <= stream.size()) {
    // Bit 0 marks the last block and bits 1 and 2 give its type, 0 being stored. Stored blocks end
    // on a byte boundary, so the next block header starts at a whole byte.
    last = (stream[block] & 1) != 0;
    EXPECT_EQ(stream[block] & 6, 0) << "stored block";
    // Deflate writes these two numbers low byte first, unlike the rest of the file. The second is
    // the complement of the first: 0xFFFF goes with 0.
    const unsigned length = stream[block + 1] | (stream[block + 2] << 8);
    const unsigned check = stream[block + 3] | (stream[block + 4] << 8);
    EXPECT_EQ(length ^ 0xFFFF, check);
    decoded.scanLines.insert(decoded.scanLines.end(),
                             stream.begin() + static_cast<std::ptrdiff_t>(block + 5),
                             stream.begin() + static_cast<std::ptrdiff_t>(block + 5 + length));
    block += 5 + length;
  }
  EXPECT_TRUE(last);
  // The checksum is taken over the inflated bytes, with `a` updated before `b`. A single zero byte
  // gives a = 1 and b = 1, that is 0x00010001.
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : decoded.scanLines) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // After the last block only the four checksum bytes may remain.
  EXPECT_EQ(block + 4, stream.size());
  EXPECT_EQ(BigEndian(stream, block), (b << 16) | a) << "Adler-32";
  return decoded;
}

uint32_t PixelOf(const DecodedPng& png, int x, int y) {
  // Each line has one filter byte before its pixels. At width 320, pixel (319, 239) starts at 239
  // x 961 + 1 + 957 = 230637, the last three of the 230640 bytes. Filter 0 means the bytes are the
  // colours themselves.
  const std::size_t row = static_cast<std::size_t>(y) * (1 + 3 * png.width);
  EXPECT_EQ(png.scanLines[row], 0) << "filter none";
  const std::size_t at = row + 1 + 3 * static_cast<std::size_t>(x);
  return (uint32_t{png.scanLines[at]} << 16) | (uint32_t{png.scanLines[at + 1]} << 8) |
         png.scanLines[at + 2];
}

// There is one row a minute, so a row's index is its minute. Uc climbs from 3000 to 3600 mV and Uw
// from 4000 to 4240 mV, so the curves never meet.
DataFileContents TwoHourRun() {
  DataFileContents contents;
  std::string text = DataHeader(2, 2026, 12, 22) + "n= 1\r\ncharge 500.00\r\n";
  for (int minute = 0; minute <= 120; ++minute) {
    text += DataRowLine(minute * 60, 3000 + minute * 5, 4000 + minute * 2);
  }
  ParseDataLines(contents, text);
  return contents;
}

TEST(PngExport, FileIsValidAndHoldsThePlotsPixels) {
  const DataFileContents contents = TwoHourRun();
  const PlotView view = FitAll(contents);
  const Raster plot = DrawPlot(contents, view, kWidth, kHeight, "test");
  const DecodedPng png = Decode(EncodePng(plot));

  EXPECT_EQ(png.chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(png.width, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(png.height, static_cast<uint32_t>(kHeight));
  ASSERT_EQ(png.header.size(), 13u);
  EXPECT_EQ(png.header[8], 8) << "bit depth";
  EXPECT_EQ(png.header[9], 2) << "RGB";
  ASSERT_EQ(png.scanLines.size(), static_cast<std::size_t>(kHeight) * (1 + 3 * kWidth));

  EXPECT_EQ(PixelOf(png, kWidth - 1, kHeight - 1), kBackgroundColour);
  // The frame must be built from the same contents, view and size as the plot, or the columns and
  // rows below would point elsewhere.
  const PlotFrame frame = PlotFrameFor(contents, view, kWidth, kHeight);
  // Row 90 lies at 1.5 h with Uc 3450 and Uw 4180 mV, away from the ends of both curves.
  const DataRow& middle = contents.rows[90];
  EXPECT_EQ(PixelOf(png, ColumnOf(frame, RowHours(middle)), RowOf(frame, middle.uc)), kUcColour);
  EXPECT_EQ(PixelOf(png, ColumnOf(frame, RowHours(middle)), RowOf(frame, middle.uw)), kUwColour);
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      if (PixelOf(png, x, y) != plot.pixels[static_cast<std::size_t>(y * kWidth + x)]) {
        // FAIL leaves the test at the first difference, so a wrong picture gives one message and
        // not up to 76800.
        FAIL() << "pixel " << x << "," << y << " differs from the plot";
      }
    }
  }
}

TEST(PngExport, LargePictureSpansSeveralStoredBlocks) {
  // The three colour bytes differ, so swapped channels would show. The 360300 bytes of lines need
  // six blocks, as a block's 16-bit length allows at most 65535.
  const Raster plot = MakeRaster(400, 300, 0x123456);
  const DecodedPng png = Decode(EncodePng(plot));
  EXPECT_EQ(png.scanLines.size(), 300u * (1 + 3 * 400));
  EXPECT_EQ(PixelOf(png, 399, 299), 0x123456u);
}

TEST(PngExport, PlotMarksCyclesAndSteps) {
  DataFileContents contents;
  ParseDataLines(contents, DataHeader(1, 2026, 1, 1) + "n= 1\r\ncharge 500.00\r\n" +
                               DataRowLine(0, 3000, 3100) + DataRowLine(3600, 3500, 3600) +
                               "idle\r\n" + DataRowLine(7200, 3400, 3500) + "n= 2\r\n" +
                               "charge 500.00\r\n" + DataRowLine(10800, 3000, 3100) +
                               DataRowLine(14400, 3500, 3600));
  const PlotView view = FitAll(contents);
  const Raster plot = DrawPlot(contents, view, kWidth, kHeight, "");
  const PlotFrame frame = PlotFrameFor(contents, view, kWidth, kHeight);
  // "n= 2" is followed by the row at 10800 s and "idle" by the one at 7200 s, so their lines stand
  // at 3 h and 2 h.
  const int cycleTwo = ColumnOf(frame, 3.0);
  const int idle = ColumnOf(frame, 2.0);
  const int below = frame.bottom - 2;
  EXPECT_NE(PixelAt(plot, cycleTwo, below), kBackgroundColour) << "the cycle's line";
  EXPECT_EQ(PixelAt(plot, cycleTwo, frame.top - 1), PixelAt(plot, cycleTwo, below))
      << "a cycle line reaches above the plot area";
  // Counts colour changes between vertical neighbours in one column. A dashed line changes at both
  // ends of every dash. On a solid line only what crosses it adds changes, and two curves give at
  // most four, which fits the limit of 6.
  const auto changesDown = [&](int x) {
    int changes = 0;
    for (int y = frame.top + 40; y < frame.bottom; ++y) {
      changes += PixelAt(plot, x, y) != PixelAt(plot, x, y + 1) ? 1 : 0;
    }
    return changes;
  };
  EXPECT_GT(changesDown(idle), 20) << "a step's line is dashed";
  EXPECT_LT(changesDown(cycleTwo), 6) << "a cycle's line is solid";
}

TEST(PngExport, OnlyRowOfARunIsShown) {
  DataFileContents contents;
  // A single row has no time span and no second point to draw a line to, so it needs its own
  // handling to be visible. No cycle or step line stands in the text that could be mistaken for
  // it.
  ParseDataLines(contents, DataHeader(1, 2026, 1, 1) + DataRowLine(0, 3000, 3100));
  const PlotView view = FitAll(contents);
  const Raster plot = DrawPlot(contents, view, kWidth, kHeight, "");
  const PlotFrame frame = PlotFrameFor(contents, view, kWidth, kHeight);
  for (const auto& [value, colour] : {std::pair{3000.0, kUcColour}, std::pair{3100.0, kUwColour}}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(PixelAt(plot, frame.left + 1, RowOf(frame, value)), colour);
  }
}

TEST(PngExport, ZoomingOutNeverNarrowsTheView) {
  DataFileContents contents;
  // 1700000000 s is about 472222 h, far longer than an ordinary run.
  ParseDataLines(contents, DataHeader(1, 2026, 1, 1) + DataRowLine(0, 3000, 3100) +
                               "1700000000 3500.00 3600.00\r\n");
  const PlotView all = FitAll(contents);
  ASSERT_GT(all.spanHours, 470000.0);
  // Equality is allowed because a view of everything may have no wider one to go to; it must just
  // not shrink. After two steps in there is room, so the next check demands a real increase.
  EXPECT_GE(ZoomedOut(all).spanHours, all.spanHours);
  EXPECT_GT(ZoomedOut(ZoomedIn(ZoomedIn(all))).spanHours, ZoomedIn(ZoomedIn(all)).spanHours);
}

}  // namespace
