// The graphics library: modes, registration, colours, styles, view ports,
// and every shape except text (graph_text.cpp).
//
// All drawing goes through PlotScreen, which clips to the view port (or the
// screen) and writes palette indices into the shared framebuffer; each call
// that changes the screen bumps the video memory's generation once at its
// end. Lines use Bresenham's steps, so both end points are set and a line
// drawn twice in XOR mode leaves the screen as it was. Curves come from the
// midpoint ellipse walk; filled shapes are filled row by row and outlined
// afterwards. Coordinates are held to the PC's 16-bit range, which also
// bounds the work that one call can do.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "course/graphics/graphics_state.h"

const GraphLinkedImage EgaVgaDriverProc = {{'K', 'V', 'G', 'R', 'D', 'R', 'V', '\0'},
                                           {'E', 'G', 'A', 'V', 'G', 'A', '\0', '\0'}};
const GraphLinkedImage SmallFontProc = {{'K', 'V', 'G', 'R', 'F', 'N', 'T', '\0'},
                                        {'L', 'I', 'T', 'T', '\0', '\0', '\0', '\0'}};

namespace {

constexpr std::uint8_t kDefaultEgaPalette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};

// The fill patterns 0 to 11, eight rows of eight pixels, bit 7 leftmost.
constexpr std::uint8_t kFillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // thin slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // thin backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // square hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaved
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// The 16-bit patterns of the predefined line styles.
constexpr std::uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xF8E4, 0xF8F8};

constexpr int kMaxPolyPoints = 1024;
constexpr int kFloodStackSize = 16384;

int Clamp16(int v) {
  return std::clamp(v, -32768, 32767);
}
int ClampRadius(int r) {
  return std::clamp(r, 0, 32767);
}

RgbColor EgaToRgb(int ega) {
  auto level = [ega](int two_thirds_bit, int one_third_bit) {
    return static_cast<std::uint8_t>(((ega >> two_thirds_bit) & 1) * 0xAA +
                                     ((ega >> one_third_bit) & 1) * 0x55);
  };
  return RgbColor{level(2, 5), level(1, 4), level(0, 3)};
}

void SetClipRect() {
  GraphState& g = Graph();
  if (g.clip) {
    g.cx1 = g.vx1;
    g.cy1 = g.vy1;
    g.cx2 = g.vx2;
    g.cy2 = g.vy2;
  } else {
    g.cx1 = 0;
    g.cy1 = 0;
    g.cx2 = kGraphicsWidth - 1;
    g.cy2 = kGraphicsHeight - 1;
  }
}

const std::uint8_t* FillRows() {
  GraphState& g = Graph();
  return g.fill_pattern == UserFill ? g.user_pattern : kFillPatterns[g.fill_pattern];
}

// Fills the screen row sy from sx1 to sx2 (inclusive, any order) in the
// fill style, clipped.
void FillSpan(int sx1, int sx2, int sy, const std::uint8_t* rows, int fill_color) {
  GraphState& g = Graph();
  if (sy < g.cy1 || sy > g.cy2) return;
  if (sx1 > sx2) std::swap(sx1, sx2);
  sx1 = std::max(sx1, g.cx1);
  sx2 = std::min(sx2, g.cx2);
  if (sx1 > sx2) return;
  std::uint8_t bits = rows[sy & 7];
  std::uint8_t* row = Video().framebuffer[sy];
  Video().MarkPixels(sx1, sy, sx2, sy);
  if (bits == 0xFF || bits == 0x00) {
    std::memset(row + sx1, bits ? fill_color : 0, static_cast<std::size_t>(sx2 - sx1 + 1));
    return;
  }
  for (int x = sx1; x <= sx2; ++x) {
    row[x] = (bits & (0x80 >> (x & 7))) ? static_cast<std::uint8_t>(fill_color) : 0;
  }
}

void FillSpanCurrent(int sx1, int sx2, int sy) {
  FillSpan(sx1, sx2, sy, FillRows(), Graph().fill_color);
}

// The points of one quarter of an ellipse with radii a and b, (x, y) with
// x and y from 0, walked from (0, b) to (a, 0) by the midpoint rule; each
// row y is visited at least once, and its last point is its widest.
template <typename F>
void WalkQuarterEllipse(int a, int b, F visit) {
  if (a == 0 || b == 0) {
    if (a == 0)
      for (int y = b; y >= 0; --y) visit(0, y);
    else
      for (int x = 0; x <= a; ++x) visit(x, 0);
    return;
  }
  const std::int64_t a2 = std::int64_t{a} * a, b2 = std::int64_t{b} * b;
  std::int64_t x = 0, y = b;
  std::int64_t dx = 0, dy = 2 * a2 * y;
  // Decision values times four, so that the halves stay integers.
  std::int64_t d1 = 4 * b2 - 4 * a2 * b + a2;
  while (dx < dy) {
    visit(static_cast<int>(x), static_cast<int>(y));
    if (d1 < 0) {
      ++x;
      dx += 2 * b2;
      d1 += 4 * (dx + b2);
    } else {
      ++x;
      --y;
      dx += 2 * b2;
      dy -= 2 * a2;
      d1 += 4 * (dx - dy + b2);
    }
  }
  std::int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  std::int64_t x_on_axis = -1;
  while (y >= 0) {
    visit(static_cast<int>(x), static_cast<int>(y));
    if (y == 0) x_on_axis = x;
    if (d2 > 0) {
      --y;
      dy -= 2 * a2;
      d2 += 4 * (a2 - dy);
    } else {
      --y;
      ++x;
      dx += 2 * b2;
      dy -= 2 * a2;
      d2 += 4 * (dx - dy + a2);
    }
  }
  // A very flat ellipse can leave the walk short of its tip on the axis: the
  // row y = 0 goes on out to x = a, so the curve always reaches (a, 0).
  for (std::int64_t xx = x_on_axis + 1; xx <= a; ++xx) visit(static_cast<int>(xx), 0);
}

// Where an arc's angle test starts and ends: unit vectors of the start and
// end angles and the span between them in degrees (up to 360).
struct Wedge {
  double sx, sy, ex, ey;
  int span;
};

// The direction of an angle; exact for the quarter turns, so that the
// axes belong to the arcs that end on them.
void UnitVector(int angle, double& x, double& y) {
  int a = ((angle % 360) + 360) % 360;
  constexpr double kRad = M_PI / 180.0;
  switch (a) {
    case 0:
      x = 1;
      y = 0;
      return;
    case 90:
      x = 0;
      y = 1;
      return;
    case 180:
      x = -1;
      y = 0;
      return;
    case 270:
      x = 0;
      y = -1;
      return;
    default:
      x = std::cos(a * kRad);
      y = std::sin(a * kRad);
  }
}

Wedge MakeWedge(int start_angle, int end_angle) {
  int span = end_angle - start_angle;
  if (span >= 360 || span <= -360) {
    span = 360;
  } else {
    span = ((span % 360) + 360) % 360;
    if (span == 0 && end_angle != start_angle) span = 360;
  }
  Wedge w{};
  UnitVector(start_angle, w.sx, w.sy);
  UnitVector(end_angle, w.ex, w.ey);
  w.span = span;
  return w;
}

// True when the direction (px, py), y upwards, lies in the wedge.
bool InWedge(const Wedge& w, double px, double py) {
  if (w.span >= 360) return true;
  if (px == 0 && py == 0) return true;
  double from_start = w.sx * py - w.sy * px;  // cross(start, p)
  double to_end = px * w.ey - py * w.ex;      // cross(p, end)
  if (w.span == 0) return from_start == 0 && (w.sx * px + w.sy * py) > 0;
  if (w.span <= 180) return from_start >= 0 && to_end >= 0;
  // Wider than a half turn: outside only when strictly inside the rest.
  return !(from_start < 0 && to_end < 0);
}

// The point of an ellipse at an angle, as the arcs' end points.
void EllipsePoint(int cx, int cy, int angle, int a, int b, int& x, int& y) {
  double ux, uy;
  UnitVector(angle, ux, uy);
  x = cx + static_cast<int>(std::lround(a * ux));
  y = cy - static_cast<int>(std::lround(b * uy));
}

// A pixel of a curve, widened across the curve for thick lines.
void PlotCurvePoint(int sx, int sy, bool steep, int color, int thickness) {
  PlotScreen(sx, sy, color);
  if (thickness == ThickWidth) {
    if (steep) {
      PlotScreen(sx - 1, sy, color);
      PlotScreen(sx + 1, sy, color);
    } else {
      PlotScreen(sx, sy - 1, color);
      PlotScreen(sx, sy + 1, color);
    }
  }
}

// The outline of an ellipse, or of the part inside a wedge, centred at
// screen point (cx, cy).
void DrawEllipseOutline(int cx, int cy, int a, int b, const Wedge& w) {
  GraphState& g = Graph();
  int color = g.color, thickness = g.thickness;
  WalkQuarterEllipse(a, b, [&](int x, int y) {
    // Near the top and bottom the curve runs flat, near the sides steep.
    bool steep = std::int64_t{x} * b * b > std::int64_t{y} * a * a;
    const int qx[4] = {x, -x, -x, x};
    const int qy[4] = {y, y, -y, -y};
    for (int q = 0; q < 4; ++q) {
      if ((q == 1 || q == 2) && x == 0) continue;  // the same points twice
      if ((q == 2 || q == 3) && y == 0) continue;
      if (!InWedge(w, double(qx[q]) * b, double(qy[q]) * a)) continue;
      PlotCurvePoint(cx + qx[q], cy - qy[q], steep, color, thickness);
    }
  });
}

// The widest x of each row of a quarter ellipse, rows 0 to b.
int g_half_width[32768];

void ComputeHalfWidths(int a, int b) {
  WalkQuarterEllipse(a, b, [](int x, int y) { g_half_width[y] = x; });
}

// Fills the inside of an ellipse (or of a wedge of it) centred at screen
// point (cx, cy) in the fill style.
void FillEllipseArea(int cx, int cy, int a, int b, const Wedge& w) {
  GraphState& g = Graph();
  ComputeHalfWidths(a, b);
  const std::uint8_t* rows = FillRows();
  int fill_color = g.fill_color;
  for (int dy = -b; dy <= b; ++dy) {
    int sy = cy + dy;
    if (sy < g.cy1 || sy > g.cy2) continue;
    int hw = g_half_width[std::abs(dy)];
    if (w.span >= 360) {
      FillSpan(cx - hw, cx + hw, sy, rows, fill_color);
      continue;
    }
    int lo = std::max(cx - hw, g.cx1), hi = std::min(cx + hw, g.cx2);
    for (int sx = lo; sx <= hi; ++sx) {
      if (InWedge(w, double(sx - cx) * b, double(-dy) * a)) FillSpan(sx, sx, sy, rows, fill_color);
    }
  }
}

void SolidLine(int sx1, int sy1, int sx2, int sy2) {
  GraphState& g = Graph();
  DrawScreenLine(sx1, sy1, sx2, sy2, g.color, 0xFFFF, g.thickness, false);
}

// An elliptical wedge, filled and outlined, as PieSlice and Sector draw it.
void DrawWedge(int x, int y, int start_angle, int end_angle, int a, int b) {
  GraphState& g = Graph();
  int cx = g.vx1 + Clamp16(x), cy = g.vy1 + Clamp16(y);
  a = ClampRadius(a);
  b = ClampRadius(b);
  Wedge w = MakeWedge(start_angle, end_angle);
  FillEllipseArea(cx, cy, a, b, w);
  DrawEllipseOutline(cx, cy, a, b, w);
  int xs, ys, xe, ye;
  EllipsePoint(cx, cy, start_angle, a, b, xs, ys);
  EllipsePoint(cx, cy, end_angle, a, b, xe, ye);
  if (w.span < 360) {
    SolidLine(cx, cy, xs, ys);
    SolidLine(cx, cy, xe, ye);
  }
  g.arc = ArcCoordsType{x, y, xs - g.vx1, ys - g.vy1, xe - g.vx1, ye - g.vy1};
  Video().Touch();
}

void EnterGraphicsMode() {
  VideoMemory& v = Video();
  v.mode = VideoMode::kGraphics640;
  v.cursor_visible = false;
  std::memset(v.framebuffer, 0, sizeof v.framebuffer);
  v.MarkAllPixels();
  ClearTextRuns(v);
  GraphState& g = Graph();
  g.framebuffer = v.framebuffer;
  g.video = &v;
  g.in_graphics = true;
  GraphDefaults();
}

}  // namespace

GraphState g_graph;

bool GraphReady() {
  GraphState& g = Graph();
  if (g.in_graphics) return true;
  g.result = grNoInitGraph;
  return false;
}

void SetGraphError(int code) {
  Graph().result = code;
}

void DrawScreenLine(int x1, int y1, int x2, int y2, int color, std::uint16_t pattern, int thickness,
                    bool xor_mode) {
  x1 = Clamp16(x1);
  y1 = Clamp16(y1);
  x2 = Clamp16(x2);
  y2 = Clamp16(y2);
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  bool steep = dy > dx;
  int err = dx - dy;
  int x = x1, y = y1;
  for (int i = 0;; ++i) {
    if (pattern & (0x8000 >> (i & 15))) {
      PlotScreen(x, y, color, xor_mode);
      if (thickness == ThickWidth) {
        if (steep) {
          PlotScreen(x - 1, y, color, xor_mode);
          PlotScreen(x + 1, y, color, xor_mode);
        } else {
          PlotScreen(x, y - 1, color, xor_mode);
          PlotScreen(x, y + 1, color, xor_mode);
        }
      }
    }
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += step_x;
    }
    if (e2 < dx) {
      err += dx;
      y += step_y;
    }
  }
}

int RegisterBGIdriver(const void* driver) {
  GraphLinkedImage image{};
  if (driver != nullptr) std::memcpy(&image, driver, sizeof image);
  if (driver == nullptr || std::memcmp(image.signature, EgaVgaDriverProc.signature, 8) != 0 ||
      std::memcmp(image.name, EgaVgaDriverProc.name, 8) != 0) {
    SetGraphError(grInvalidDriver);
    return grInvalidDriver;
  }
  Graph().driver_registered = true;
  return VGA;
}

int RegisterBGIfont(const void* font) {
  GraphLinkedImage image{};
  if (font != nullptr) std::memcpy(&image, font, sizeof image);
  if (font == nullptr || std::memcmp(image.signature, SmallFontProc.signature, 8) != 0 ||
      std::memcmp(image.name, SmallFontProc.name, 8) != 0) {
    SetGraphError(grInvalidFont);
    return grInvalidFont;
  }
  Graph().font_registered = true;
  return SmallFont;
}

void DetectGraph(int& driver, int& mode) {
  driver = VGA;
  mode = VGAHi;
}

void InitGraph(int& driver, int& mode, std::string_view /*path*/) {
  GraphState& g = Graph();
  if (driver == Detect) DetectGraph(driver, mode);
  int result = grOk;
  if (driver != VGA || !g.driver_registered) {
    result = grFileNotFound;  // no driver file is ever looked for
  } else if (mode != VGAHi) {
    result = grInvalidMode;
  }
  if (result != grOk) {
    g.result = result;
    driver = result;
    return;
  }
  g.initialized = true;
  EnterGraphicsMode();
  g.result = grOk;
}

void CloseGraph() {
  GraphState& g = Graph();
  if (!g.initialized) return;
  g.initialized = false;
  g.in_graphics = false;
  ResetTextMode(Video());
}

void RestoreCrtMode() {
  GraphState& g = Graph();
  if (!g.initialized) {
    g.result = grNoInitGraph;
    return;
  }
  g.in_graphics = false;
  ResetTextMode(Video());
}

void SetGraphMode(int mode) {
  GraphState& g = Graph();
  if (!g.initialized) {
    g.result = grNoInitGraph;
    return;
  }
  if (mode != VGAHi) {
    g.result = grInvalidMode;
    return;
  }
  EnterGraphicsMode();
}

int GetGraphMode() {
  return VGAHi;
}

void GraphDefaults() {
  GraphState& g = Graph();
  VideoMemory& v = Video();
  std::memcpy(g.ega_palette, kDefaultEgaPalette, sizeof g.ega_palette);
  for (int i = 0; i < 16; ++i) v.palette[i] = EgaToRgb(g.ega_palette[i]);
  g.color = GetMaxColor();
  g.bk_color = 0;
  g.fill_pattern = SolidFill;
  g.fill_color = GetMaxColor();
  std::memset(g.user_pattern, 0xFF, sizeof g.user_pattern);
  g.line_style = SolidLn;
  g.line_pattern = 0xFFFF;
  g.thickness = NormWidth;
  g.write_mode = CopyPut;
  g.vx1 = 0;
  g.vy1 = 0;
  g.vx2 = kGraphicsWidth - 1;
  g.vy2 = kGraphicsHeight - 1;
  g.clip = true;
  SetClipRect();
  g.cp_x = 0;
  g.cp_y = 0;
  g.font = DefaultFont;
  g.direction = HorizDir;
  g.char_size = 1;
  g.horiz = LeftText;
  g.vert = TopText;
  g.user_mult_x = g.user_div_x = g.user_mult_y = g.user_div_y = 1;
  g.arc = ArcCoordsType{};
  v.Touch();
}

int GraphResult() {
  GraphState& g = Graph();
  int r = g.result;
  g.result = grOk;
  return r;
}

int GetMaxX() {
  return kGraphicsWidth - 1;
}
int GetMaxY() {
  return kGraphicsHeight - 1;
}
int GetMaxColor() {
  return 15;
}

void GetAspectRatio(int& x_aspect, int& y_aspect) {
  x_aspect = 10000;  // square pixels
  y_aspect = 10000;
}

void SetColor(int color) {
  Graph().color = color & 0x0F;
}
int GetColor() {
  return Graph().color;
}

void SetBkColor(int color) {
  GraphState& g = Graph();
  g.bk_color = color & 0x0F;
  if (!g.in_graphics) return;
  Video().palette[0] = EgaToRgb(g.ega_palette[g.bk_color]);
  Video().Touch();
}

int GetBkColor() {
  return Graph().bk_color;
}

void SetPalette(int color_num, int ega_color) {
  GraphState& g = Graph();
  if (!GraphReady()) return;
  if (color_num < 0 || color_num > 15 || ega_color < 0 || ega_color > 63) {
    g.result = grError;
    return;
  }
  g.ega_palette[color_num] = static_cast<std::uint8_t>(ega_color);
  Video().palette[color_num] = EgaToRgb(ega_color);
  Video().Touch();
}

void SetRGBPalette(int color_num, int red, int green, int blue) {
  if (!GraphReady()) return;
  if (color_num < 0 || color_num > 15) {
    SetGraphError(grError);
    return;
  }
  auto level = [](int six_bits) {
    int v = six_bits & 0x3F;
    return static_cast<std::uint8_t>(v << 2 | v >> 4);
  };
  Video().palette[color_num] = RgbColor{level(red), level(green), level(blue)};
  Video().Touch();
}

void SetFillStyle(int pattern, int color) {
  GraphState& g = Graph();
  if (pattern < EmptyFill || pattern > UserFill) {
    g.result = grError;
    return;
  }
  g.fill_pattern = pattern;
  g.fill_color = color & 0x0F;
}

void SetFillPattern(const FillPatternType& pattern, int color) {
  GraphState& g = Graph();
  std::memcpy(g.user_pattern, pattern, sizeof g.user_pattern);
  g.fill_pattern = UserFill;
  g.fill_color = color & 0x0F;
}

void GetFillSettings(FillSettingsType& fill_info) {
  fill_info = FillSettingsType{Graph().fill_pattern, Graph().fill_color};
}

void GetFillPattern(FillPatternType& pattern) {
  std::memcpy(pattern, Graph().user_pattern, sizeof pattern);
}

void SetLineStyle(int line_style, std::uint16_t pattern, int thickness) {
  GraphState& g = Graph();
  if (line_style < SolidLn || line_style > UserBitLn ||
      (thickness != NormWidth && thickness != ThickWidth)) {
    g.result = grError;
    return;
  }
  g.line_style = line_style;
  g.line_pattern = line_style == UserBitLn ? pattern : kLinePatterns[line_style];
  g.thickness = thickness;
}

void GetLineSettings(LineSettingsType& line_info) {
  GraphState& g = Graph();
  line_info = LineSettingsType{g.line_style, g.line_pattern, g.thickness};
}

void SetWriteMode(int mode) {
  if (mode == CopyPut || mode == XORPut) Graph().write_mode = mode;
}

void MoveTo(int x, int y) {
  Graph().cp_x = Clamp16(x);
  Graph().cp_y = Clamp16(y);
}

namespace {

// Relative moves add in a wider type, then keep to the 16-bit range.
int AddClamped16(int a, int b) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, -32768, 32767));
}

}  // namespace

void MoveRel(int dx, int dy) {
  MoveTo(AddClamped16(Graph().cp_x, dx), AddClamped16(Graph().cp_y, dy));
}
int GetX() {
  return Graph().cp_x;
}
int GetY() {
  return Graph().cp_y;
}

void PutPixel(int x, int y, int color) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  PlotScreen(g.vx1 + Clamp16(x), g.vy1 + Clamp16(y), color & 0x0F);
  Video().Touch();
}

int GetPixel(int x, int y) {
  if (!GraphReady()) return 0;
  GraphState& g = Graph();
  int sx = g.vx1 + Clamp16(x), sy = g.vy1 + Clamp16(y);
  if (sx < 0 || sx >= kGraphicsWidth || sy < 0 || sy >= kGraphicsHeight) return 0;
  return Video().framebuffer[sy][sx];
}

void Line(int x1, int y1, int x2, int y2) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  DrawScreenLine(g.vx1 + Clamp16(x1), g.vy1 + Clamp16(y1), g.vx1 + Clamp16(x2), g.vy1 + Clamp16(y2),
                 g.color, g.line_pattern, g.thickness, g.write_mode == XORPut);
  Video().Touch();
}

void LineTo(int x, int y) {
  GraphState& g = Graph();
  int x0 = g.cp_x, y0 = g.cp_y;
  MoveTo(x, y);
  Line(x0, y0, g.cp_x, g.cp_y);
}

void LineRel(int dx, int dy) {
  LineTo(AddClamped16(Graph().cp_x, dx), AddClamped16(Graph().cp_y, dy));
}

void Rectangle(int x1, int y1, int x2, int y2) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int l = g.vx1 + Clamp16(std::min(x1, x2)), r = g.vx1 + Clamp16(std::max(x1, x2));
  int t = g.vy1 + Clamp16(std::min(y1, y2)), b = g.vy1 + Clamp16(std::max(y1, y2));
  bool xor_mode = g.write_mode == XORPut;
  // Every pixel of the outline once, so that XOR mode can take it away again.
  int ext = g.thickness == ThickWidth ? 1 : 0;
  DrawScreenLine(l - ext, t, r + ext, t, g.color, g.line_pattern, g.thickness, xor_mode);
  if (b != t)
    DrawScreenLine(l - ext, b, r + ext, b, g.color, g.line_pattern, g.thickness, xor_mode);
  int inner_t = t + 1 + ext, inner_b = b - 1 - ext;
  if (inner_t <= inner_b) {
    DrawScreenLine(l, inner_t, l, inner_b, g.color, g.line_pattern, g.thickness, xor_mode);
    if (r != l)
      DrawScreenLine(r, inner_t, r, inner_b, g.color, g.line_pattern, g.thickness, xor_mode);
  }
  Video().Touch();
}

void DrawPoly(int num_points, const PointType* points) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  if (num_points < 2 || points == nullptr) {
    g.result = grError;
    return;
  }
  for (int i = 0; i + 1 < num_points; ++i) {
    DrawScreenLine(g.vx1 + points[i].x, g.vy1 + points[i].y, g.vx1 + points[i + 1].x,
                   g.vy1 + points[i + 1].y, g.color, g.line_pattern, g.thickness,
                   g.write_mode == XORPut);
  }
  Video().Touch();
}

void Bar(int x1, int y1, int x2, int y2) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int l = g.vx1 + Clamp16(std::min(x1, x2)), r = g.vx1 + Clamp16(std::max(x1, x2));
  int t = g.vy1 + Clamp16(std::min(y1, y2)), b = g.vy1 + Clamp16(std::max(y1, y2));
  t = std::max(t, g.cy1);
  b = std::min(b, g.cy2);
  for (int sy = t; sy <= b; ++sy) FillSpanCurrent(l, r, sy);
  // A bar hides the text under it.
  if (t <= b) RemoveTextRuns(Video(), std::max(l, g.cx1), t, std::min(r, g.cx2), b);
  Video().Touch();
}

void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Bar(x1, y1, x2, y2);
  int saved_mode = g.write_mode;
  g.write_mode = CopyPut;
  Rectangle(x1, y1, x2, y2);
  int dy = depth * 3 / 4;
  if (depth != 0) {
    Line(x2, y2, x2 + depth, y2 - dy);
    Line(x2 + depth, y2 - dy, x2 + depth, y1 - dy);
    if (top) {
      Line(x1, y1, x1 + depth, y1 - dy);
      Line(x1 + depth, y1 - dy, x2 + depth, y1 - dy);
      Line(x2, y1, x2 + depth, y1 - dy);
    }
  }
  g.write_mode = saved_mode;
}

void FillPoly(int num_points, const PointType* points) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  if (num_points < 2 || num_points > kMaxPolyPoints || points == nullptr) {
    g.result = grError;
    return;
  }
  int top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < num_points; ++i) {
    top = std::min<int>(top, points[i].y);
    bottom = std::max<int>(bottom, points[i].y);
  }
  top = std::max(top, g.cy1 - g.vy1);
  bottom = std::min(bottom, g.cy2 - g.vy1);
  static double crossings[kMaxPolyPoints];
  for (int y = top; y <= bottom; ++y) {
    int n = 0;
    for (int i = 0; i < num_points; ++i) {
      const PointType& p = points[i];
      const PointType& q = points[(i + 1) % num_points];
      if (p.y == q.y) continue;
      // Each edge counts for the rows from its upper end to just above its
      // lower end, so that a vertex between two edges counts once.
      int ylo = std::min(p.y, q.y), yhi = std::max(p.y, q.y);
      if (y < ylo || y >= yhi) continue;
      crossings[n++] = p.x + double(y - p.y) * (q.x - p.x) / double(q.y - p.y);
    }
    std::sort(crossings, crossings + n);
    for (int i = 0; i + 1 < n; i += 2) {
      int xa = static_cast<int>(std::ceil(crossings[i])),
          xb = static_cast<int>(std::floor(crossings[i + 1]));
      if (xa <= xb) FillSpanCurrent(g.vx1 + xa, g.vx1 + xb, g.vy1 + y);
    }
  }
  // The outline, closed.
  for (int i = 0; i < num_points; ++i) {
    const PointType& p = points[i];
    const PointType& q = points[(i + 1) % num_points];
    DrawScreenLine(g.vx1 + p.x, g.vy1 + p.y, g.vx1 + q.x, g.vy1 + q.y, g.color, g.line_pattern,
                   g.thickness, false);
  }
  Video().Touch();
}

void FillEllipse(int x, int y, int x_radius, int y_radius) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int cx = g.vx1 + Clamp16(x), cy = g.vy1 + Clamp16(y);
  int a = ClampRadius(x_radius), b = ClampRadius(y_radius);
  Wedge full = MakeWedge(0, 360);
  FillEllipseArea(cx, cy, a, b, full);
  DrawEllipseOutline(cx, cy, a, b, full);
  Video().Touch();
}

void PieSlice(int x, int y, int start_angle, int end_angle, int radius) {
  if (!GraphReady()) return;
  DrawWedge(x, y, start_angle, end_angle, radius, radius);
}

void Sector(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius) {
  if (!GraphReady()) return;
  DrawWedge(x, y, start_angle, end_angle, x_radius, y_radius);
}

void FloodFill(int x, int y, int border) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int sx = g.vx1 + Clamp16(x), sy = g.vy1 + Clamp16(y);
  if (sx < g.cx1 || sx > g.cx2 || sy < g.cy1 || sy > g.cy2) return;
  auto& fb = Video().framebuffer;
  border &= 0x0F;
  if (fb[sy][sx] == border) return;
  // Visited pixels, so that a pattern that leaves pixels as they were does
  // not send the fill round in circles.
  static std::uint64_t visited[kGraphicsHeight][kGraphicsWidth / 64];
  std::memset(visited, 0, sizeof visited);
  auto seen = [&](int px, int py) { return (visited[py][px >> 6] >> (px & 63)) & 1; };
  auto open = [&](int px, int py) { return fb[py][px] != border && !seen(px, py); };
  static PointType stack[kFloodStackSize];
  int top = 0;
  stack[top++] = PointType{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy)};
  const std::uint8_t* rows = FillRows();
  int fill_color = g.fill_color;
  while (top > 0) {
    PointType p = stack[--top];
    if (!open(p.x, p.y)) continue;
    int left = p.x, right = p.x;
    while (left > g.cx1 && open(left - 1, p.y)) --left;
    while (right < g.cx2 && open(right + 1, p.y)) ++right;
    for (int px = left; px <= right; ++px) visited[p.y][px >> 6] |= std::uint64_t{1} << (px & 63);
    FillSpan(left, right, p.y, rows, fill_color);
    for (int ny : {p.y - 1, p.y + 1}) {
      if (ny < g.cy1 || ny > g.cy2) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        bool o = open(px, ny);
        if (o && !in_run) {
          if (top == kFloodStackSize) {
            g.result = grNoFloodMem;
            Video().Touch();
            return;
          }
          stack[top++] = PointType{static_cast<std::int16_t>(px), static_cast<std::int16_t>(ny)};
        }
        in_run = o;
      }
    }
  }
  Video().Touch();
}

void Circle(int x, int y, int radius) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int r = ClampRadius(radius);
  DrawEllipseOutline(g.vx1 + Clamp16(x), g.vy1 + Clamp16(y), r, r, MakeWedge(0, 360));
  Video().Touch();
}

void Ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int cx = g.vx1 + Clamp16(x), cy = g.vy1 + Clamp16(y);
  int a = ClampRadius(x_radius), b = ClampRadius(y_radius);
  DrawEllipseOutline(cx, cy, a, b, MakeWedge(start_angle, end_angle));
  int xs, ys, xe, ye;
  EllipsePoint(cx, cy, start_angle, a, b, xs, ys);
  EllipsePoint(cx, cy, end_angle, a, b, xe, ye);
  g.arc = ArcCoordsType{x, y, xs - g.vx1, ys - g.vy1, xe - g.vx1, ye - g.vy1};
  Video().Touch();
}

void Arc(int x, int y, int start_angle, int end_angle, int radius) {
  Ellipse(x, y, start_angle, end_angle, radius, radius);
}

void GetArcCoords(ArcCoordsType& arc_coords) {
  arc_coords = Graph().arc;
}

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  GraphState& g = Graph();
  if (!GraphReady()) return;
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
    g.result = grError;
    return;
  }
  g.vx1 = x1;
  g.vy1 = y1;
  g.vx2 = x2;
  g.vy2 = y2;
  g.clip = clip;
  SetClipRect();
  g.cp_x = 0;
  g.cp_y = 0;
}

void GetViewSettings(ViewPortType& view_port) {
  GraphState& g = Graph();
  view_port = ViewPortType{g.vx1, g.vy1, g.vx2, g.vy2, g.clip};
}

void ClearViewPort() {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  for (int sy = g.vy1; sy <= g.vy2; ++sy) {
    std::memset(&Video().framebuffer[sy][g.vx1], 0, static_cast<std::size_t>(g.vx2 - g.vx1 + 1));
  }
  Video().MarkPixels(g.vx1, g.vy1, g.vx2, g.vy2);
  RemoveTextRuns(Video(), g.vx1, g.vy1, g.vx2, g.vy2);
  g.cp_x = 0;
  g.cp_y = 0;
  Video().Touch();
}

void ClearDevice() {
  if (!GraphReady()) return;
  std::memset(Video().framebuffer, 0, sizeof Video().framebuffer);
  Video().MarkAllPixels();
  ClearTextRuns(Video());
  Graph().cp_x = 0;
  Graph().cp_y = 0;
  Video().Touch();
}

unsigned ImageSize(int x1, int y1, int x2, int y2) {
  unsigned w = static_cast<unsigned>(std::abs(Clamp16(x2) - Clamp16(x1)) + 1);
  unsigned h = static_cast<unsigned>(std::abs(Clamp16(y2) - Clamp16(y1)) + 1);
  return 4 + w * h;
}

void GetImage(int x1, int y1, int x2, int y2, void* bitmap) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  int l = g.vx1 + Clamp16(std::min(x1, x2)), r = g.vx1 + Clamp16(std::max(x1, x2));
  int t = g.vy1 + Clamp16(std::min(y1, y2)), b = g.vy1 + Clamp16(std::max(y1, y2));
  std::uint16_t size[2] = {static_cast<std::uint16_t>(r - l + 1),
                           static_cast<std::uint16_t>(b - t + 1)};
  auto* out = static_cast<std::uint8_t*>(bitmap);
  std::memcpy(out, size, sizeof size);
  out += sizeof size;
  const auto& fb = Video().framebuffer;
  for (int sy = t; sy <= b; ++sy) {
    for (int sx = l; sx <= r; ++sx) {
      bool on_screen = sx >= 0 && sx < kGraphicsWidth && sy >= 0 && sy < kGraphicsHeight;
      *out++ = on_screen ? fb[sy][sx] : 0;
    }
  }
  KeepImageText(bitmap, l, t, r, b);
}

void PutImage(int x, int y, const void* bitmap, int op) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  std::uint16_t size[2];
  std::memcpy(size, in, sizeof size);
  in += sizeof size;
  int l = g.vx1 + Clamp16(x), t = g.vy1 + Clamp16(y);
  auto& fb = Video().framebuffer;
  for (int row = 0; row < size[1]; ++row) {
    int sy = t + row;
    for (int col = 0; col < size[0]; ++col) {
      std::uint8_t src = in[row * size[0] + col];
      int sx = l + col;
      if (sx < g.cx1 || sx > g.cx2 || sy < g.cy1 || sy > g.cy2) continue;
      std::uint8_t& dst = fb[sy][sx];
      g.video->MarkPixel(sx, sy);
      switch (op) {
        case XORPut:
          dst ^= src;
          break;
        case OrPut:
          dst |= src;
          break;
        case AndPut:
          dst &= src;
          break;
        case NotPut:
          dst = static_cast<std::uint8_t>(~src & 0x0F);
          break;
        default:
          dst = src;
          break;
      }
    }
  }
  if (size[0] > 0 && size[1] > 0) {
    int r = l + size[0] - 1, b = t + size[1] - 1;
    int cl = std::max(l, g.cx1), ct = std::max(t, g.cy1);
    int cr = std::min(r, g.cx2), cb = std::min(b, g.cy2);
    // An image put over text hides it; the text that was in the image
    // when it was taken comes back with it.
    if (op == CopyPut && cl <= cr && ct <= cb) RemoveTextRuns(Video(), cl, ct, cr, cb);
    if (op == CopyPut) RestoreImageText(bitmap, l, t);
  }
  Video().Touch();
}
