// Graphics mode in a terminal. See term_graphics.h.
//
// Changed tiles are found from their stamps and grouped into blocks: the
// changed tiles of consecutive tile rows make one block spanning their
// columns. Each block is scaled (FrameScaler) so that every tile fills its
// cell exactly, and handed to libchafa at that size, so libchafa only
// chooses symbols or encodes the image and never resamples across cells.
#include "common/term_graphics.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>

#include "common/chafa_calls.h"
#include "common/cp437.h"
#include "common/screen_text.h"
#include "common/term_sixel.h"

struct TermGraphics::Chafa {
  ChafaSymbolMap* symbols = nullptr;
  ChafaTermInfo* term_info = nullptr;
  ~Chafa() {
    if (symbols != nullptr) chafa_symbol_map_unref(symbols);
    if (term_info != nullptr) chafa_term_info_unref(term_info);
  }
};

namespace {

// Symbol modes hand libchafa its own cell size: 8 x 8 pixels.
constexpr int kSymbolCell = 8;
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
  if (!LoadChafa()) {
    // Sixel images are made here; the other protocols need libchafa.
    if (IsPixelMode(choice_.mode) && choice_.mode != TermGraphicsMode::kSixel)
      choice_.mode = symbol_mode_;
    return;
  }
  chafa_ = std::make_unique<Chafa>();
  // The blocks are small: starting libchafa's worker threads for each
  // would cost more than the work.
  chafa_set_n_threads(1);
  chafa_->symbols = chafa_symbol_map_new();
  ChafaSymbolTags tags =
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID);
  switch (symbol_mode_) {
    case TermGraphicsMode::kSextants:
      tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_VHALF);
      break;
    case TermGraphicsMode::kQuadrants:
      tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF);
      break;
    default:
      tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_VHALF);
      break;
  }
  chafa_symbol_map_add_by_tags(chafa_->symbols, tags);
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
  for (int r = 0; r < kTextRows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < kTextColumns; ++c) {
      if (all || StampedSince(video.tile_stamps[r][c], seen_generation_)) {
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
  for (const Block& b : blocks) tiles_redrawn_ += b.cols * b.rows;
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
  // The tile is first reduced to the symbols' own grid (a colour other
  // than the background winning each part, so that a one-pixel line fills
  // its part), then each part is spread over its share of libchafa's 8 x 8
  // cell: libchafa then only matches the parts to a symbol and two colours.
  const FrameScaler::Framebuffer& framebuffer = WithoutText(video, block);
  symbol_scaler_.RenderIndices(framebuffer, block.col, block.row, block.cols, block.rows, indices_);
  const int sw = symbol_scaler_.cell_w(), sh = symbol_scaler_.cell_h();
  const int width = block.cols * kSymbolCell, height = block.rows * kSymbolCell;
  pixels_.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* at = pixels_.data();
  for (int y = 0; y < height; ++y) {
    int sy = (y / kSymbolCell) * sh + (y % kSymbolCell) * sh / kSymbolCell;
    const std::uint8_t* row = indices_.data() + static_cast<std::size_t>(sy) * block.cols * sw;
    for (int x = 0; x < width; ++x) {
      int sx = (x / kSymbolCell) * sw + (x % kSymbolCell) * sw / kSymbolCell;
      const RgbColor& c = video.palette[row[sx]];
      *at++ = c.r;
      *at++ = c.g;
      *at++ = c.b;
      *at++ = 255;
    }
  }
  // The two commonest colours of each tile, from all its pixels.
  for (int r = block.row; r < block.row + block.rows; ++r)
    for (int c = block.col; c < block.col + block.cols; ++c) {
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
      // A vertical rule: a pixel column three quarters in another colour.
      tile_rules_[r][c] = 0;
      const int height = TileTop(r + 1) - TileTop(r);
      for (int x = c * kTileWidth; x < (c + 1) * kTileWidth && tile_rules_[r][c] == 0; ++x) {
        int n = 0, color = -1;
        for (int y = TileTop(r); y < TileTop(r + 1); ++y) {
          int v = framebuffer[y][x] & 0x0F;
          if (v != a && (color < 0 || v == color)) color = v, ++n;
        }
        if (color >= 0 && 4 * n >= 3 * height)
          tile_rules_[r][c] = static_cast<std::uint8_t>(color + 1);
      }
    }
  if (chafa_ == nullptr) {
    // Without libchafa: each cell in its tile's commonest colour.
    for (int r = block.row; r < block.row + block.rows; ++r)
      for (int c = block.col; c < block.col + block.cols; ++c) {
        std::int32_t color = CellColor(Packed(video.palette[tile_colors_[r][c][0]]));
        picture_[r][c] = MakeTermCell(U' ', color, color, false);
      }
    return;
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, block.cols, block.rows);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels_.data(), width,
                               height, width * 4);
  for (int r = 0; r < block.rows; ++r)
    for (int c = 0; c < block.cols; ++c) {
      gunichar ch = chafa_canvas_get_char_at(canvas, c, r);
      gint fg = 0, bg = 0;
      chafa_canvas_get_colors_at(canvas, c, r, &fg, &bg);
      std::int32_t f = CellColor(static_cast<std::uint32_t>(fg) & 0xFFFFFF);
      std::int32_t b = CellColor(static_cast<std::uint32_t>(bg) & 0xFFFFFF);
      TermCell cell;
      if (ch == U'\u2588' || f == b)
        cell = MakeTermCell(U' ', f, ch == U'\u2588' ? f : b, false);
      else
        cell = MakeTermCell(static_cast<char32_t>(ch), f, b, false);
      picture_[block.row + r][block.col + c] = cell;
    }
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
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
