// A software picture the plot is drawn into, for the screen and for PNG files
// alike: pixels 0x00RRGGBB, rows from the top.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The rectangle drawing may change, right and bottom excluded.
struct RasterClip {
  int left;
  int top;
  int right;
  int bottom;
};

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  RasterClip clip{0, 0, 0, 0};
};

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 8;  // seven rows and one for descenders
inline constexpr int kGlyphAdvance = 6;  // one blank column between characters

// The clip is the whole raster.
Raster MakeRaster(int width, int height, uint32_t colour);
// Drawing outside `clip` (and outside the raster) changes nothing.
void SetClip(Raster& raster, RasterClip clip);
void ClipToWhole(Raster& raster);
void SetPixel(Raster& raster, int x, int y, uint32_t colour);
uint32_t PixelAt(const Raster& raster, int x, int y);
void FillRectangle(Raster& raster, int x, int y, int width, int height, uint32_t colour);
// Walked pixel by pixel: keep the ends near the raster.
void DrawLine(Raster& raster, int x0, int y0, int x1, int y1, uint32_t colour);
// Every other `dash` pixels drawn.
void DrawDashedVerticalLine(Raster& raster, int x, int top, int bottom, int dash, uint32_t colour);
// Text in the built-in font, its top-left corner at (x, y); characters
// outside printable ASCII are drawn as a small box.
void DrawText(Raster& raster, int x, int y, std::string_view text, uint32_t colour);
int TextWidth(std::string_view text);
