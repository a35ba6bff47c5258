// The two fonts of the graphics library, built into the program from
// Debian's font data by tools/graphfonts at build time.
//
// The default font: an 8 x 8 bitmap for each of the 256 code page 437
// codes. Row 0 is the top; bit 7 of a row is its leftmost pixel.
//
// The small stroked font "LITT": each glyph is a list of points in font
// units, x to the right from the glyph's left edge, y downwards from the
// baseline (so capitals reach up to -kLittCapHeight), and an advance width.
// A point either moves the pen or draws a line to it from the last point.
//
// The stroked glyphs come from the Hershey fonts. The Hershey Fonts were
// originally created by Dr. A. V. Hershey while working at the U. S.
// National Bureau of Standards. The format of the Font data in this
// distribution was originally created by James Hurt, Cognition, Inc.,
// 900 Technology Park Drive, Billerica, MA 01821 (mit-eddie!ci-dandelion!hurt).
#pragma once

#include <cstdint>

extern const std::uint8_t kGlyphs8x8[256][8];

struct StrokePoint {
  std::int8_t x;
  std::int8_t y;
  std::uint8_t draw;  // 0: the pen moves here; 1: a line is drawn to here
};

struct StrokeGlyph {
  std::uint16_t first;  // index of the first point in kLittPoints
  std::uint16_t count;  // number of points
  std::uint8_t width;   // advance width; 0 for a code the font lacks
};

// Height of the capitals above the baseline and depth of the descenders
// below it, in font units.
constexpr int kLittCapHeight = 21;
constexpr int kLittDescent = 7;

extern const StrokePoint kLittPoints[];
extern const StrokeGlyph kLittGlyphs[256];
