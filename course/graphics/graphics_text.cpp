// Text in graphics mode: the 8 x 8 bitmap font and the small stroked font.
//
// A text is laid out in a box, TextWidth along its direction and
// TextHeight across it; the justification places the box against the given
// point (left, centre or right edge for the horizontal setting, bottom,
// centre or top for the vertical one; the far edges are the point's own
// pixel). Horizontal text reads left to right; vertical text is the same
// turned a quarter turn counter-clockwise, reading upwards.
//
// The bitmap font draws each set bit as a square of magnification x
// magnification pixels. The stroked font's points are in font units and
// scaled by the size's factor times a third (so at size 4 the capitals
// span 7 pixels, 8 rows with both ends, as tall as the bitmap font); its
// glyphs are drawn as one-pixel lines. Only the set pixels are drawn, in the
// current colour: the background shows through.
//
// Every text drawn is also kept in the video memory as a text run (its
// characters, box and colour), so that a terminal can write it as real
// characters; the characters the clipping rectangle cuts away are left out.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "course/graphics/graphics_fonts.h"
#include "course/graphics/graphics_state.h"

namespace {

struct Factor {
  int num, den;
};

// The stroked font's magnification for sizes 1 to 10, size 4 normal.
constexpr Factor kStrokeFactors[11] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                       {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};
// Font units per pixel at the normal size.
constexpr int kUnitsPerPixel = 3;

// The scale from font units to pixels, along and across the text.
struct StrokeScale {
  int num_x, den_x, num_y, den_y;
};

StrokeScale CurrentStrokeScale() {
  const GraphState& g = Graph();
  if (g.char_size == 0) {
    return StrokeScale{g.user_mult_x, g.user_div_x * kUnitsPerPixel, g.user_mult_y,
                       g.user_div_y * kUnitsPerPixel};
  }
  Factor f = kStrokeFactors[g.char_size];
  return StrokeScale{f.num, f.den * kUnitsPerPixel, f.num, f.den * kUnitsPerPixel};
}

int Scaled(long units, int num, int den) {
  return static_cast<int>(std::lround(static_cast<double>(units) * num / den));
}

int StrokeAdvanceUnits(std::string_view text) {
  long units = 0;
  for (char c : text) units += kLittGlyphs[static_cast<std::uint8_t>(c)].width;
  return static_cast<int>(units);
}

// Places one pixel of the text: `along` pixels along the text from its
// start, `across` pixels down from the top of the box (rotated for
// vertical text). Box corner: (left, top); `box_along` is TextWidth.
struct TextFrame {
  int left, top, box_along;
  bool vertical;
  void Plot(int along, int across, int color) const {
    if (vertical) {
      PlotScreen(left + across, top + box_along - 1 - along, color);
    } else {
      PlotScreen(left + along, top + across, color);
    }
  }
  void Line(int along1, int across1, int along2, int across2, int color) const {
    if (vertical) {
      DrawScreenLine(left + across1, top + box_along - 1 - along1, left + across2,
                     top + box_along - 1 - along2, color, 0xFFFF, NormWidth, false);
    } else {
      DrawScreenLine(left + along1, top + across1, left + along2, top + across2, color, 0xFFFF,
                     NormWidth, false);
    }
  }
};

// Where each character of `text` starts, in pixels along the text.
int CharStart(std::string_view text, std::size_t i) {
  const GraphState& g = Graph();
  if (g.font == DefaultFont) return static_cast<int>(i) * 8 * g.char_size;
  StrokeScale s = CurrentStrokeScale();
  return Scaled(StrokeAdvanceUnits(text.substr(0, i)), s.num_x, s.den_x);
}

void KeepTextRun(std::string_view text, int left, int top, int box_w, int box_h, bool vertical,
                 int color) {
  const GraphState& g = Graph();
  // Nothing of the text shows when its box lies outside the clipping
  // rectangle.
  if (left > g.cx2 || top > g.cy2 || left + box_w - 1 < g.cx1 || top + box_h - 1 < g.cy1) return;
  TextRun run{};
  run.x = static_cast<std::int16_t>(std::clamp(left, -32768, 32767));
  run.y = static_cast<std::int16_t>(std::clamp(top, -32768, 32767));
  run.width = static_cast<std::int16_t>(std::min(box_w, 32767));
  run.height = static_cast<std::int16_t>(std::min(box_h, 32767));
  run.color = static_cast<std::uint8_t>(color & 0x0F);
  run.vertical = vertical;
  int along_total = vertical ? box_h : box_w;
  run.char_width = static_cast<std::uint8_t>(
      std::clamp(text.empty() ? 8 : along_total / static_cast<int>(text.size()), 1, 255));
  const bool off_grid = g.font != DefaultFont || g.char_size != 1;
  int start = CharStart(text, 0);
  for (std::size_t i = 0; i < text.size() && run.length < kTextRunLength; ++i) {
    int next = CharStart(text, i + 1);
    int middle = (start + next) / 2;
    // The middle of the character on the screen must be inside the clip.
    bool shown = vertical ? (top + along_total - 1 - middle >= g.cy1 &&
                             top + along_total - 1 - middle <= g.cy2)
                          : (left + middle >= g.cx1 && left + middle <= g.cx2);
    // Blanks are left out (they would hide other text under them), but
    // for the blanks between the words of a text off the cells' grid (the
    // stroked font, an enlarged font), which is laid out on the cells
    // character after character.
    bool keep = text[i] != ' ' || (off_grid && run.length > 0);
    if (shown && keep) {
      run.along[run.length] = static_cast<std::int16_t>(start);
      run.text[run.length] = text[i];
      ++run.length;
    }
    start = next;
  }
  while (run.length > 0 && run.text[run.length - 1] == ' ') --run.length;
  AddTextRun(*g.video, run);
}

// Images taken by GetImage and the text runs inside them.
constexpr int kKeptImages = 8;
constexpr int kKeptImageRuns = 48;
struct KeptImage {
  const void* bitmap = nullptr;
  std::uint64_t hash = 0;
  int count = 0;
  TextRun runs[kKeptImageRuns];  // relative to the image's top left corner
};
// Every field given (zeros), so that the array is set up at compile time and
// its pages are not touched at start-up.
KeptImage g_kept_images[kKeptImages]{};
int g_next_kept = 0;

std::uint64_t ImageHash(const void* bitmap) {
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  std::uint16_t size[2];
  std::memcpy(size, in, sizeof size);
  std::size_t n = 4 + static_cast<std::size_t>(size[0]) * size[1];
  std::uint64_t h = 1469598103934665603ULL;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ in[i]) * 1099511628211ULL;
  return h;
}

void DrawText(int x, int y, std::string_view text) {
  GraphState& g = Graph();
  int along = TextWidth(text), across = TextHeight(text);
  bool vertical = g.direction == VertDir;
  int box_w = vertical ? across : along;
  int box_h = vertical ? along : across;
  int sx = g.vx1 + x, sy = g.vy1 + y;
  int left = g.horiz == CenterText ? sx - box_w / 2 : g.horiz == RightText ? sx - box_w + 1 : sx;
  int top = g.vert == CenterText ? sy - box_h / 2 : g.vert == BottomText ? sy - box_h + 1 : sy;
  TextFrame frame{left, top, along, vertical};
  int color = g.color;
  KeepTextRun(text, left, top, box_w, box_h, vertical, color);

  if (g.font == DefaultFont) {
    int m = g.char_size;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t* glyph = kGlyphs8x8[static_cast<std::uint8_t>(text[i])];
      int base = static_cast<int>(i) * 8 * m;
      for (int row = 0; row < 8; ++row) {
        std::uint8_t bits = glyph[row];
        if (bits == 0) continue;
        for (int col = 0; col < 8; ++col) {
          if (!(bits & (0x80 >> col))) continue;
          for (int dy = 0; dy < m; ++dy)
            for (int dx = 0; dx < m; ++dx) frame.Plot(base + col * m + dx, row * m + dy, color);
        }
      }
    }
    return;
  }

  StrokeScale s = CurrentStrokeScale();
  int baseline = across - 1;  // pixel rows from the top of the box
  long pen = 0;               // font units along the text
  for (char c : text) {
    const StrokeGlyph& glyph = kLittGlyphs[static_cast<std::uint8_t>(c)];
    int last_a = 0, last_c = 0;
    for (int i = 0; i < glyph.count; ++i) {
      const StrokePoint& p = kLittPoints[glyph.first + i];
      int a = Scaled(pen + p.x, s.num_x, s.den_x);
      int cr = baseline + Scaled(p.y, s.num_y, s.den_y);
      if (p.draw) frame.Line(last_a, last_c, a, cr, color);
      last_a = a;
      last_c = cr;
    }
    pen += glyph.width;
  }
}

}  // namespace

void KeepImageText(const void* bitmap, int x1, int y1, int x2, int y2) {
  const VideoMemory& v = *Graph().video;
  KeptImage* kept = nullptr;
  for (KeptImage& k : g_kept_images)
    if (k.bitmap == bitmap) kept = &k;
  if (kept == nullptr) {
    kept = &g_kept_images[g_next_kept];
    g_next_kept = (g_next_kept + 1) % kKeptImages;
  }
  kept->bitmap = bitmap;
  kept->count = 0;
  for (int i = 0; i < v.text_run_count && kept->count < kKeptImageRuns; ++i) {
    TextRun run = v.text_runs[i];
    if (run.x < x1 || run.y < y1 || run.x + run.width - 1 > x2 || run.y + run.height - 1 > y2)
      continue;
    run.x = static_cast<std::int16_t>(run.x - x1);
    run.y = static_cast<std::int16_t>(run.y - y1);
    kept->runs[kept->count++] = run;
  }
  kept->hash = ImageHash(bitmap);
}

void RestoreImageText(const void* bitmap, int x, int y) {
  for (KeptImage& k : g_kept_images) {
    if (k.bitmap != bitmap || k.count == 0) continue;
    // The image must still hold what was taken.
    if (ImageHash(bitmap) != k.hash) return;
    for (int i = 0; i < k.count; ++i) {
      TextRun run = k.runs[i];
      run.x = static_cast<std::int16_t>(run.x + x);
      run.y = static_cast<std::int16_t>(run.y + y);
      AddTextRun(*Graph().video, run);
    }
    return;
  }
}

void SetTextStyle(int font, int direction, int char_size) {
  GraphState& g = Graph();
  if (font == SmallFont && !g.font_registered) {
    g.result = grFontNotFound;
    return;
  }
  if (font != DefaultFont && font != SmallFont) {
    g.result = font >= TriplexFont && font <= GothicFont ? grFontNotFound : grInvalidFontNum;
    return;
  }
  g.font = font;
  g.direction = direction == VertDir ? VertDir : HorizDir;
  if (font == DefaultFont) {
    g.char_size = std::clamp(char_size, 1, 10);
  } else {
    g.char_size = std::clamp(char_size, 0, 10);
  }
}

void SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y) {
  GraphState& g = Graph();
  if (mult_x <= 0 || div_x <= 0 || mult_y <= 0 || div_y <= 0) {
    g.result = grError;
    return;
  }
  g.user_mult_x = mult_x;
  g.user_div_x = div_x;
  g.user_mult_y = mult_y;
  g.user_div_y = div_y;
}

void SetTextJustify(int horiz, int vert) {
  GraphState& g = Graph();
  if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
    g.result = grError;
    return;
  }
  g.horiz = horiz;
  g.vert = vert;
}

void GetTextSettings(TextSettingsType& text_info) {
  const GraphState& g = Graph();
  text_info = TextSettingsType{g.font, g.direction, g.char_size, g.horiz, g.vert};
}

int TextWidth(std::string_view text) {
  const GraphState& g = Graph();
  if (g.font == DefaultFont) return static_cast<int>(text.size()) * 8 * g.char_size;
  StrokeScale s = CurrentStrokeScale();
  return Scaled(StrokeAdvanceUnits(text), s.num_x, s.den_x);
}

int TextHeight(std::string_view /*text*/) {
  const GraphState& g = Graph();
  if (g.font == DefaultFont) return 8 * g.char_size;
  StrokeScale s = CurrentStrokeScale();
  return Scaled(kLittCapHeight, s.num_y, s.den_y) + 1;
}

void OutTextXY(int x, int y, std::string_view text) {
  if (!GraphReady()) return;
  // Coordinates keep to the 16-bit range, as every drawing call does.
  DrawText(std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767), text);
  Video().Touch();
}

void OutText(std::string_view text) {
  if (!GraphReady()) return;
  GraphState& g = Graph();
  DrawText(g.cp_x, g.cp_y, text);
  if (g.direction == HorizDir && g.horiz == LeftText)
    g.cp_x = std::clamp(g.cp_x + TextWidth(text), -32768, 32767);
  Video().Touch();
}
