// The built-in 5×7 font, with a row below for descenders: one glyph per
// printable ASCII character.
#pragma once

#include <cstdint>

// Five columns from the left, bit 0 the top row, bit 7 the descender row; NULL outside 0x20..0x7E.
const uint8_t* GlyphColumns(char c);
