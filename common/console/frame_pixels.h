// Frame to pixels: the one place that turns the video memory into a
// picture, for every presenter. The headless presenter writes it as a PNG,
// the window converts its rows into the window's own pixel format, and the
// terminal scales it to the terminal's cells for its pixel protocols and
// its block symbols.
//
// Text mode is 640 x 400 pixels drawn with the 8 x 16 glyphs (blinking
// characters in their visible phase), graphics mode the 640 x 480
// framebuffer through the palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console/video_memory.h"

// The 16 pixel values of a palette in some 32-bit pixel format, also as
// four tables of one byte of each (for a byte shuffle).
struct PixelTable {
  std::uint32_t colors[16];
  alignas(16) std::uint8_t planes[4][16];
};

PixelTable MakePixelTable(const std::uint32_t (&colors)[16]);

// Palette indices to pixels (only the low 4 bits of an index count); the
// indices converted are kept in `keep`, as what a presenter shows.
void ConvertIndices(const std::uint8_t* in, std::uint8_t* keep, std::uint32_t* out, int n,
                    const PixelTable& t);

// One text cell of 8 x 16 pixels into `out` (`stride` pixels from one row
// to the next), its foreground and background from `colors` (any 32-bit
// pixel format); `hide_glyph` leaves the character out (a blinking one in
// its hidden phase), `cursor` draws the VGA's underline cursor over it.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
void PaintTextCell(TextCell cell, const std::uint32_t (&colors)[16], bool hide_glyph, bool cursor,
                   std::uint32_t* out, int stride);

// The screen as a PNG. Returns false with a message in `error` when the
// file cannot be written or libpng cannot be loaded.
bool WriteScreenPng(const VideoMemory& video, const std::string& path, std::string* error);
// The same picture as RGB bytes, row by row; sets width and height.
std::vector<std::uint8_t> RenderScreen(const VideoMemory& video, int& width, int& height);

// The graphics framebuffer scaled to 80 x 25 cells of cell_w x cell_h
// pixels each, the picture under each text cell (a tile) landing exactly in
// that cell, so that any block of cells can be drawn on its own. Where
// several framebuffer pixels fall on one pixel, a colour other than the
// background (index 0) wins, so that thin lines and small text survive.
class FrameScaler {
 public:
  FrameScaler(int cell_w, int cell_h);
  int cell_w() const { return cell_w_; }
  int cell_h() const { return cell_h_; }
  // Writes the cells col0 .. col0 + cols - 1, row0 .. row0 + rows - 1 as
  // RGBA bytes (alpha 255), row by row, into `out`.
  void Render(const VideoMemory& video, int col0, int row0, int cols, int rows,
              std::vector<std::uint8_t>& out) const;
  // The same as palette indices, one byte a pixel.
  void RenderIndices(const VideoMemory& video, int col0, int row0, int cols, int rows,
                     std::vector<std::uint8_t>& out) const;
  // The same from a framebuffer of the screen's size.
  using Framebuffer = std::uint8_t[kGraphicsHeight][kGraphicsWidth];
  void RenderIndices(const Framebuffer& framebuffer, int col0, int row0, int cols, int rows,
                     std::vector<std::uint8_t>& out) const;

 private:
  int cell_w_, cell_h_;
  // For each pixel column of a cell: the first framebuffer column and how
  // many (from the cell's left edge).
  std::vector<std::uint8_t> x_first_, x_count_;
  // For each tile row and pixel row of a cell: the first framebuffer row and
  // how many.
  std::vector<std::int16_t> y_first_;
  std::vector<std::uint8_t> y_count_;
};
