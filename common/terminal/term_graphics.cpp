// Graphics mode in a terminal. See term_graphics.h.
//
// Changed tiles are found from their stamps and their pixels, and grouped
// into blocks: the changed tiles of consecutive tile rows make one block
// spanning their columns. Each block is scaled (FrameScaler) so that every
// tile fills its cell exactly: to the terminal's cell for images (sixel
// encoded here, kitty and iTerm2 by libchafa, which then never resamples
// across cells), to the symbols' parts for block symbols, whose two
// colours and shape are chosen here from the parts' palette indices.
#include "common/terminal/term_graphics.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>

#include "common/console/screen_text.h"
#include "common/terminal/chafa_calls.h"
#include "common/terminal/term_sixel.h"
#include "common/types/cp437.h"

struct TermGraphics::Chafa {
  ChafaTermInfo* term_info = nullptr;
  ~Chafa() {
    if (term_info != nullptr) chafa_term_info_unref(term_info);
  }
};

namespace {

// After this many cells sent as images since the last full picture, the
// next frame sends the whole picture again (kitty keeps every image).
constexpr int kMaxImageCells = 2 * kTextColumns * kTextRows;

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

std::uint32_t Packed(const RgbColor& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

int NearestDefault(std::uint32_t rgb) {
  int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
      b = static_cast<int>(rgb & 0xFF);
  long best = -1;
  int pick = 0;
  for (int j = 0; j < 16; ++j) {
    long dr = r - kDefaultPalette[j].r, dg = g - kDefaultPalette[j].g,
         db = b - kDefaultPalette[j].b;
    long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      pick = j;
    }
  }
  return pick;
}

// The parts of a cell that the symbols tell apart.
int SymbolGridWidth(TermGraphicsMode mode) {
  return mode == TermGraphicsMode::kHalfBlocks ? 1 : 2;
}
int SymbolGridHeight(TermGraphicsMode mode) {
  return mode == TermGraphicsMode::kSextants ? 3 : 2;
}

int Distance(const RgbColor& p, const RgbColor& q) {
  int dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
  return dr * dr + dg * dg + db * db;
}

// The symbol whose parts `bits` are in the ink (bit 0 the top left part,
// then along each row of parts, row by row).
char32_t SymbolFor(TermGraphicsMode mode, int bits) {
  static constexpr char32_t kHalves[4] = {U' ', U'\u2580', U'\u2584', U'\u2588'};
  static constexpr char32_t kQuadrants[16] = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  switch (mode) {
    case TermGraphicsMode::kHalfBlocks:
      return kHalves[bits & 3];
    case TermGraphicsMode::kQuadrants:
      return kQuadrants[bits & 15];
    default:
      break;
  }
  // Sextants: U+1FB00 on, in the order of their parts, without the empty
  // and full cells and the two halves (which are the half blocks).
  bits &= 63;
  if (bits == 0) return U' ';
  if (bits == 63) return U'\u2588';
  if (bits == 21) return U'\u258C';
  if (bits == 42) return U'\u2590';
  return static_cast<char32_t>(0x1FB00 + bits - 1 - (bits > 21) - (bits > 42));
}

// The symbols of a level line: rows of parts all in the ink or all not.
bool IsLevel(TermGraphicsMode mode, int bits) {
  const int w = mode == TermGraphicsMode::kHalfBlocks ? 1 : 2;
  const int h = mode == TermGraphicsMode::kSextants ? 3 : 2;
  const int row_mask = (1 << w) - 1, all = (1 << (w * h)) - 1;
  if (bits == 0 || bits == all) return false;
  for (int j = 0; j < h; ++j) {
    int row = bits >> (j * w) & row_mask;
    if (row != 0 && row != row_mask) return false;
  }
  return true;
}

// The colour of a vertical rule through tile (r, c): a pixel column three
// quarters in one colour other than the tile's commonest `ground`; -1 when
// there is none.
int VerticalRule(const FrameScaler::Framebuffer& fb, int r, int c, int ground) {
  const int height = TileTop(r + 1) - TileTop(r);
  for (int x = c * kTileWidth; x < (c + 1) * kTileWidth; ++x) {
    int n = 0, color = -1;
    for (int y = TileTop(r); y < TileTop(r + 1); ++y) {
      int v = fb[y][x] & 0x0F;
      if (v != ground && (color < 0 || v == color)) color = v, ++n;
    }
    if (color >= 0 && 4 * n >= 3 * height) return color;
  }
  return -1;
}

// Whether tile (r, c) holds only its commonest colour `ground` and thin
// straight rules over it, as a table's grid: at most two pixel rows with
// level lines across the tile (besides a band along its top or bottom
// edge, the edge of a bar or of a filled cell above or below, as a level
// symbol is) and at most two pixel columns with upright lines through it,
// the lines all in one colour, every other pixel the ground. Such a tile
// beside a line of text is part of the rules the text stands in; where
// lines of two colours meet (a graph's axis and its grid) something else
// is drawn there, and it stays.
bool OnlyRules(const FrameScaler::Framebuffer& fb, int r, int c, int ground) {
  const int top = TileTop(r), height = TileTop(r + 1) - top, x0 = c * kTileWidth;
  bool level[kGraphicsHeight / kTextRows + 1] = {}, upright[kTileWidth] = {};
  int levels = 0, uprights = 0, in_column[kTileWidth] = {};
  for (int y = 0; y < height; ++y) {
    int n = 0;
    for (int x = 0; x < kTileWidth; ++x) {
      const bool other = (fb[top + y][x0 + x] & 0x0F) != ground;
      n += other, in_column[x] += other;
    }
    if (2 * n >= kTileWidth) level[y] = true, ++levels;
  }
  for (int x = 0; x < kTileWidth; ++x)
    if (2 * in_column[x] >= height) upright[x] = true, ++uprights;
  int top_band = 0, bottom_band = 0;
  while (top_band < height && level[top_band]) ++top_band;
  if (top_band == height) return false;  // filled
  while (level[height - 1 - bottom_band]) ++bottom_band;
  if (levels + uprights == 0 || levels - top_band - bottom_band > 2 || uprights > 2) return false;
  int color = -1;
  for (int y = 0; y < height; ++y) {
    const bool band = y < top_band || y >= height - bottom_band;
    for (int x = 0; x < kTileWidth; ++x) {
      const int v = fb[top + y][x0 + x] & 0x0F;
      if (v == ground) continue;
      if (!level[y] && !upright[x]) return false;
      if (band) continue;
      if (color >= 0 && v != color) return false;
      color = v;
    }
  }
  return true;
}

// A line character for the pixels of `color` in tile (r, c) when they are
// a thin line (at most a third of the tile): upright, level or slanting as
// they run; ' ' when they are not thin.
char32_t LineChar(const FrameScaler::Framebuffer& fb, int r, int c, int color) {
  int n = 0;
  long sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int y = TileTop(r); y < TileTop(r + 1); ++y)
    for (int x = 0; x < kTileWidth; ++x) {
      if ((fb[y][c * kTileWidth + x] & 0x0F) != color) continue;
      int yy = y - TileTop(r);
      ++n, sx += x, sy += yy, sxx += x * x, syy += yy * yy, sxy += x * yy;
    }
  const int area = kTileWidth * (TileTop(r + 1) - TileTop(r));
  if (n == 0 || 3 * n > area) return U' ';
  double mx = static_cast<double>(sx) / n, my = static_cast<double>(sy) / n;
  double vx = static_cast<double>(sxx) / n - mx * mx, vy = static_cast<double>(syy) / n - my * my;
  double cov = static_cast<double>(sxy) / n - mx * my;
  if (vy >= 4 * vx) return U'\u2502';
  if (vx >= 4 * vy) return U'\u2500';
  return cov > 0 ? U'\u2572' : U'\u2571';
}

}  // namespace

bool ParseTermGraphicsMode(std::string_view text, TermGraphicsChoice& choice) {
  struct Name {
    std::string_view name;
    TermGraphicsMode mode;
  };
  static constexpr Name kNames[] = {
      {"sixel", TermGraphicsMode::kSixel},         {"kitty", TermGraphicsMode::kKitty},
      {"iterm", TermGraphicsMode::kIterm},         {"sextants", TermGraphicsMode::kSextants},
      {"quadrants", TermGraphicsMode::kQuadrants}, {"halfblocks", TermGraphicsMode::kHalfBlocks},
  };
  std::string_view colors;
  if (std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    colors = text.substr(dash + 1);
    text = text.substr(0, dash);
  }
  for (const Name& n : kNames) {
    if (n.name != text) continue;
    if (!colors.empty() && colors != "16" && colors != "truecolor") return false;
    choice.mode = n.mode;
    if (!colors.empty()) choice.true_color = colors == "truecolor";
    return true;
  }
  return false;
}

TermGraphicsChoice ChooseTermGraphics(const TermAnswers& answers, std::string_view forced,
                                      std::string_view colorterm) {
  TermGraphicsChoice choice;
  choice.true_color = colorterm == "truecolor" || colorterm == "24bit";
  if (!forced.empty() && ParseTermGraphicsMode(forced, choice)) return choice;
  bool cells = answers.cell_w > 0 && answers.cell_h > 0;
  if (cells && answers.kitty)
    choice.mode = TermGraphicsMode::kKitty;
  else if (cells && answers.sixel)
    choice.mode = TermGraphicsMode::kSixel;
  else if (cells && answers.iterm)
    choice.mode = TermGraphicsMode::kIterm;
  else
    choice.mode = answers.modern ? TermGraphicsMode::kSextants : TermGraphicsMode::kQuadrants;
  return choice;
}

TermGraphics::TermGraphics(TermGraphicsChoice choice, int cell_w, int cell_h)
    : choice_(choice),
      symbol_mode_(IsPixelMode(choice.mode) ? TermGraphicsMode::kQuadrants : choice.mode),
      scaler_(cell_w, cell_h),
      symbol_scaler_(SymbolGridWidth(symbol_mode_), SymbolGridHeight(symbol_mode_)) {}

void TermGraphics::Open() {
  if (opened_) return;
  opened_ = true;
  // Symbols and sixel images are made here; kitty and iTerm2 images need
  // libchafa.
  if (!IsPixelMode(choice_.mode) || choice_.mode == TermGraphicsMode::kSixel) return;
  if (!LoadChafa()) {
    choice_.mode = symbol_mode_;
    return;
  }
  chafa_ = std::make_unique<Chafa>();
  // The images are small: starting libchafa's worker threads for each
  // would cost more than the work.
  chafa_set_n_threads(1);
  chafa_->term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

TermGraphics::~TermGraphics() = default;

bool TermGraphics::Changed(const VideoMemory& video) const {
  return !valid_ || video.generation.load(std::memory_order_acquire) != seen_generation_;
}

std::vector<TermGraphics::Block> TermGraphics::ChangedBlocks(const VideoMemory& video) {
  std::uint32_t generation = video.generation.load(std::memory_order_acquire);
  bool all = !valid_ || std::memcmp(palette_, video.palette, sizeof palette_) != 0;
  std::vector<Block> blocks;
  Block open{0, 0, 0, 0};
  bool have = false;
  tiles_redrawn_ = 0;
  if (shown_ == nullptr) shown_ = std::make_unique<Pixels>();
  FrameScaler::Framebuffer& shown = shown_->rows;
  // A tile drawn into counts as changed only when its pixels differ from
  // those last converted: a frame's cost follows the pixels that moved.
  auto differs = [&](int r, int c) {
    for (int y = TileTop(r); y < TileTop(r + 1); ++y)
      if (std::memcmp(&shown[y][c * kTileWidth], &video.framebuffer[y][c * kTileWidth],
                      kTileWidth) != 0)
        return true;
    return false;
  };
  for (int r = 0; r < kTextRows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < kTextColumns; ++c) {
      if (all || (StampedSince(video.tile_stamps[r][c], seen_generation_) && differs(r, c))) {
        if (first < 0) first = c;
        last = c;
      }
    }
    if (first < 0) {
      if (have) blocks.push_back(open);
      have = false;
      continue;
    }
    if (!have) {
      open = Block{first, r, last - first + 1, 1};
      have = true;
    } else {
      int c0 = std::min(open.col, first), c1 = std::max(open.col + open.cols - 1, last);
      open = Block{c0, open.row, c1 - c0 + 1, open.rows + 1};
    }
  }
  if (have) blocks.push_back(open);
  for (const Block& b : blocks) {
    tiles_redrawn_ += b.cols * b.rows;
    for (int y = TileTop(b.row); y < TileTop(b.row + b.rows); ++y)
      std::memcpy(&shown[y][b.col * kTileWidth], &video.framebuffer[y][b.col * kTileWidth],
                  static_cast<std::size_t>(b.cols) * kTileWidth);
  }
  std::memcpy(palette_, video.palette, sizeof palette_);
  seen_generation_ = generation;
  valid_ = true;
  return blocks;
}

std::int32_t TermGraphics::CellColor(std::uint32_t rgb) const {
  // A pixel mode's symbols are in true colours, as its images are: the
  // terminal's own 16 colours need not be the palette's.
  return choice_.true_color || IsPixelMode(choice_.mode) ? static_cast<std::int32_t>(kTermRgb | rgb)
                                                         : NearestDefault(rgb);
}

const FrameScaler::Framebuffer& TermGraphics::WithoutText(const VideoMemory& video,
                                                          const Block& block) {
  if (without_text_ == nullptr) without_text_ = std::make_unique<Pixels>();
  FrameScaler::Framebuffer& fb = without_text_->rows;
  const int y0 = TileTop(block.row), y1 = TileTop(block.row + block.rows);
  const int x0 = block.col * kTileWidth, x1 = (block.col + block.cols) * kTileWidth;
  for (int y = y0; y < y1; ++y) std::memcpy(fb[y], video.framebuffer[y], kGraphicsWidth);
  std::int8_t run_rows[kMaxTextRuns];
  TextRunRows(video, run_rows);
  const int first_row = IsPixelMode(choice_.mode) ? kTermImageRows : 0;
  for (int i = 0; i < video.text_run_count && i < kMaxTextRuns; ++i) {
    const TextRun& run = video.text_runs[i];
    if (run_rows[i] < first_row) continue;  // off the screen, or in an image
    // Accents and descenders of the stroked font reach a little past the
    // box across the text.
    const int margin = run.vertical ? run.width / 4 : run.height / 4;
    const int mx = run.vertical ? margin : 0, my = run.vertical ? 0 : margin;
    const int bx0 = std::max(run.x - mx, 0), by0 = std::max(run.y - my, 0);
    const int bx1 = std::min(run.x + run.width + mx, kGraphicsWidth);
    const int by1 = std::min(run.y + run.height + my, kGraphicsHeight);
    if (bx0 >= std::min(bx1, x1) || bx1 <= x0 || by0 >= std::min(by1, y1) || by1 <= y0) continue;
    // The colour under the text: the commonest other colour of its box.
    int counts[16] = {};
    for (int y = by0; y < by1; ++y)
      for (int x = bx0; x < bx1; ++x) ++counts[video.framebuffer[y][x] & 0x0F];
    counts[run.color & 0x0F] = 0;
    int under = 0;
    for (int c = 1; c < 16; ++c)
      if (counts[c] > counts[under]) under = c;
    for (int y = std::max(by0, y0); y < std::min(by1, y1); ++y)
      for (int x = std::max(bx0, x0); x < std::min(bx1, x1); ++x)
        if ((fb[y][x] & 0x0F) == run.color) fb[y][x] = static_cast<std::uint8_t>(under);
  }
  return fb;
}

void TermGraphics::DrawSymbols(const VideoMemory& video, const Block& block) {
  // The tile is reduced to the symbols' own grid of parts (a colour other
  // than the background winning each part, so that a one-pixel line fills
  // its part); the tile's commonest colour is the cell's ground (or the
  // parts' commonest, where no part has it), the parts' next commonest its
  // ink, and a part in any third colour goes to the nearer of the two.
  const FrameScaler::Framebuffer& framebuffer = WithoutText(video, block);
  symbol_scaler_.RenderIndices(framebuffer, block.col, block.row, block.cols, block.rows, indices_);
  const int sw = symbol_scaler_.cell_w(), sh = symbol_scaler_.cell_h();
  const std::size_t stride = static_cast<std::size_t>(block.cols) * sw;
  for (int r = block.row; r < block.row + block.rows; ++r)
    for (int c = block.col; c < block.col + block.cols; ++c) {
      // The two commonest colours of the tile, from all its pixels.
      int counts[16] = {};
      for (int y = TileTop(r); y < TileTop(r + 1); ++y)
        for (int x = c * kTileWidth; x < (c + 1) * kTileWidth; ++x)
          ++counts[framebuffer[y][x] & 0x0F];
      int a = 0, b = -1;
      for (int i = 1; i < 16; ++i)
        if (counts[i] > counts[a]) a = i;
      for (int i = 0; i < 16; ++i)
        if (i != a && (b < 0 || counts[i] > counts[b])) b = i;
      tile_colors_[r][c][0] = static_cast<std::uint8_t>(a);
      tile_colors_[r][c][1] = static_cast<std::uint8_t>(counts[b] > 0 ? b : (a == 0 ? 15 : 0));
      tile_rules_[r][c] = static_cast<std::uint8_t>(VerticalRule(framebuffer, r, c, a) + 1);
      tile_only_rules_[r][c] =
          counts[a] < kTileWidth * (TileTop(r + 1) - TileTop(r)) && OnlyRules(framebuffer, r, c, a);

      // The parts.
      std::uint8_t part[6];
      int n = 0;
      for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i)
          part[n++] = indices_[(static_cast<std::size_t>(r - block.row) * sh + j) * stride +
                               static_cast<std::size_t>(c - block.col) * sw + i];
      int votes[16] = {};
      for (int k = 0; k < n; ++k) ++votes[part[k]];
      // The ground: the tile's commonest colour where a part has it (so
      // that a line over it stays the ink), else the commonest part's.
      int ground = part[0];
      for (int k = 0; k < n; ++k)
        if (votes[part[k]] > votes[ground]) ground = part[k];
      if (votes[a] > 0) ground = a;
      int ink = -1;
      for (int k = 0; k < n; ++k)
        if (part[k] != ground && (ink < 0 || votes[part[k]] > votes[ink])) ink = part[k];
      std::int32_t g = CellColor(Packed(video.palette[ground]));
      if (ink < 0) {
        // One colour: a thin line that won every part of a tile mostly in
        // another colour is drawn as a line character, so that it stays
        // thin and stands in the text; else the colour fills the cell.
        char32_t line = ground != a ? LineChar(framebuffer, r, c, ground) : U' ';
        picture_[r][c] = line != U' '
                             ? MakeTermCell(line, g, CellColor(Packed(video.palette[a])), false)
                             : MakeTermCell(U' ', g, g, false);
        continue;
      }
      int bits = 0;
      for (int k = 0; k < n; ++k) {
        int v = part[k];
        bool inked = v == ink;
        if (v != ink && v != ground)
          inked = Distance(video.palette[v], video.palette[ink]) <
                  Distance(video.palette[v], video.palette[ground]);
        if (inked) bits |= 1 << k;
      }
      std::int32_t f = CellColor(Packed(video.palette[ink]));
      picture_[r][c] = f == g ? MakeTermCell(U' ', g, g, false)
                              : MakeTermCell(SymbolFor(symbol_mode_, bits), f, g, false);
    }
}

void TermGraphics::ComposeSymbols(const VideoMemory& video, TermGrid& grid) {
  Open();
  for (const Block& block : ChangedBlocks(video)) DrawSymbols(video, block);
  int rows = std::min(grid.rows, kTextRows), cols = std::min(grid.cols, kTextColumns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.at(c, r) = picture_[r][c];
  PutTextRuns(video, grid, 0);
}

void TermGraphics::ComposeLastRow(const VideoMemory& video, TermGrid& grid) {
  if (grid.rows < kTextRows || grid.cols < kTextColumns) return;
  for (int r = kTermImageRows; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) grid.at(c, r) = picture_[r][c];
  PutTextRuns(video, grid, kTermImageRows);
}

bool TermGraphics::IsLevelSymbol(char32_t ch) const {
  if (ch == U'\u2500') return true;
  const int parts = symbol_mode_ == TermGraphicsMode::kSextants     ? 6
                    : symbol_mode_ == TermGraphicsMode::kHalfBlocks ? 2
                                                                    : 4;
  for (int bits = 1; bits < (1 << parts) - 1; ++bits)
    if (IsLevel(symbol_mode_, bits) && SymbolFor(symbol_mode_, bits) == ch) return true;
  return false;
}

void TermGraphics::PutTextRuns(const VideoMemory& video, TermGrid& grid, int first_row) {
  int rows = std::min(grid.rows, kTextRows), cols = std::min(grid.cols, kTextColumns);
  // Below an image, only the text whose pixels lie there: text of the
  // images' rows is in the images.
  auto shown = [&](const TextRun& run, int row) {
    return row >= first_row && row < rows &&
           (first_row == 0 ||
            kTileRowOfY.row[std::clamp(run.y + run.height / 2, 0, kGraphicsHeight - 1)] >=
                first_row);
  };
  // The cells of a line of text, from its first to its last, under its
  // letters and its boxes, show only the colour under the text (a vertical
  // rule between the runs of a line, as a table's, as a line): the
  // characters stand for the text's pixels, and no symbol mixes with them.
  // A line: the runs on a row with the same middle across the text.
  std::int8_t run_rows[kMaxTextRuns];
  TextRunRows(video, run_rows);
  const int count = std::min<int>(video.text_run_count, kMaxTextRuns);
  for (int i = 0; i < count; ++i) {
    const TextRun& run = video.text_runs[i];
    int row = run_rows[i];
    if (run.vertical || run.length == 0 || !shown(run, row)) continue;
    const int middle = run.y + run.height / 2;
    int first = cols, last = -1;
    bool done = false;  // the line was drawn with an earlier run of it
    for (int j = 0; j < count && !done; ++j) {
      const TextRun& other = video.text_runs[j];
      if (other.vertical || other.length == 0 || run_rows[j] != row ||
          other.y + other.height / 2 != middle || !shown(other, row))
        continue;
      if (j < i) done = true;
      for (int k = 0; k < other.length; ++k) {
        int col = TextRunColumn(other, k);
        if (col >= 0) first = std::min(first, col), last = std::max(last, col);
      }
      first = std::min(first, std::max(0, other.x / kTileWidth));
      last = std::max(last, std::min(cols - 1, (other.x + other.width - 1) / kTileWidth));
    }
    if (done) continue;
    // A rule between two lines (a table's rows, 18 pixels apart where the
    // cells' rows are 19.2) that falls on the text's row goes too, on
    // both sides of the text, up to the next thing drawn; and so do the
    // rules that meet it (the grid of a table's empty cells): past the
    // first such crossing, a stretch of level rule goes only where it ends
    // at the next crossing, so that a frame's edge running off from the
    // text's box stays.
    auto extend = [&](int from, int step) {
      int reached = from;
      bool crossed = false;
      for (int c = from + step; c >= 0 && c < cols; c += step) {
        if (tile_only_rules_[row][c] && tile_rules_[row][c] > 0) {
          crossed = true;
          reached = c;
        } else if (!tile_only_rules_[row][c] && !IsLevelSymbol(picture_[row][c].ch)) {
          break;
        } else if (!crossed) {
          reached = c;
        }
      }
      return reached;
    };
    first = extend(first, -1);
    last = extend(last, +1);
    for (int c = first; c <= last && c < cols; ++c) {
      const std::uint8_t* under = tile_colors_[row][c];
      int bg = under[0] == run.color ? under[1] : under[0];
      std::int32_t color = CellColor(Packed(video.palette[bg & 0x0F]));
      const int rule = tile_rules_[row][c];
      grid.at(c, row) =
          rule > 0 && rule - 1 != bg
              ? MakeTermCell(U'\u2502', CellColor(Packed(video.palette[rule - 1])), color, false)
              : MakeTermCell(U' ', color, color, false);
    }
  }
  PlaceTextRuns(video, [&](int col, int row, std::uint8_t ch, const TextRun& run) {
    if (col >= cols || !shown(run, row)) return;
    const std::uint8_t* under = tile_colors_[row][col];
    int bg = under[0] == run.color ? under[1] : under[0];
    char32_t u = (ch == 0x00 || ch == 0xFF) ? U' ' : Cp437ToUnicode(ch);
    grid.at(col, row) = MakeTermCell(u, CellColor(Packed(video.palette[run.color & 0x0F])),
                                     CellColor(Packed(video.palette[bg & 0x0F])), false);
  });
}

bool TermGraphics::RenderPixels(const VideoMemory& video, std::string& out) {
  Open();
  if (!IsPixelMode(choice_.mode)) return false;
  if (images_area_ > kMaxImageCells) valid_ = false;
  bool full = !valid_;
  std::vector<Block> blocks = ChangedBlocks(video);
  if (blocks.empty()) return false;
  if (full) {
    images_area_ = 0;
    // The kitty terminal keeps every image placed: the old ones go first.
    if (choice_.mode == TermGraphicsMode::kKitty) out += "\x1b_Ga=d,d=A\x1b\\";
  }
  ChafaPixelMode pixel_mode = choice_.mode == TermGraphicsMode::kKitty   ? CHAFA_PIXEL_MODE_KITTY
                              : choice_.mode == TermGraphicsMode::kIterm ? CHAFA_PIXEL_MODE_ITERM2
                                                                         : CHAFA_PIXEL_MODE_SIXELS;
  for (Block block : blocks) {
    // The last row is symbols: no image may reach the terminal's last row.
    if (block.row + block.rows > kTermImageRows) {
      int below = block.row + block.rows - kTermImageRows;
      DrawSymbols(video, Block{block.col, kTermImageRows, block.cols, below});
      block.rows -= below;
      if (block.rows <= 0) continue;
    }
    images_area_ += block.cols * block.rows;
    const int width = block.cols * scaler_.cell_w(), height = block.rows * scaler_.cell_h();
    out += "\x1b[";
    AppendNumber(out, block.row + 1);
    out += ';';
    AppendNumber(out, block.col + 1);
    out += 'H';
    if (choice_.mode == TermGraphicsMode::kSixel) {
      // Sixel images are made here, from the palette indices: every pixel
      // in its exact colour, the picture at its exact size.
      scaler_.RenderIndices(video, block.col, block.row, block.cols, block.rows, indices_);
      AppendSixelImage(indices_.data(), width, height, video.palette, out);
      continue;
    }
    scaler_.Render(video, block.col, block.row, block.cols, block.rows, pixels_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, block.cols, block.rows);
    chafa_canvas_config_set_cell_geometry(config, scaler_.cell_w(), scaler_.cell_h());
    chafa_canvas_config_set_pixel_mode(config, pixel_mode);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels_.data(), width,
                                 height, width * 4);
    GString* image = chafa_canvas_print(canvas, chafa_->term_info);
    out.append(image->str, image->len);
    g_string_free(image, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
  }
  return true;
}
