// PNG files from a raster: 8-bit RGB, no interlace, the image data in stored
// (uncompressed) deflate blocks of a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/raster.h"

// `raster` at least 1 × 1: a PNG picture cannot be empty.
std::vector<uint8_t> EncodePng(const Raster& raster);
// The CRC-32 of PNG chunks (also zip's), for checking them.
uint32_t Crc32(const uint8_t* data, std::size_t length);
