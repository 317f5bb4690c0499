/*
 * Encodes a raster as a PNG file in memory, with the pixels stored and not compressed, so the
 * result takes a little over three bytes a pixel. EncodePng writes the signature and then the
 * chunks IHDR, IDAT and IEND in the order PNG demands. The pixels pass through ScanLines, which
 * lays out the rows, and StoredZlibStream, which wraps them as zlib data; PutChunk frames each
 * chunk with its length and checksum.
 */
#include "viewer/png_writer.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr std::size_t kLargestStoredBlock = 65535;
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
constexpr uint32_t kAdlerModulus = 65521;
constexpr uint8_t kFilterNone = 0;

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

// Taking the remainder at every byte keeps both sums below 65521, so they cannot overflow and fit
// 16 bits each. The single byte 0x61 gives a = b = 98, hence 0x00620062.
uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return (b << 16) | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// The length counts the data alone, while the checksum covers type and data. The type's place is
// kept as an index because the insertions may move the vector's memory.
void PutChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// Each row: the filter byte, then red, green, blue per pixel.
std::vector<uint8_t> ScanLines(const Raster& raster) {
  std::vector<uint8_t> lines;
  lines.reserve(static_cast<std::size_t>(raster.height) *
                (1 + 3 * static_cast<std::size_t>(raster.width)));
  for (int y = 0; y < raster.height; ++y) {
    lines.push_back(kFilterNone);
    for (int x = 0; x < raster.width; ++x) {
      const uint32_t pixel = PixelAt(raster, x, y);
      lines.push_back(static_cast<uint8_t>(pixel >> 16));
      lines.push_back(static_cast<uint8_t>(pixel >> 8));
      lines.push_back(static_cast<uint8_t>(pixel));
    }
  }
  return lines;
}

std::vector<uint8_t> StoredZlibStream(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> stream(kZlibHeader, kZlibHeader + 2);
  std::size_t at = 0;
  // Runs at least once, so empty data still gets the final block a deflate stream must have. 70000
  // bytes become a block of 65535 and a last one of 4465.
  do {
    const std::size_t length = std::min(kLargestStoredBlock, data.size() - at);
    const bool last = at + length == data.size();
    stream.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    stream.push_back(static_cast<uint8_t>(length));
    stream.push_back(static_cast<uint8_t>(length >> 8));
    // A stored block repeats its length inverted, low byte first: 4465 is 0x1171 and is written 71
    // 11 8E EE. The Adler sum at the end is high byte first.
    stream.push_back(static_cast<uint8_t>(~length));
    stream.push_back(static_cast<uint8_t>(~length >> 8));
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  PutBigEndian(stream, Adler32(data));
  return stream;
}

}  // namespace

// The table is built on the first call and then kept. The value is inverted at the start and at
// the end, so empty input gives 0.
uint32_t Crc32(const uint8_t* data, std::size_t length) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> EncodePng(const Raster& raster) {
  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(raster.width));
  PutBigEndian(header, static_cast<uint32_t>(raster.height));
  // The three zeros are the compression method, the filter method and no interlacing.
  header.insert(header.end(), {kBitDepth, kColourTypeRgb, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", StoredZlibStream(ScanLines(raster)));
  PutChunk(out, "IEND", {});
  return out;
}
