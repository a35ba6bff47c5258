// Composing the terminal's grid from the video memory, and the shortest
// bytes from one grid to the next. See term_screen.h.
//
// Cursor moves: for every cell to draw, the candidates are the absolute
// move, relative moves (carriage return, line feeds, backspaces, cursor
// up/down/forward/back, column or row absolute) and rewriting the cells in
// between when they are already shown in the current colours; the shortest
// wins. Colours: one SGR sequence with only the parameters that change, and
// back to light grey on black at the end of a frame. Blanks: a full paint
// starts with a clear in the commonest background of the blanks; a row's
// trailing blanks are erased with EL, other long runs with ECH (see
// DiffRow). A text frame composes and compares only the rows whose cells
// changed since the last one (RenderFrame keeps a copy of them).
#include "common/terminal/term_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/types/cp437.h"

const char kTermTooSmallNotice[] = "Finestra troppo piccola: servono almeno 80 x 25 caratteri";

namespace {

// PC colour order (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// "ESC [ n <final>", with n left out when it is 1 (the default of the
// relative moves).
void AppendCsi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final_byte;
}

// True when drawing `cell` again with `pen` leaves it as it is.
bool PenFits(const TermPen& pen, const TermCell& cell) {
  if (cell.bg != pen.bg) return false;
  return cell.ch == U' ' || (cell.fg == pen.fg && cell.blink == pen.blink);
}

// The shortest way forward along row `y` from column `from` to `to`:
// cursor forward, or rewriting the cells in between when they are already
// shown in the current colours (cheapest for short gaps).
std::string ForwardMove(const TermState& state, int y, int from, int to) {
  std::string csi;
  AppendCsi(csi, to - from, 'C');
  if (to - from > static_cast<int>(csi.size())) return csi;
  std::string rewrite;
  for (int x = from; x < to; ++x) {
    const TermCell& cell = state.shown.at(x, y);
    if (!PenFits(state.pen, cell)) return csi;
    AppendUtf8(rewrite, cell.ch);
    if (rewrite.size() >= csi.size()) return csi;
  }
  return rewrite;
}

// The bytes that move the cursor along row `y` from column `from` to `to`.
std::string HorizontalMove(const TermState& state, int y, int from, int to) {
  if (from == to) return {};
  // Column absolute always works.
  std::string best;
  AppendCsi(best, to + 1, 'G');
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (to > from) {
    consider(ForwardMove(state, y, from, to));
  } else {
    int back = from - to;
    if (back <= 3) consider(std::string(static_cast<std::size_t>(back), '\b'));
    std::string csi;
    AppendCsi(csi, back, 'D');
    consider(csi);
    consider("\r" + (to > 0 ? ForwardMove(state, y, 0, to) : std::string()));
  }
  return best;
}

// The bytes that move the cursor from where it is to (tx, ty).
void MoveTo(const TermState& state, int tx, int ty, std::string& out) {
  if (state.x == tx && state.y == ty) return;
  std::string best;
  // The absolute move, in its short forms for column 1 and the home cell.
  best = "\x1b[";
  if (ty != 0 || tx != 0) AppendNumber(best, ty + 1);
  if (tx != 0) {
    best += ';';
    AppendNumber(best, tx + 1);
  }
  best += 'H';

  if (ty == state.y) {
    std::string horizontal = HorizontalMove(state, ty, state.x, tx);
    if (horizontal.size() < best.size()) best = horizontal;
  } else {
    // Vertical moves that keep the column.
    std::string vertical;
    int down = ty - state.y;
    if (down > 0 && down <= 3) {
      vertical.assign(static_cast<std::size_t>(down), '\n');
    } else {
      AppendCsi(vertical, down > 0 ? down : -down, down > 0 ? 'B' : 'A');
    }
    std::string row_absolute;
    AppendCsi(row_absolute, ty + 1, 'd');
    if (row_absolute.size() < vertical.size()) vertical = row_absolute;

    std::string candidate = vertical + HorizontalMove(state, ty, state.x, tx);
    if (candidate.size() < best.size()) best = candidate;
    // Or to the start of the line first.
    candidate = "\r" + vertical + HorizontalMove(state, ty, 0, tx);
    if (candidate.size() < best.size()) best = candidate;
  }
  out += best;
}

void SetPen(TermState& state, const TermCell& cell, std::string& out) {
  TermPen& pen = state.pen;
  bool blank = cell.ch == U' ';
  std::string params;
  auto next = [&params] {
    if (!params.empty()) params += ';';
  };
  if (!blank && cell.fg != pen.fg) {
    next();
    AppendSgrColor(params, cell.fg, false);
    pen.fg = cell.fg;
  }
  if (cell.bg != pen.bg) {
    next();
    AppendSgrColor(params, cell.bg, true);
    pen.bg = cell.bg;
  }
  if (!blank && cell.blink != pen.blink) {
    next();
    AppendNumber(params, cell.blink ? 5 : 25);
    pen.blink = cell.blink;
  }
  if (params.empty()) return;
  out += "\x1b[";
  out += params;
  out += 'm';
}

void BlankGrid(TermGrid& grid, int cols, int rows) {
  grid.cols = cols;
  grid.rows = rows;
  grid.cells.assign(static_cast<std::size_t>(cols) * rows, TermCell{});
  grid.cursor_x = grid.cursor_y = 0;
  grid.cursor_visible = false;
}

TermCell ComposeCell(const TextCell& c) {
  char32_t ch = (c.ch == 0x00 || c.ch == 0xFF) ? U' ' : Cp437ToUnicode(c.ch);
  return MakeTermCell(ch, c.attr & 0x0F, (c.attr >> 4) & 0x07, (c.attr & 0x80) != 0);
}

void ComposeTextCells(const TextCell (&cells)[kTextRows][kTextColumns], TermGrid& grid) {
  for (int y = 0; y < kTextRows; ++y)
    for (int x = 0; x < kTextColumns; ++x) grid.at(x, y) = ComposeCell(cells[y][x]);
}

void ComposeCursor(const VideoMemory& video, TermGrid& grid) {
  if (video.cursor_visible && video.cursor_x < kTextColumns && video.cursor_y < kTextRows) {
    grid.cursor_visible = true;
    grid.cursor_x = video.cursor_x;
    grid.cursor_y = video.cursor_y;
  }
}

bool FitsText(const VideoMemory& video, int cols, int rows) {
  return video.mode != VideoMode::kGraphics640 && cols >= kTextColumns && rows >= kTextRows;
}

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// True when `cell` can be made by erasing with its background as the pen's.
bool Erasable(const TermState& state, const TermCell& cell) {
  return cell.ch == U' ' && (state.bce || cell.bg == kTermDefaultColor);
}

// Brings row `y` of the terminal to `want` (a whole row of the terminal's
// width). Blanks that run to the end of the row are always erased with EL,
// from the run's first cell: a row then ends the same way (in erased
// cells) whatever frames came before, which is what a terminal that reads
// its screen back (tmux) sees. Other runs of blanks in one background are
// erased with ECH where that is shorter than writing them. Neither erase
// moves the cursor.
void DiffRow(TermState& state, const TermCell* want, int y, std::string& body) {
  const int cols = state.shown.cols;
  TermCell* shown = &state.shown.at(0, y);
  int x = 0;
  while (x < cols) {
    const TermCell& cell = want[x];
    if (cell == shown[x]) {
      ++x;
      continue;
    }
    if (Erasable(state, cell)) {
      int end = x + 1;
      while (end < cols && want[end] == cell) ++end;
      int last = end - 1;
      while (last > x && shown[last] == want[last]) --last;
      const int count = last - x + 1;
      const bool to_end = end == cols;
      const int erase_size = count == 1 ? 3 : 3 + Digits(count);
      if (to_end) {
        while (x > 0 && want[x - 1] == cell) --x;
      }
      if (to_end || erase_size < count) {
        MoveTo(state, x, y, body);
        SetPen(state, cell, body);
        if (to_end)
          body += "\x1b[K";
        else
          AppendCsi(body, count, 'X');
        const int stop = to_end ? cols : last + 1;
        for (int i = x; i < stop; ++i) shown[i] = cell;
        state.x = x;
        state.y = y;
        x = stop;
        continue;
      }
    }
    MoveTo(state, x, y, body);
    SetPen(state, cell, body);
    AppendUtf8(body, cell.ch);
    shown[x] = cell;
    state.x = x;
    state.y = y;
    // Auto wrap is off: the cursor stays in the last column.
    if (x + 1 < cols) state.x = x + 1;
    ++x;
  }
}

// Unknown contents: the terminal is cleared, where it can erase in colour
// in the commonest background of the blanks to come, else in its default
// colours.
void ClearTerminal(TermState& state, const TermGrid& want, std::string& body) {
  std::int32_t bg = kTermDefaultColor;
  if (state.bce) {
    int counts[17] = {};  // the default colour, then the 16 PC colours
    for (const TermCell& cell : want.cells)
      if (cell.ch == U' ' && cell.bg < 16) ++counts[cell.bg + 1];
    int best = 0;
    for (int i = 1; i < 17; ++i)
      if (counts[i] > counts[best]) best = i;
    bg = best - 1;
  }
  body += "\x1b[0";
  if (bg != kTermDefaultColor) {
    body += ';';
    AppendNumber(body, SgrBackground(bg));
  }
  body += "m\x1b[H\x1b[2J";
  BlankGrid(state.shown, want.cols, want.rows);
  for (TermCell& cell : state.shown.cells) cell.bg = bg;
  state.pen = TermPen{};
  state.pen.bg = bg;
  state.x = state.y = 0;
  state.valid = true;
}

// The end of every frame: the cursor, and the frame wrapped for
// synchronized output. The pen stays as the frame left it: the next
// change is most often in the same colours (a typed line's next
// character), and then costs no colour codes at all.
void FinishFrame(TermState& state, bool cursor_visible, int cursor_x, int cursor_y,
                 std::string& body, std::string& out) {
  if (cursor_visible) {
    MoveTo(state, cursor_x, cursor_y, body);
    state.x = cursor_x;
    state.y = cursor_y;
    if (!state.cursor_on) body += "\x1b[?25h";
    state.cursor_on = true;
  } else if (state.cursor_on) {
    body += "\x1b[?25l";
    state.cursor_on = false;
  }
  state.shown.cursor_visible = cursor_visible;
  state.shown.cursor_x = cursor_x;
  state.shown.cursor_y = cursor_y;
  if (body.empty()) return;
  if (state.sync) out += "\x1b[?2026h";
  out += body;
  if (state.sync) out += "\x1b[?2026l";
}

void RenderGrid(TermState& state, const TermGrid& want, std::string& out) {
  std::string body;
  if (!state.valid || state.shown.cols != want.cols || state.shown.rows != want.rows)
    ClearTerminal(state, want, body);
  for (int y = 0; y < want.rows; ++y) DiffRow(state, &want.at(0, y), y, body);
  FinishFrame(state, want.cursor_visible, want.cursor_x, want.cursor_y, body, out);
}

}  // namespace

TermCell MakeTermCell(char32_t ch, int fg, int bg, bool blink) {
  TermCell cell;
  cell.ch = ch;
  cell.bg = bg;
  if (ch != U' ') {
    cell.fg = fg;
    cell.blink = blink;
  }
  return cell;
}

bool TermErasesInColour(const char* term, bool in_tmux) {
  if (term == nullptr || in_tmux) return true;
  return std::strncmp(term, "screen", 6) != 0;
}

int SgrForeground(int color) {
  if (color < 0) return 39;
  return (color & 8 ? 90 : 30) + kPcToAnsi[color & 7];
}

int SgrBackground(int color) {
  if (color < 0) return 49;
  return (color & 8 ? 100 : 40) + kPcToAnsi[color & 7];
}

void AppendSgrColor(std::string& out, std::int32_t color, bool background) {
  if (color >= kTermRgb) {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, (color >> 16) & 0xFF);
    out += ';';
    AppendNumber(out, (color >> 8) & 0xFF);
    out += ';';
    AppendNumber(out, color & 0xFF);
    return;
  }
  AppendNumber(out, background ? SgrBackground(color) : SgrForeground(color));
}

void ComposeFrame(const VideoMemory& video, int cols, int rows, TermGrid& grid) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  BlankGrid(grid, cols, rows);
  if (cols < kTextColumns || rows < kTextRows) {
    int len = std::min(static_cast<int>(std::strlen(kTermTooSmallNotice)), cols);
    for (int x = 0; x < len; ++x)
      grid.at(x, 0) = MakeTermCell(static_cast<unsigned char>(kTermTooSmallNotice[x]),
                                   kTermDefaultColor, kTermDefaultColor, false);
    return;
  }
  if (video.mode != VideoMode::kGraphics640) {
    ComposeTextCells(video.cells, grid);
    ComposeCursor(video, grid);
  }
}

void RenderDiff(TermState& state, const TermGrid& want, std::string& out) {
  state.source_valid = false;
  RenderGrid(state, want, out);
}

void RenderFrame(TermState& state, const VideoMemory& video, int cols, int rows, std::string& out) {
  if (!FitsText(video, cols, rows)) {
    TermGrid grid;
    ComposeFrame(video, cols, rows, grid);
    RenderDiff(state, grid, out);
    return;
  }
  // The cells are copied first and composed from the copy: a child program
  // may be writing them meanwhile, and what it writes after the copy shows
  // in the next frame.
  if (!state.valid || !state.source_valid || state.shown.cols != cols || state.shown.rows != rows) {
    std::memcpy(state.source, video.cells, sizeof state.source);
    TermGrid grid;
    BlankGrid(grid, cols, rows);
    ComposeTextCells(state.source, grid);
    ComposeCursor(video, grid);
    RenderGrid(state, grid, out);
    state.source_valid = true;
    return;
  }
  // Only the rows whose cells changed since the last frame are composed
  // and compared; the others are shown as they are.
  std::string body;
  state.row.resize(static_cast<std::size_t>(cols));
  for (int y = 0; y < kTextRows; ++y) {
    if (std::memcmp(state.source[y], video.cells[y], sizeof state.source[y]) == 0) continue;
    std::memcpy(state.source[y], video.cells[y], sizeof state.source[y]);
    for (int x = 0; x < kTextColumns; ++x) state.row[x] = ComposeCell(state.source[y][x]);
    for (int x = kTextColumns; x < cols; ++x) state.row[x] = TermCell{};
    DiffRow(state, state.row.data(), y, body);
  }
  TermGrid cursor;
  ComposeCursor(video, cursor);
  FinishFrame(state, cursor.cursor_visible, cursor.cursor_x, cursor.cursor_y, body, out);
}
