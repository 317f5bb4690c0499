// Pictures onto cairo surfaces: PNG, SVG and PDF files, and pixels for the
// window's bitmap, all from the same drawing.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

enum class PictureFormat { Png, Svg, Pdf };

using Drawing = std::function<void(cairo_t*)>;

bool WritePicture(const char* path, PictureFormat format, int width, int height,
                  const Drawing& drawing, std::string* problem);
// width x height pixels, rows from the top, each 0x00RRGGBB.
std::vector<DWORD> RenderPixels(int width, int height, const Drawing& drawing);
