// The terminal presenter's output against ncurses on the same screen: an
// 80 x 25 pattern with eight colour runs per row. Three frames are compared
// by the bytes they send: a full paint, a one-cell change and an unchanged
// frame; the presenter must send no more than ncurses for each (a run that
// sends more is reported as an error). Time per frame is measured too.
// Graphics frames are measured in terminal_graphics_bench.cpp.
//
// ncurses draws for an xterm (TERM xterm-256color, cursor hidden) into a
// memory file whose growth is the byte count; synchronized output is off on
// our side, as with a terminal that does not report it.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/term_screen.h"
#include "common/video_memory.h"

namespace {

constexpr int kRuns = 8;
constexpr int kRunLength = kTextColumns / kRuns;
constexpr int kChangedRow = 12;
// The one-cell changes: in a run in normal colours, and in a coloured run.
constexpr int kNormalColumn = 5;
constexpr int kColouredColumn = 45;

// The attribute of run `run` of row `row`: the first run of each row in
// the PC's normal light grey on black (ncurses' normal colours too), the
// others varying from run to run and row to row, foreground never equal to
// background.
std::uint8_t PatternAttr(int row, int run) {
  if (run == 0) return 0x07;
  int fg = (row + run) % 15 + 1;
  int bg = (row + 2 * run) % 8;
  if (fg == bg) fg = 15;
  return static_cast<std::uint8_t>(bg << 4 | fg);
}

// The pattern's character; `changed_column` (or -1) holds a '#' in row
// kChangedRow.
char PatternChar(int row, int col, int changed_column = -1) {
  if (row == kChangedRow && col == changed_column) return '#';
  return static_cast<char>('A' + (row * 7 + col) % 26);
}

std::unique_ptr<VideoMemory> PatternVideo() {
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  for (int y = 0; y < kTextRows; ++y)
    for (int x = 0; x < kTextColumns; ++x)
      video->cells[y][x] = TextCell{static_cast<std::uint8_t>(PatternChar(y, x, false)),
                                    PatternAttr(y, x / kRunLength)};
  video->Touch();
  return video;
}

void ChangeCell(VideoMemory& video, int column, bool changed) {
  video.cells[kChangedRow][column].ch =
      static_cast<std::uint8_t>(PatternChar(kChangedRow, column, changed ? column : -1));
  video.Touch();
}

// --- ncurses ---------------------------------------------------------------

struct Curses {
  int fd = -1;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;

  Curses() {
    setenv("TERM", "xterm-256color", 1);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    fd = memfd_create("curses-output", 0);
    out = fdopen(fd, "w");
    in = std::fopen("/dev/null", "r");
    screen = newterm(nullptr, out, in);
    set_term(screen);
    start_color();
    curs_set(0);
    // PC colour to curses colour: swap red and blue; bright ones are +8.
    static const short kPcToCurses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(static_cast<short>(1 + fg * 8 + bg), kPcToCurses[fg], kPcToCurses[bg]);
    refresh();
  }
  ~Curses() {
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
  }

  long Written() const { return lseek(fd, 0, SEEK_CUR); }

  // The pattern's colours: normal cells in ncurses' normal colours (pair 0).
  static int Pair(std::uint8_t attr) {
    return attr == 0x07 ? 0 : 1 + (attr & 15) * 8 + (attr >> 4);
  }

  void Put(int y, int x, int changed_column) {
    attrset(COLOR_PAIR(Pair(PatternAttr(y, x / kRunLength))));
    mvaddch(y, x, static_cast<chtype>(PatternChar(y, x, changed_column)));
  }

  void Draw() {
    for (int y = 0; y < kTextRows; ++y)
      for (int x = 0; x < kTextColumns; ++x) Put(y, x, -1);
  }

  // The bytes of one refresh.
  long Refresh() {
    long start = Written();
    refresh();
    return Written() - start;
  }
};

// Bytes of the three frames: a full paint, a one-cell change at `column`,
// an unchanged frame.
struct Frames {
  long full, one_cell, unchanged;
};

Frames CursesFrames(int column) {
  Curses curses;
  curses.Draw();
  Frames f{};
  f.full = curses.Refresh();
  curses.Put(kChangedRow, column, column);
  f.one_cell = curses.Refresh();
  f.unchanged = curses.Refresh();
  return f;
}

// --- the terminal presenter --------------------------------------------------

Frames OurFrames(int column) {
  auto video = PatternVideo();
  TermState state;
  Frames f{};
  std::string out;
  RenderFrame(state, *video, 80, 25, out);
  f.full = static_cast<long>(out.size());
  ChangeCell(*video, column, true);
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  f.one_cell = static_cast<long>(out.size());
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  f.unchanged = static_cast<long>(out.size());
  return f;
}

void Report(benchmark::State& state, long ours, long curses) {
  state.counters["bytes"] = static_cast<double>(ours);
  state.counters["ncurses_bytes"] = static_cast<double>(curses);
  if (ours > curses)
    state.SkipWithError(
        ("sends " + std::to_string(ours) + " bytes, ncurses " + std::to_string(curses)).c_str());
}

void BM_TerminalFullPaint(benchmark::State& state) {
  auto video = PatternVideo();
  std::string out;
  for (auto _ : state) {
    TermState fresh;
    out.clear();
    RenderFrame(fresh, *video, 80, 25, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, OurFrames(kNormalColumn).full, CursesFrames(kNormalColumn).full);
}
BENCHMARK(BM_TerminalFullPaint);

// Argument: the column of the changed cell.
void BM_TerminalOneCellChange(benchmark::State& state) {
  int column = static_cast<int>(state.range(0));
  auto video = PatternVideo();
  TermState term;
  std::string out;
  RenderFrame(term, *video, 80, 25, out);
  bool changed = false;
  for (auto _ : state) {
    changed = !changed;
    ChangeCell(*video, column, changed);
    out.clear();
    RenderFrame(term, *video, 80, 25, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, OurFrames(column).one_cell, CursesFrames(column).one_cell);
}
BENCHMARK(BM_TerminalOneCellChange)->Arg(kNormalColumn)->Arg(kColouredColumn);

void BM_TerminalUnchangedFrame(benchmark::State& state) {
  auto video = PatternVideo();
  TermState term;
  std::string out;
  RenderFrame(term, *video, 80, 25, out);
  for (auto _ : state) {
    out.clear();
    RenderFrame(term, *video, 80, 25, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, OurFrames(kNormalColumn).unchanged, CursesFrames(kNormalColumn).unchanged);
}
BENCHMARK(BM_TerminalUnchangedFrame);

// ncurses doing the same, for the time it takes.
void BM_NcursesFullPaint(benchmark::State& state) {
  Curses curses;
  curses.Draw();
  for (auto _ : state) {
    clearok(stdscr, TRUE);
    curses.Refresh();
  }
}
BENCHMARK(BM_NcursesFullPaint);

void BM_NcursesOneCellChange(benchmark::State& state) {
  int column = static_cast<int>(state.range(0));
  Curses curses;
  curses.Draw();
  curses.Refresh();
  bool changed = false;
  for (auto _ : state) {
    changed = !changed;
    curses.Put(kChangedRow, column, changed ? column : -1);
    curses.Refresh();
  }
}
BENCHMARK(BM_NcursesOneCellChange)->Arg(kNormalColumn)->Arg(kColouredColumn);

}  // namespace

BENCHMARK_MAIN();
