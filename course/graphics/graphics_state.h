// The graphics library's own state and the pixel helpers that its drawing
// and text halves share. Not for use outside course/graphics.
#pragma once

#include <cstdint>

#include "common/console/video_memory.h"
#include "course/graphics/graphics.h"

struct GraphState {
  bool driver_registered = false;
  bool font_registered = false;
  bool initialized = false;  // InitGraph has run and CloseGraph has not
  bool in_graphics = false;  // the screen is in graphics mode
  int result = grOk;

  int color = 15;
  int bk_color = 0;
  std::uint8_t ega_palette[16] = {};

  int fill_pattern = SolidFill;
  int fill_color = 15;
  std::uint8_t user_pattern[8] = {};

  int line_style = SolidLn;
  std::uint16_t line_pattern = 0xFFFF;
  int thickness = NormWidth;
  int write_mode = CopyPut;

  // The view port in screen coordinates, and the clipping rectangle that
  // follows from it (the view port with clipping on, else the screen).
  int vx1 = 0, vy1 = 0, vx2 = kGraphicsWidth - 1, vy2 = kGraphicsHeight - 1;
  bool clip = true;
  int cx1 = 0, cy1 = 0, cx2 = kGraphicsWidth - 1, cy2 = kGraphicsHeight - 1;

  int cp_x = 0, cp_y = 0;  // current position, view port coordinates

  int font = DefaultFont;
  int direction = HorizDir;
  int char_size = 1;
  int horiz = LeftText;
  int vert = TopText;
  int user_mult_x = 1, user_div_x = 1, user_mult_y = 1, user_div_y = 1;

  ArcCoordsType arc = {};

  // The framebuffer being drawn on, taken when graphics mode is entered.
  std::uint8_t (*framebuffer)[kGraphicsWidth] = nullptr;
  VideoMemory* video = nullptr;
};

extern GraphState g_graph;
inline GraphState& Graph() {
  return g_graph;
}

// True in graphics mode; otherwise records grNoInitGraph.
bool GraphReady();
// Records an error for GraphResult.
void SetGraphError(int code);

// Sets a pixel at screen coordinates when it lies in the clipping
// rectangle, copying or XOR-ing the colour.
inline void PlotScreen(int sx, int sy, int color, bool xor_mode = false) {
  GraphState& g = Graph();
  if (sx < g.cx1 || sx > g.cx2 || sy < g.cy1 || sy > g.cy2) return;
  std::uint8_t& px = g.framebuffer[sy][sx];
  px = static_cast<std::uint8_t>((xor_mode ? px ^ color : color) & 0x0F);
  g.video->MarkPixel(sx, sy);
}

// A line between screen points, both ends included, in `color`, with the
// given 16-bit style pattern and thickness (1 or 3).
void DrawScreenLine(int x1, int y1, int x2, int y2, int color, std::uint16_t pattern, int thickness,
                    bool xor_mode);

// The text runs inside an image taken by GetImage are remembered with the
// image (by its place in memory and its contents), so that PutImage of
// that image brings them back: a menu that saved the screen under it puts
// the readouts back when it closes.
void KeepImageText(const void* bitmap, int x1, int y1, int x2, int y2);
void RestoreImageText(const void* bitmap, int x, int y);
