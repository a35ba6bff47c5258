// The 8 x 16 glyphs of the 256 code page 437 characters (from GNU Unifont,
// built into the program). Row 0 is the top; bit 7 of a row is its leftmost
// pixel.
#pragma once

#include <cstdint>

extern const std::uint8_t kGlyphs8x16[256][16];
