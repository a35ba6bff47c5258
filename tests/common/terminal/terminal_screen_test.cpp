// The terminal presenter's output, replayed into a small virtual terminal:
// what the diffs leave on the screen must be what a full redraw leaves and
// what the video memory holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/console/video_memory.h"
#include "common/terminal/term_screen.h"
#include "common/terminal/term_wait.h"
#include "common/types/cp437.h"

namespace {

// A virtual terminal that understands exactly what the presenter may send;
// anything else fails the test. Auto wrap is off, as the presenter sets it.
struct VirtualTerminal {
  int cols, rows;
  std::vector<TermCell> cells;
  int x = 0, y = 0;
  TermPen pen;
  bool cursor_on = false;
  int sync_depth = 0;
  bool bce = true;  // erasing fills with the pen's background

  // The cell that an erase leaves.
  TermCell Erased() const {
    return MakeTermCell(U' ', kTermDefaultColor, bce ? pen.bg : kTermDefaultColor, false);
  }

  VirtualTerminal(int c, int r) : cols(c), rows(r) {
    // Leftovers from before, which a full redraw must clear.
    cells.assign(static_cast<std::size_t>(c) * r, MakeTermCell(U'#', 2, 5, true));
  }
  TermCell& at(int cx, int cy) { return cells[static_cast<std::size_t>(cy) * cols + cx]; }

  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
  static int Color(int ansi) {
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsiToPc[ansi];
  }

  void Sgr(const std::vector<int>& params) {
    for (int p : params) {
      if (p <= 0)
        pen = TermPen{};
      else if (p >= 30 && p <= 37)
        pen.fg = static_cast<std::int8_t>(Color(p - 30));
      else if (p >= 90 && p <= 97)
        pen.fg = static_cast<std::int8_t>(8 + Color(p - 90));
      else if (p >= 40 && p <= 47)
        pen.bg = static_cast<std::int8_t>(Color(p - 40));
      else if (p >= 100 && p <= 107)
        pen.bg = static_cast<std::int8_t>(8 + Color(p - 100));
      else if (p == 39)
        pen.fg = kTermDefaultColor;
      else if (p == 49)
        pen.bg = kTermDefaultColor;
      else if (p == 5)
        pen.blink = true;
      else if (p == 25)
        pen.blink = false;
      else
        ADD_FAILURE() << "SGR " << p;
    }
  }

  void Csi(const std::string& body, char final_byte) {
    std::string params = body;
    bool priv = !params.empty() && params[0] == '?';
    if (priv) params.erase(0, 1);
    std::vector<int> n;
    int v = -1;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
      } else if (c == ';') {
        n.push_back(v);
        v = -1;
      } else {
        ADD_FAILURE() << "parameter byte in ESC[" << body << final_byte;
      }
    }
    n.push_back(v);
    auto arg = [&](std::size_t i) { return i < n.size() && n[i] > 0 ? n[i] : 1; };
    if (priv) {
      ASSERT_EQ(n.size(), 1u) << body;
      bool set = final_byte == 'h';
      ASSERT_TRUE(set || final_byte == 'l') << "ESC[" << body << final_byte;
      if (n[0] == 25)
        cursor_on = set;
      else if (n[0] == 2026)
        sync_depth += set ? 1 : -1;
      else
        ADD_FAILURE() << "private mode " << n[0];
      return;
    }
    switch (final_byte) {
      case 'H':
        y = Clamp(arg(0) - 1, 0, rows - 1);
        x = Clamp(arg(1) - 1, 0, cols - 1);
        break;
      case 'A':
        y = Clamp(y - arg(0), 0, rows - 1);
        break;
      case 'B':
        y = Clamp(y + arg(0), 0, rows - 1);
        break;
      case 'C':
        x = Clamp(x + arg(0), 0, cols - 1);
        break;
      case 'D':
        x = Clamp(x - arg(0), 0, cols - 1);
        break;
      case 'G':
        x = Clamp(arg(0) - 1, 0, cols - 1);
        break;
      case 'd':
        y = Clamp(arg(0) - 1, 0, rows - 1);
        break;
      case 'J':
        ASSERT_EQ(n[0], 2) << "only the whole screen is cleared";
        for (TermCell& c : cells) c = Erased();
        break;
      case 'K':  // to the end of the row; the cursor stays
        ASSERT_LT(n[0], 1) << "only to the end of the row";
        for (int cx = x; cx < cols; ++cx) at(cx, y) = Erased();
        break;
      case 'X':  // n cells from the cursor; the cursor stays
        for (int cx = x; cx < std::min(cols, x + arg(0)); ++cx) at(cx, y) = Erased();
        break;
      case 'm':
        Sgr(n);
        break;
      default:
        ADD_FAILURE() << "ESC[" << body << final_byte;
    }
  }

  void Feed(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[') << "only CSI sequences";
        std::size_t j = i + 2;
        while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
        ASSERT_LT(j, s.size()) << "sequence cut off";
        Csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
      } else if (b == '\r') {
        x = 0, ++i;
      } else if (b == '\n') {
        ASSERT_LT(y, rows - 1) << "a line feed on the bottom row scrolls";
        ++y, ++i;
      } else if (b == '\b') {
        x = Clamp(x - 1, 0, cols - 1), ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b);
        char32_t ch;
        ASSERT_TRUE(DecodeUtf8(s, i, ch)) << "bad UTF-8 at " << i;
        at(x, y) = MakeTermCell(ch, pen.fg, pen.bg, pen.blink);
        if (x + 1 < cols) ++x;
      }
    }
  }

  void Resize(int c, int r) {
    cols = c;
    rows = r;
    cells.assign(static_cast<std::size_t>(c) * r, MakeTermCell(U'#', 2, 5, true));
    x = y = 0;
  }
};

std::unique_ptr<VideoMemory> NewVideo() {
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  return video;
}

// Checks the virtual terminal against the grid it should show.
void ExpectShows(const VirtualTerminal& vt, const TermGrid& want, const std::string& what) {
  ASSERT_EQ(vt.cols, want.cols);
  ASSERT_EQ(vt.rows, want.rows);
  int wrong = 0;
  for (int y = 0; y < want.rows; ++y) {
    for (int x = 0; x < want.cols; ++x) {
      const TermCell& got = vt.cells[static_cast<std::size_t>(y) * vt.cols + x];
      const TermCell& exp = want.at(x, y);
      if (got != exp && wrong++ < 3) {
        ADD_FAILURE() << what << ": cell " << x << "," << y << " is U+" << std::hex
                      << static_cast<unsigned>(got.ch) << std::dec << " " << int(got.fg) << "/"
                      << int(got.bg) << (got.blink ? " blink" : "") << ", want U+" << std::hex
                      << static_cast<unsigned>(exp.ch) << std::dec << " " << int(exp.fg) << "/"
                      << int(exp.bg) << (exp.blink ? " blink" : "");
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
  EXPECT_EQ(vt.cursor_on, want.cursor_visible) << what;
  if (want.cursor_visible) {
    EXPECT_EQ(vt.x, want.cursor_x) << what;
    EXPECT_EQ(vt.y, want.cursor_y) << what;
  }
  EXPECT_EQ(vt.sync_depth, 0) << what;
}

// One random change to the video memory: cells, a filled box, the cursor,
// the mode, or pixels.
void RandomChange(VideoMemory& v, std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Characters from a small set, so that runs and repeats occur.
  static const std::uint8_t kChars[] = {' ', ' ', 'a', 'b', 0xB0, 0xC4, 0x85, 0x01, 0x00, 0xFF};
  switch (pick(10)) {
    case 0:
    case 1:
    case 2: {  // scattered cells
      int n = 1 + pick(30);
      for (int i = 0; i < n; ++i) {
        TextCell& c = v.cells[pick(kTextRows)][pick(kTextColumns)];
        c.ch = kChars[pick(sizeof kChars)];
        c.attr = static_cast<std::uint8_t>(rng());
      }
      break;
    }
    case 3:
    case 4: {  // a box in one attribute
      int x0 = pick(kTextColumns), y0 = pick(kTextRows);
      int x1 = x0 + pick(kTextColumns - x0), y1 = y0 + pick(kTextRows - y0);
      std::uint8_t attr = static_cast<std::uint8_t>(rng());
      std::uint8_t ch = kChars[pick(sizeof kChars)];
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) v.cells[y][x] = TextCell{ch, attr};
      break;
    }
    case 5:
    case 6:  // cursor
      v.cursor_x = static_cast<std::uint8_t>(pick(kTextColumns));
      v.cursor_y = static_cast<std::uint8_t>(pick(kTextRows));
      v.cursor_visible = pick(2) == 0;
      break;
    case 7:  // mode
      v.mode = v.mode == VideoMode::kText80x25 ? VideoMode::kGraphics640 : VideoMode::kText80x25;
      break;
    default: {  // pixels: a box or a one-pixel line
      int x0 = pick(kGraphicsWidth), y0 = pick(kGraphicsHeight);
      int w = pick(2) ? 1 : pick(200), h = pick(2) ? 1 : pick(200);
      std::uint8_t color = static_cast<std::uint8_t>(pick(16));
      for (int y = y0; y < std::min(y0 + h, kGraphicsHeight); ++y)
        for (int x = x0; x < std::min(x0 + w, kGraphicsWidth); ++x) v.framebuffer[y][x] = color;
      break;
    }
  }
  v.Touch();
}

TEST(TerminalScreen, DiffsLeaveTheSameScreenAsFullRedraws) {
  struct Size {
    int cols, rows;
  };
  const Size sizes[] = {{80, 25}, {80, 25}, {80, 25}, {132, 43}, {79, 25}, {100, 24}, {81, 26}};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    auto video = NewVideo();
    TermState state;
    // Some terminals erase in their default colours only.
    state.bce = seed % 3 != 0;
    Size size = sizes[0];
    VirtualTerminal vt(size.cols, size.rows);
    vt.bce = state.bce;
    for (int step = 0; step < 60; ++step) {
      int changes = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < changes; ++i) RandomChange(*video, rng);
      if (rng() % 15 == 0) {
        size = sizes[rng() % std::size(sizes)];
        vt.Resize(size.cols, size.rows);
        state.valid = false;  // as the presenter does on a resize
      }
      std::string diff;
      RenderFrame(state, *video, size.cols, size.rows, diff);
      vt.Feed(diff);

      TermState fresh;
      fresh.bce = state.bce;
      std::string full;
      RenderFrame(fresh, *video, size.cols, size.rows, full);
      VirtualTerminal redrawn(size.cols, size.rows);
      redrawn.bce = state.bce;
      redrawn.Feed(full);

      TermGrid want;
      ComposeFrame(*video, size.cols, size.rows, want);
      std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      ExpectShows(vt, want, what + " (diff)");
      ExpectShows(redrawn, want, what + " (full)");
      if (HasFailure()) return;

      // Nothing changed, nothing sent.
      std::string again;
      RenderFrame(state, *video, size.cols, size.rows, again);
      EXPECT_EQ(again, "") << what;
    }
  }
}

TEST(TerminalScreen, EveryCp437CodeRoundTrips) {
  auto video = NewVideo();
  for (int code = 0; code < 256; ++code)
    video->cells[code / kTextColumns][code % kTextColumns] =
        TextCell{static_cast<std::uint8_t>(code), 0x07};
  TermState state;
  std::string out;
  RenderFrame(state, *video, 80, 25, out);
  VirtualTerminal vt(80, 25);
  vt.Feed(out);
  for (int code = 0; code < 256; ++code) {
    char32_t shown = vt.at(code % kTextColumns, code / kTextColumns).ch;
    // 0x00 and 0xFF (no-break space) are blanks.
    int expected = (code == 0x00 || code == 0xFF) ? 0x20 : code;
    EXPECT_EQ(UnicodeToCp437(shown), expected) << "code " << code;
  }
  // The glyphs that matter most, by their Unicode characters.
  struct Glyph {
    int code;
    char32_t ch;
  } glyphs[] = {
      {0x01, U'\u263A'}, {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'},
      {0x7F, U'\u2302'}, {0x85, U'\u00E0'}, {0x8A, U'\u00E8'}, {0x82, U'\u00E9'}, {0x8D, U'\u00EC'},
      {0x95, U'\u00F2'}, {0x97, U'\u00F9'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE3, U'\u03C0'}, {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'}, {0xF8, U'\u00B0'}, {0xFD, U'\u00B2'},
  };
  for (const Glyph& g : glyphs)
    EXPECT_EQ(vt.at(g.code % kTextColumns, g.code / kTextColumns).ch, g.ch) << "code " << g.code;
}

TEST(TerminalScreen, AttributesBecomeTheSixteenColoursAndBlink) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;  // the colours of the first cell after the clear
  } cases[] = {
      {0x07, "\x1b[37;40m"},   {0x1E, "\x1b[93;44m"}, {0x4F, "\x1b[97;41m"},
      {0x8C, "\x1b[91;40;5m"}, {0x71, "\x1b[34;47m"}, {0x26, "\x1b[33;42m"},
      {0x5B, "\x1b[96;45m"},   {0x38, "\x1b[90;46m"}, {0xF0, "\x1b[30;47;5m"},
  };
  for (const Case& c : cases) {
    auto video = NewVideo();
    for (auto& row : video->cells)
      for (auto& cell : row) cell = TextCell{'x', c.attr};
    TermState state;
    std::string out;
    RenderFrame(state, *video, 80, 25, out);
    std::string start = std::string("\x1b[0m\x1b[H\x1b[2J") + c.sgr + "x";
    ASSERT_GT(out.size(), start.size());
    EXPECT_EQ(out.substr(0, start.size()), start) << "attribute " << int(c.attr);
    // One colour for the whole screen: it is set once, and kept after.
    EXPECT_EQ(out.substr(start.size()).find('m'), std::string::npos) << "attribute " << int(c.attr);
  }
}

TEST(TerminalScreen, SmallChangesSendLittle) {
  auto video = NewVideo();
  for (auto& row : video->cells)
    for (auto& cell : row) cell = TextCell{'.', 0x07};
  TermState state;
  std::string out;
  RenderFrame(state, *video, 80, 25, out);

  // One cell: move there, write it.
  video->cells[12][40].ch = 'X';
  video->Touch();
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[13;41HX");

  // A run in a new colour sets the colour once; a near cell in the same
  // colour is reached by a short move; the colours stay for the next.
  for (int x = 10; x < 20; ++x) video->cells[3][x] = TextCell{'R', 0x4F};
  video->cells[3][22] = TextCell{'S', 0x4F};
  video->Touch();
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[4;11H\x1b[97;41mRRRRRRRRRR\x1b[2CS");
  out.clear();
  video->cells[3][23] = TextCell{'T', 0x4F};
  video->Touch();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "T");

  // Cells in between that are already shown in the current colours are
  // rewritten rather than skipped with a longer move.
  video->cells[3][30].ch = 'T';
  video->cells[3][32].ch = 'U';
  video->Touch();
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[6C\x1b[37;40mT.U");

  // The cursor is shown where a read waits, hidden again after.
  video->cursor_x = 5;
  video->cursor_y = 0;
  video->cursor_visible = true;
  video->Touch();
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[1;6H\x1b[?25h");
  // Characters typed there (white): the first sets the colour, the next
  // one costs its byte alone.
  for (char typed : {'A', 'B'}) {
    video->cells[0][video->cursor_x] = TextCell{static_cast<std::uint8_t>(typed), 0x0F};
    ++video->cursor_x;
    video->Touch();
    out.clear();
    RenderFrame(state, *video, 80, 25, out);
    EXPECT_EQ(out, typed == 'A' ? "\x1b[97mA" : "B");
  }
  video->cursor_visible = false;
  video->Touch();
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[?25l");

  // With synchronized output a frame is wrapped; nothing is still nothing.
  state.sync = true;
  video->cells[0][0].ch = 'Y';
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "\x1b[?2026h\r\x1b[37mY\x1b[?2026l");
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalScreen, SmallTerminalShowsTheNoticeUntilLargeEnough) {
  auto video = NewVideo();
  video->cells[0][0] = TextCell{'Z', 0x1E};
  TermState state;
  std::string out;
  RenderFrame(state, *video, 70, 20, out);
  VirtualTerminal vt(70, 20);
  vt.Feed(out);
  std::string row;
  for (int x = 0; x < 70; ++x) AppendUtf8(row, vt.at(x, 0).ch);
  EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1),
            "Finestra troppo piccola: servono almeno 80 x 25 caratteri");
  EXPECT_FALSE(vt.cursor_on);

  // Too narrow even for the notice: it is cut, never wrapped.
  TermGrid narrow;
  ComposeFrame(*video, 20, 30, narrow);
  EXPECT_EQ(narrow.at(19, 0).ch, U'c');  // "Finestra troppo picc"
  EXPECT_EQ(narrow.at(0, 1).ch, U' ');

  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  vt.Resize(80, 25);
  vt.Feed(out);
  EXPECT_EQ(vt.at(0, 0).ch, U'Z');
  EXPECT_EQ(vt.at(1, 0).ch, U' ');
}

TEST(TerminalScreen, SgrCodesOfThePcColours) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(SgrForeground(c), fg[c]) << c;
    EXPECT_EQ(SgrBackground(c), fg[c] + 10) << c;
  }
  EXPECT_EQ(SgrForeground(kTermDefaultColor), 39);
  EXPECT_EQ(SgrBackground(kTermDefaultColor), 49);
}

TEST(TerminalScreen, WhichTerminalsEraseInColour) {
  EXPECT_TRUE(TermErasesInColour("xterm-256color", false));
  EXPECT_TRUE(TermErasesInColour("tmux-256color", true));
  EXPECT_TRUE(TermErasesInColour("screen-256color", true));  // tmux under that name
  EXPECT_FALSE(TermErasesInColour("screen", false));
  EXPECT_FALSE(TermErasesInColour("screen.xterm-256color", false));
  EXPECT_TRUE(TermErasesInColour(nullptr, false));
}

// A wait for a deadline is never cut short: what is left is rounded up to
// whole milliseconds, so a loop waiting for the deadline cannot poll with a
// zero timeout while time is left.
TEST(TerminalWait, TheWaitIsRoundedUp) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  struct Case {
    std::chrono::steady_clock::duration left;
    int ms;
  } cases[] = {
      {nanoseconds(-5), 0},    {nanoseconds(0), 0},        {nanoseconds(1), 1},
      {microseconds(999), 1},  {milliseconds(1), 1},       {microseconds(1001), 2},
      {microseconds(3500), 4}, {milliseconds(4000), 4000}, {std::chrono::hours(24 * 40), INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WaitMsFor(c.left), c.ms) << std::chrono::nanoseconds(c.left).count() << " ns";
}

}  // namespace
