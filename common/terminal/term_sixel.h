// A picture of palette indices as a sixel image, exactly: each pixel in
// its own colour of the 16 (no resampling, no colour reduction), for the
// terminal's pixel mode on sixel terminals.
//
// A sixel image is drawn in bands of six pixel rows. A picture whose height
// is not a multiple of six leaves the rest of its last band transparent
// (the image's background is transparent, and those pixels are never
// painted), so the terminal's pixels below the picture stay as they are.
#pragma once

#include <cstdint>
#include <string>

#include "common/console/video_memory.h"

// Appends the sixel image (DCS ... ST) of the `width` x `height` indices
// (row by row; only the low 4 bits count) in the colours of `palette`.
void AppendSixelImage(const std::uint8_t* indices, int width, int height,
                      const RgbColor (&palette)[16], std::string& out);
