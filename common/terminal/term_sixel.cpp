// Sixel images of palette indices. See term_sixel.h.
//
// Each band of six rows is written colour by colour: for every colour used
// in the band, a "#n" and one sixel character per column (the six bits of
// that column that have the colour), with runs of the same character
// counted ("!12~"); "$" goes back to the band's start for the next colour,
// "-" on to the next band. Blank columns at the end of a colour's line are
// left out.
#include "common/terminal/term_sixel.h"

#include <algorithm>
#include <vector>

namespace {

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// A colour channel 0-255 as the percentage sixel colours are given in.
int Percent(std::uint8_t v) {
  return (v * 100 + 127) / 255;
}

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

void AppendSixelImage(const std::uint8_t* indices, int width, int height,
                      const RgbColor (&palette)[16], std::string& out) {
  if (width <= 0 || height <= 0) return;
  // Transparent background (P2 = 1), square pixels, the image's size.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  bool used[16] = {};
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
    used[indices[i] & 0x0F] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    out += '#';
    AppendNumber(out, c);
    out += ";2;";
    AppendNumber(out, Percent(palette[c].r));
    out += ';';
    AppendNumber(out, Percent(palette[c].g));
    out += ';';
    AppendNumber(out, Percent(palette[c].b));
  }
  // The six bits of each column of the band, for each colour.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(16) * width);
  for (int top = 0; top < height; top += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    bool in_band[16] = {};
    const int rows = std::min(6, height - top);
    for (int k = 0; k < rows; ++k) {
      const std::uint8_t* row = indices + static_cast<std::size_t>(top + k) * width;
      for (int x = 0; x < width; ++x) {
        int c = row[x] & 0x0F;
        bits[static_cast<std::size_t>(c) * width + x] |= static_cast<std::uint8_t>(1 << k);
        in_band[c] = true;
      }
    }
    if (top > 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!in_band[c]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(out, c);
      const std::uint8_t* line = bits.data() + static_cast<std::size_t>(c) * width;
      int end = width;
      while (end > 0 && line[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        AppendRun(out, static_cast<char>(63 + line[x]), run);
        x += run;
      }
    }
  }
  out += "\x1b\\";
}
