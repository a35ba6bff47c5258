// Graphics mode in a terminal: the picture and the text drawn on it.
//
// The picture takes the 80 x 25 cells at the top left, each cell showing
// the tile of the framebuffer under it (see video_memory.h), so that text
// runs land on the cells under them and any block of cells can be redrawn
// on its own. Only the tiles stamped since the last frame whose pixels
// differ from those last converted are redrawn, so a frame where one
// readout changed neither scans the whole framebuffer nor resends the whole
// picture, and drawing the same pixels again costs nothing.
//
// The picture is made in one of these modes (kitty and iTerm2 images by
// libchafa, the rest here):
// - a pixel protocol (sixel, the kitty graphics protocol, iTerm2's inline
//   images): each changed block of cells of the first 24 rows is sent as
//   an image of exactly the terminal's cell size in pixels, placed at its
//   cell (a sixel image is a whole number of six-pixel bands high: the
//   rows past the block are left transparent, never resampled). The text
//   drawn there is in the image and is not written again as characters.
//   The last row is drawn in block symbols (in true colours) with its text
//   as characters, as below: an image that reaches the terminal's last row
//   makes xterm scroll the whole screen up.
// - block symbols (sextants, quadrants or half blocks), in the 16 colours or
//   in true colours: a grid of terminal cells, over which the text runs are
//   written as real characters (in their colour, on the colour under them),
//   so that they can be read, copied, and seen by a screen reader.
//
// Symbols: each cell's tile is reduced to the symbols' parts (2 x 3 for
// sextants, 2 x 2 for quadrants, 1 x 2 for half blocks), the commonest
// colour of the parts is the ground, the next the ink; a thin line that
// fills all the parts of a tile mostly in another colour is drawn as a line
// character (│ ─ ╱ ╲), so that threads and thin lines stay thin and in
// the text.
//
// libchafa is opened when the first kitty or iTerm2 picture is drawn
// (chafa_library.h); where it cannot be, those modes give way to symbols.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/frame_pixels.h"
#include "common/console/video_memory.h"
#include "common/terminal/term_keys.h"
#include "common/terminal/term_screen.h"

enum class TermGraphicsMode : std::uint8_t {
  kHalfBlocks,
  kQuadrants,
  kSextants,
  kSixel,
  kKitty,
  kIterm,
};

// The environment variable that forces a mode: "sixel", "kitty", "iterm",
// "sextants", "quadrants" or "halfblocks" (with "-16" or "-truecolor"
// after a symbol mode to force the colours).
constexpr char kTermGraphicsEnv[] = "KELVATRO_TERMINAL_GRAPHICS";

// The rows that a pixel mode draws as images; the rest are symbols.
constexpr int kTermImageRows = kTextRows - 1;

inline bool IsPixelMode(TermGraphicsMode mode) {
  return mode == TermGraphicsMode::kSixel || mode == TermGraphicsMode::kKitty ||
         mode == TermGraphicsMode::kIterm;
}

struct TermGraphicsChoice {
  TermGraphicsMode mode = TermGraphicsMode::kQuadrants;
  bool true_color = false;
};

// The mode for a terminal that answered `answers`: a pixel protocol that
// it supports (when its cell size is known), else the best symbols.
// `forced` (the environment variable's value, may be empty) overrides;
// `colorterm` (COLORTERM) tells whether true colours are there.
TermGraphicsChoice ChooseTermGraphics(const TermAnswers& answers, std::string_view forced,
                                      std::string_view colorterm);
// Reads a forced mode; false when `text` names none.
bool ParseTermGraphicsMode(std::string_view text, TermGraphicsChoice& choice);

class TermGraphics {
 public:
  // `cell_w` x `cell_h` is the terminal's cell in pixels (pixel modes only).
  TermGraphics(TermGraphicsChoice choice, int cell_w = 10, int cell_h = 20);
  ~TermGraphics();
  TermGraphics(const TermGraphics&) = delete;
  TermGraphics& operator=(const TermGraphics&) = delete;

  // Opens libchafa, once, before the first kitty or iTerm2 picture; such a
  // mode becomes a symbol mode where libchafa is missing. The drawing calls below open it
  // themselves; this tells choice() beforehand.
  void Open();
  TermGraphicsChoice choice() const { return choice_; }
  // The next frame redraws everything (the terminal's contents were lost).
  void Invalidate() { valid_ = false; }

  // Symbol modes: puts the picture with the text runs over it into the top
  // left 80 x 25 cells of `grid`.
  void ComposeSymbols(const VideoMemory& video, TermGrid& grid);
  // Pixel modes: appends the images of the changed blocks of cells (each
  // after a cursor move to its cell), and redraws the last row's symbols.
  // Returns false when nothing changed.
  bool RenderPixels(const VideoMemory& video, std::string& out);
  // Pixel modes: puts the last row (symbols and its text) into `grid`, as
  // RenderPixels last drew it.
  void ComposeLastRow(const VideoMemory& video, TermGrid& grid);
  // Whether the picture changed since it was last drawn.
  bool Changed(const VideoMemory& video) const;

  // For tests and measurements: tiles redrawn by the last frame.
  int tiles_redrawn() const { return tiles_redrawn_; }

 private:
  struct Block {
    int col, row, cols, rows;
  };
  // The blocks of tiles changed since the last frame (all when invalid),
  // and takes the frame as seen.
  std::vector<Block> ChangedBlocks(const VideoMemory& video);
  void DrawSymbols(const VideoMemory& video, const Block& block);
  // The framebuffer's rows of `block` with the pixels of the text written
  // there as characters in the colour under them: no symbol shows bits of
  // letters.
  const FrameScaler::Framebuffer& WithoutText(const VideoMemory& video, const Block& block);
  // Whether a cell's symbol is a level line (▀, ▄, a row of sextants, ─).
  bool IsLevelSymbol(char32_t ch) const;
  // Writes the text runs placed on rows `first_row` and below over `grid`.
  void PutTextRuns(const VideoMemory& video, TermGrid& grid, int first_row);
  std::int32_t CellColor(std::uint32_t rgb) const;

  TermGraphicsChoice choice_;
  // The symbols of a symbol mode, or of a pixel mode's last row.
  TermGraphicsMode symbol_mode_;
  FrameScaler scaler_;         // a tile to the terminal's cell (pixel modes)
  FrameScaler symbol_scaler_;  // a tile to the symbols' parts
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;  // set by Open where libchafa is there
  bool opened_ = false;
  bool valid_ = false;
  std::uint32_t seen_generation_ = 0;
  RgbColor palette_[16] = {};
  int tiles_redrawn_ = 0;
  int images_area_ = 0;  // cells sent as images since the last full picture
  // Symbol modes: the picture's cells, and the two commonest colours of
  // each tile (for the background of text written over it).
  TermCell picture_[kTextRows][kTextColumns];
  std::uint8_t tile_colors_[kTextRows][kTextColumns][2] = {};
  // The colour of a vertical rule through each tile, plus one (0: none).
  std::uint8_t tile_rules_[kTextRows][kTextColumns] = {};
  // Whether each tile holds nothing but thin rules on its ground.
  bool tile_only_rules_[kTextRows][kTextColumns] = {};
  struct Pixels {
    FrameScaler::Framebuffer rows;
  };
  std::unique_ptr<Pixels> without_text_;
  std::unique_ptr<Pixels> shown_;  // the pixels last converted
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> indices_;
};
