// The check over a graphics screen as a terminal shows it in block
// symbols: on every row that carries text, nothing between the letters of
// a line (nor under a text's box) is drawn as block symbols that would mix
// with them ("t = 2.420 ms▗▖", "1▀▀▀▀ 0.8"), in each of the symbol modes.
// Within a table's grid, given as its box of cells, a row that carries
// text holds no block symbol at all: its empty cells and their rules read
// as blanks and line characters ("9│         │", never "9▙▄▄▄▄").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/console/screen_text.h"
#include "common/console/video_memory.h"
#include "common/terminal/term_graphics.h"
#include "common/terminal/term_screen.h"
#include "common/types/cp437.h"

inline bool IsBlockSymbol(char32_t ch) {
  return (ch >= 0x2580 && ch <= 0x259F) || (ch >= 0x1FB00 && ch <= 0x1FB3B);
}

inline std::string GridRow(const TermGrid& grid, int row) {
  std::u32string text;
  for (int c = 0; c < grid.cols; ++c) text += grid.at(c, row).ch;
  std::string out;
  for (char32_t ch : text) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out += static_cast<char>(0xC0 | ch >> 6);
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xE0 | ch >> 12);
      out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | ch >> 18);
      out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// Cells from (col0, row0) to (col1, row1), from 0, both included.
struct CellBox {
  int col0 = 0, row0 = 0, col1 = -1, row1 = -1;
};

inline testing::AssertionResult TextStandsClearOfSymbols(const VideoMemory& video,
                                                         CellBox grid_box = {}) {
  std::int8_t rows[kMaxTextRuns];
  TextRunRows(video, rows);
  const int count = std::min<int>(video.text_run_count, kMaxTextRuns);
  for (TermGraphicsMode mode :
       {TermGraphicsMode::kQuadrants, TermGraphicsMode::kSextants, TermGraphicsMode::kHalfBlocks}) {
    TermGraphics graphics(TermGraphicsChoice{mode, false});
    TermGrid grid;
    grid.cols = kTextColumns;
    grid.rows = kTextRows;
    grid.cells.assign(kTextColumns * kTextRows, TermCell{});
    graphics.ComposeSymbols(video, grid);
    // Each line's span on its row: from its first cell to its last, the
    // letters and the boxes of its runs (runs with the same middle across
    // the text make one line, as a table's row).
    for (int i = 0; i < count; ++i) {
      const TextRun& run = video.text_runs[i];
      if (run.vertical || rows[i] < 0 || run.length == 0) continue;
      int first = kTextColumns, last = -1;
      for (int j = 0; j < count; ++j) {
        const TextRun& other = video.text_runs[j];
        if (other.vertical || rows[j] != rows[i] || other.length == 0 ||
            other.y + other.height / 2 != run.y + run.height / 2)
          continue;
        for (int k = 0; k < other.length; ++k) {
          int col = TextRunColumn(other, k);
          if (col >= 0) first = std::min(first, col), last = std::max(last, col);
        }
        first = std::min(first, std::max(0, other.x / kTileWidth));
        last = std::max(last, std::min(kTextColumns - 1, (other.x + other.width - 1) / kTileWidth));
      }
      for (int c = first; c <= last; ++c)
        if (IsBlockSymbol(grid.at(c, rows[i]).ch))
          return testing::AssertionFailure()
                 << "block symbols among the letters of \""
                 << Cp437ToUtf8(std::string(run.text, run.length)) << "\" on row " << rows[i] + 1
                 << " (mode " << static_cast<int>(mode) << "):\n"
                 << GridRow(grid, rows[i]);
      if (rows[i] < grid_box.row0 || rows[i] > grid_box.row1) continue;
      for (int c = grid_box.col0; c <= grid_box.col1; ++c)
        if (IsBlockSymbol(grid.at(c, rows[i]).ch))
          return testing::AssertionFailure() << "block symbols in the grid on row " << rows[i] + 1
                                             << " (mode " << static_cast<int>(mode) << "):\n"
                                             << GridRow(grid, rows[i]);
    }
  }
  return testing::AssertionSuccess();
}
