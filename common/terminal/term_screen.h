// The terminal's picture of the screen, and the bytes that bring a terminal
// from one picture to the next.
//
// ComposeFrame turns the video memory into a grid of terminal cells the size
// of the terminal: text mode as 80 x 25 characters in the top left corner;
// in graphics mode the grid stays blank for the picture (see
// term_graphics.h), which takes the same 80 x 25 cells. A terminal smaller
// than 80 x 25 gets a one-line notice instead.
//
// RenderDiff compares that grid with what the terminal shows (TermState)
// and appends the escape sequences and UTF-8 text that change only the
// cells that differ, choosing the shortest cursor moves and sending colour
// codes only where the colours change; runs of blanks are erased (EL, ECH,
// a clear in the commonest background) where that is shorter than writing
// them. Both are pure: no terminal is
// touched, so the output can be replayed and checked in tests.
//
// The terminal is expected to be in the state the presenter sets up: auto
// wrap off (writing in the last column leaves the cursor there), line feed
// moving straight down, the 16 colours as SGR 30-37/90-97 and 40-47/100-107,
// blink as SGR 5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console/video_memory.h"

// A colour of a terminal cell: a PC colour 0-15, the terminal's default, or
// a true colour (kTermRgb | 0xRRGGBB).
constexpr std::int32_t kTermDefaultColor = -1;
constexpr std::int32_t kTermRgb = 0x1000000;

// One cell as the terminal shows it. A blank's foreground and blink cannot
// be seen, so blanks carry kTermDefaultColor and no blink there, and two
// blanks are equal when their backgrounds are.
struct TermCell {
  char32_t ch = U' ';
  std::int32_t fg = kTermDefaultColor;
  std::int32_t bg = kTermDefaultColor;
  bool blink = false;

  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// A blank, or a character in colours; blanks are normalised as above.
TermCell MakeTermCell(char32_t ch, int fg, int bg, bool blink);

// What the terminal should show: cells row by row, and the cursor.
struct TermGrid {
  int cols = 0;
  int rows = 0;
  std::vector<TermCell> cells;
  int cursor_x = 0;  // 0-based column
  int cursor_y = 0;  // 0-based row
  bool cursor_visible = false;

  TermCell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * cols + x]; }
  const TermCell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * cols + x]; }
};

// The current colours of the terminal (its "pen").
struct TermPen {
  std::int32_t fg = kTermDefaultColor;
  std::int32_t bg = kTermDefaultColor;
  bool blink = false;
};

// What the terminal shows now, as far as the presenter knows.
struct TermState {
  // False when the terminal's contents are unknown (at the start, after a
  // resize or a return from being stopped): the next frame clears the
  // terminal and paints everything.
  bool valid = false;
  TermGrid shown;
  TermPen pen;
  int x = 0;  // where the terminal's cursor is
  int y = 0;
  bool cursor_on = false;  // the terminal's cursor is visible
  // Frames are wrapped in synchronized output (private mode 2026).
  bool sync = false;
  // Erasing (clear screen, EL, ECH) fills the cells with the current
  // background colour, as xterm, tmux and most terminals do. Without it
  // only blanks in the terminal's default colours are erased; blanks in
  // colour are written as spaces.
  bool bce = true;
  // The text cells that `shown` was last composed from, so that a text
  // frame composes and compares only the rows whose cells changed.
  bool source_valid = false;
  TextCell source[kTextRows][kTextColumns]{};
  std::vector<TermCell> row;  // scratch: one composed row
};

// Whether a terminal of this TERM name erases in the current background
// (back colour erase): all the usual ones do; GNU screen (TERM screen...,
// but not when tmux runs under that name) does not unless told to.
bool TermErasesInColour(const char* term, bool in_tmux);

// The one-line notice shown while the terminal is smaller than 80 x 25.
extern const char kTermTooSmallNotice[];

// The grid for `video` on a terminal of `cols` x `rows`.
void ComposeFrame(const VideoMemory& video, int cols, int rows, TermGrid& grid);

// Appends to `out` the bytes that turn the terminal from `state` into
// `want`, and updates `state`. Nothing is appended when nothing changed.
void RenderDiff(TermState& state, const TermGrid& want, std::string& out);

// ComposeFrame and RenderDiff in one.
void RenderFrame(TermState& state, const VideoMemory& video, int cols, int rows, std::string& out);

// The SGR parameter of a PC colour 0-15 (or kTermDefaultColor) as the
// foreground or as the background.
int SgrForeground(int color);
int SgrBackground(int color);
// The SGR parameters of any cell colour (true colours as 38;2;r;g;b or
// 48;2;r;g;b), appended to `out`.
void AppendSgrColor(std::string& out, std::int32_t color, bool background);
