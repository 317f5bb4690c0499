/*
 * Draws rectangles, lines, dashes and bitmap text into a pixel array in memory. Each of them ends
 * in SetPixel, which drops what lies outside the clip, so the clip has to stay within the raster:
 * MakeRaster, SetClip and ClipToWhole see to that, and code that writes `clip` itself takes over
 * the duty. PixelAt reads without regard to the clip.
 */
#include "viewer/raster.h"

#include <algorithm>
#include <cstdlib>

#include "viewer/bitmap_font.h"

namespace {

// What an unprintable character shows: an empty box.
constexpr uint8_t kUnknownGlyph[kGlyphWidth] = {0x7F, 0x41, 0x41, 0x41, 0x7F};

}  // namespace

// A negative size counts as 0 and gives a raster without pixels, whose empty clip lets no drawing
// through.
Raster MakeRaster(int width, int height, uint32_t colour) {
  Raster raster;
  raster.width = std::max(width, 0);
  raster.height = std::max(height, 0);
  raster.pixels.assign(
      static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height), colour);
  ClipToWhole(raster);
  return raster;
}

void SetClip(Raster& raster, RasterClip clip) {
  // On a 100 × 50 raster the clip {-5, 0, 500, 10} becomes {0, 0, 100, 10}.
  raster.clip =
      RasterClip{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, raster.width),
                 std::min(clip.bottom, raster.height)};
}

void ClipToWhole(Raster& raster) { raster.clip = RasterClip{0, 0, raster.width, raster.height}; }

void SetPixel(Raster& raster, int x, int y, uint32_t colour) {
  if (x >= raster.clip.left && y >= raster.clip.top && x < raster.clip.right &&
      y < raster.clip.bottom) {
    raster.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.width) +
                  static_cast<std::size_t>(x)] = colour;
  }
}

// Outside the raster the answer is 0, the same as a black pixel's.
uint32_t PixelAt(const Raster& raster, int x, int y) {
  if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) {
    return 0;
  }
  return raster.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.width) +
                       static_cast<std::size_t>(x)];
}

void FillRectangle(Raster& raster, int x, int y, int width, int height, uint32_t colour) {
  const int left = std::max(x, raster.clip.left);
  const int top = std::max(y, raster.clip.top);
  const int right = std::min(x + width, raster.clip.right);
  const int bottom = std::min(y + height, raster.clip.bottom);
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      SetPixel(raster, column, row, colour);
    }
  }
}

// Bresenham's line, both ends drawn. From (0, 0) to (3, 1) dx is 3, dy is -1 and the error starts
// at 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
void DrawLine(Raster& raster, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    SetPixel(raster, x0, y0, colour);
    if (x0 == x1 && y0 == y1) {
      return;
    }
    // Taken before `error` changes, because both tests below need the same value.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

void DrawDashedVerticalLine(Raster& raster, int x, int top, int bottom, int dash, uint32_t colour) {
  for (int y = top; y <= bottom; ++y) {
    // With a dash of 3, rows 0 to 2 are drawn and 3 to 5 left out; `dash` must be at least 1.
    if (((y - top) / dash) % 2 == 0) {
      SetPixel(raster, x, y, colour);
    }
  }
}

void DrawText(Raster& raster, int x, int y, std::string_view text, uint32_t colour) {
  for (char c : text) {
    const uint8_t* columns = GlyphColumns(c);
    if (columns == nullptr) {
      columns = kUnknownGlyph;
    }
    for (int column = 0; column < kGlyphWidth; ++column) {
      for (int row = 0; row < kGlyphHeight; ++row) {
        // A glyph is stored by columns, the lowest bit being the top row.
        if ((columns[column] >> row) & 1) {
          SetPixel(raster, x + column, y + row, colour);
        }
      }
    }
    x += kGlyphAdvance;
  }
}

int TextWidth(std::string_view text) {
  // Three characters take 3 * 6 - 1 = 17 pixels: the blank column after the last is not counted.
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}
