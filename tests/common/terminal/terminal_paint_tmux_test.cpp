// The terminal presenter's frames painted into a real terminal (tmux, which
// erases in the current background as xterm does): screens with blanks in
// colour, runs erased in the middle and at the end of rows, characters in
// the last column, and the transitions between them, read back with their
// colours and compared with the video memory. tmux leaves erased blanks at
// the end of a row out of what it reads back, so those cells are checked
// only where a character follows them; the virtual terminal of
// terminal_screen_test.cpp checks them all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/console/video_memory.h"
#include "common/terminal/term_screen.h"
#include "common/types/cp437.h"
#include "tests/tmux_session.h"

namespace {

using Screen = std::vector<std::string>;  // 25 rows: text, then a colour per cell

// Cells from a picture: `text` row by row (CP437 bytes, padded with blanks),
// `attrs` one letter per cell of a row ('.' the PC's normal 0x07, else a
// key of `palette`), the last letter of a row repeated to its end.
struct Picture {
  std::vector<std::string> text;
  std::vector<std::string> attrs;
};

std::uint8_t AttrOf(char key) {
  switch (key) {
    case '.':
      return 0x07;
    case 'b':
      return 0x1F;  // white on blue
    case 'y':
      return 0x1E;  // yellow on blue
    case 'r':
      return 0x4F;  // white on red
    case 'h':
      return 0x70;  // black on light grey
    case 'k':
      return 0x8C;  // blinking light red on black
    case 'g':
      return 0x2A;  // light green on green
    default:
      return 0x0B;  // light cyan on black
  }
}

void Paint(VideoMemory& video, const Picture& p) {
  for (int y = 0; y < kTextRows; ++y) {
    std::string text = y < static_cast<int>(p.text.size()) ? p.text[y] : "";
    std::string attrs = y < static_cast<int>(p.attrs.size()) ? p.attrs[y] : ".";
    if (attrs.empty()) attrs = ".";
    for (int x = 0; x < kTextColumns; ++x) {
      char ch = x < static_cast<int>(text.size()) ? text[x] : ' ';
      char key = x < static_cast<int>(attrs.size()) ? attrs[x] : attrs.back();
      video.cells[y][x] = TextCell{static_cast<std::uint8_t>(ch), AttrOf(key)};
    }
  }
  video.Touch();
}

std::string Columns(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The pictures, shown in this order.
std::vector<Picture> Pictures() {
  std::vector<Picture> all;
  // Mostly blank in black, some text (as the opening).
  Picture opening;
  opening.text = {"", "",
                  "", Columns(30, ' ') + "E L E T T R I C I T A'",
                  "", Columns(27, ' ') + "Premi un tasto per cominciare"};
  opening.attrs = {".", ".", ".", Columns(30, '.') + "y", ".", "c"};
  all.push_back(opening);
  // A frame on blue (as the quiz): blanks in colour over most rows, a
  // character in the last column, a bar in another colour.
  Picture frame;
  frame.text.push_back("\xC9" + Columns(78, '\xCD') + "\xBB");
  for (int y = 1; y < 23; ++y) frame.text.push_back("\xBA" + Columns(78, ' ') + "\xBA");
  frame.text.push_back("\xC8" + Columns(78, '\xCD') + "\xBC");
  frame.text[2] = "\xBA" + Columns(20, ' ') + "TEST FINALE" + Columns(47, ' ') + "\xBA";
  frame.attrs = Screen(24, "b");
  frame.attrs[2] = Columns(21, 'b') + "y";
  frame.attrs[10] = "b" + Columns(30, 'h') + "b";  // a run of blanks in grey inside
  frame.attrs.push_back(".");
  all.push_back(frame);
  // Runs of blanks in colour in the middle of rows, each before a
  // character; blink; a last column in colour; the bottom right cell.
  Picture runs;
  runs.text = {"a" + Columns(40, ' ') + "b", Columns(79, ' ') + "Z", "x   y", "", "blink"};
  runs.attrs = {"r" + Columns(40, 'g') + "r", Columns(79, 'g') + "r", "h", "g", "k."};
  while (runs.text.size() < 24) runs.text.push_back("");
  runs.text.push_back(Columns(79, ' ') + "E");
  runs.attrs.resize(24, ".");
  runs.attrs.push_back(Columns(79, 'b') + "y");
  all.push_back(runs);
  // The first again, and one cell changed.
  all.push_back(opening);
  Picture typed = opening;
  typed.text.resize(11);
  typed.text[10] = "Anna R";
  all.push_back(typed);
  return all;
}

// The cells of a pane read back with -e, row by row, as far as tmux gives
// them.
std::vector<std::vector<TermCell>> ParsePane(const std::string& pane) {
  std::vector<std::vector<TermCell>> rows(1);
  TermPen pen;
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (std::size_t i = 0; i < pane.size();) {
    char c = pane[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < pane.size() && pane[i + 1] == '[') {
      std::size_t end = pane.find('m', i);
      std::string params = pane.substr(i + 2, end - i - 2);
      i = end + 1;
      std::size_t from = 0;
      do {
        std::size_t semi = params.find(';', from);
        std::string p = params.substr(from, semi == std::string::npos ? semi : semi - from);
        int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0)
          pen = TermPen{};
        else if (n >= 30 && n <= 37)
          pen.fg = kAnsiToPc[n - 30];
        else if (n >= 90 && n <= 97)
          pen.fg = 8 + kAnsiToPc[n - 90];
        else if (n >= 40 && n <= 47)
          pen.bg = kAnsiToPc[n - 40];
        else if (n >= 100 && n <= 107)
          pen.bg = 8 + kAnsiToPc[n - 100];
        else if (n == 39)
          pen.fg = kTermDefaultColor;
        else if (n == 49)
          pen.bg = kTermDefaultColor;
        else if (n == 5)
          pen.blink = true;
        else if (n == 25)
          pen.blink = false;
        else
          ADD_FAILURE() << "SGR " << n << " in the pane";
        from = semi == std::string::npos ? semi : semi + 1;
      } while (from != std::string::npos);
    } else {
      char32_t ch;
      if (!DecodeUtf8(pane, i, ch)) {
        ADD_FAILURE() << "bad UTF-8 in the pane";
        break;
      }
      rows.back().push_back(MakeTermCell(ch, pen.fg, pen.bg, pen.blink));
    }
  }
  return rows;
}

class TerminalPaintTmux : public TmuxSession {
 protected:
  // Sends `bytes` to the pane and waits until they are written.
  void Show(const std::string& bytes) {
    std::string name = "frame_" + std::to_string(frames_++);
    std::ofstream(Path(name), std::ios::binary) << bytes;
    Keys(name + " Enter");
    for (int i = 0; i < 200 && !std::filesystem::exists(Path(name + ".done")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(Path(name + ".done")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  void ExpectPaneShows(const TermGrid& want, const std::string& what) {
    auto rows = ParsePane(PaneWithColors());
    int wrong = 0;
    for (int y = 0; y < want.rows; ++y) {
      const std::vector<TermCell> got =
          y < static_cast<int>(rows.size()) ? rows[y] : std::vector<TermCell>{};
      ASSERT_LE(got.size(), static_cast<std::size_t>(want.cols)) << what << " row " << y;
      for (int x = 0; x < want.cols; ++x) {
        const TermCell& exp = want.at(x, y);
        bool ok = x < static_cast<int>(got.size()) ? got[x] == exp : exp.ch == U' ';
        if (!ok && wrong++ < 3)
          ADD_FAILURE() << what << ": cell " << x << "," << y << " is "
                        << (x < static_cast<int>(got.size())
                                ? "U+" + std::to_string(got[x].ch) + " " +
                                      std::to_string(got[x].fg) + "/" + std::to_string(got[x].bg)
                                : std::string("missing"))
                        << ", want U+" << static_cast<unsigned>(exp.ch) << " " << exp.fg << "/"
                        << exp.bg;
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }
  int frames_ = 0;
};

TEST_F(TerminalPaintTmux, FullPaintsAndTransitionsShowTheVideoMemory) {
  std::ofstream(Path("show.sh")) << "stty -opost -echo\n"
                                    "printf '\\033[?1049h\\033[?7l\\033[?25l'\n"
                                    "while read f; do cat \"$f\"; touch \"$f.done\"; done\n";
  Start("sh show.sh");
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  TermState state;  // one terminal all along: the frames after the first are diffs
  std::vector<Picture> pictures = Pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Paint(*video, pictures[i]);
    TermGrid want;
    ComposeFrame(*video, 80, 25, want);
    std::string frame;
    RenderFrame(state, *video, 80, 25, frame);
    Show(frame);
    ExpectPaneShows(want, "transition to picture " + std::to_string(i));
  }
  // Each picture painted in full on a terminal left in other colours.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Paint(*video, pictures[i]);
    TermGrid want;
    ComposeFrame(*video, 80, 25, want);
    Show("\x1b[0;45m\x1b[2J\x1b[5;5H\x1b[93mleftover");
    TermState fresh;
    std::string full;
    RenderFrame(fresh, *video, 80, 25, full);
    Show(full);
    ExpectPaneShows(want, "full paint of picture " + std::to_string(i));
  }
}

}  // namespace
