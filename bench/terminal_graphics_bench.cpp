// Graphics mode in the terminal: bytes and time of one frame of a
// simulation screen in each mode (the block symbols in 16 and in true
// colours, sixel, kitty, iTerm2), and of a frame where only one readout
// changed. Such a frame must redraw only the tiles under the readout: a run
// where it redraws more than a handful, or sends as much as a whole
// picture, is reported as an error.
//
// The screen: the menu bar's two bars with their captions and help line,
// the scene (filled shapes, lines, a circle) and six readouts with their
// units; the changing readout is redrawn as a simulation does it, a bar
// over the old value and the new value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/console/video_memory.h"
#include "common/terminal/term_graphics.h"
#include "common/terminal/term_screen.h"
#include "course/graphics/graphics.h"

namespace {

constexpr int kCellW = 10, kCellH = 20;  // a common terminal cell in pixels

void Readout(int i, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%-6s%7.3f V", i == 0 ? "V1 =" : "q =", value);
  SetFillStyle(SolidFill, Blue);
  Bar(440, 60 + i * 30, 630, 80 + i * 30);
  SetColor(Yellow);
  OutTextXY(448, 66 + i * 30, text);
}

void DrawSimulation() {
  static bool registered = false;
  if (!registered) {
    RegisterBGIdriver(&EgaVgaDriverProc);
    RegisterBGIfont(&SmallFontProc);
    registered = true;
  }
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SetFillStyle(SolidFill, DarkGray);
  Bar(0, 0, 639, 13);
  Bar(0, 466, 639, 479);
  SetColor(White);
  OutTextXY(40, 3, "Simulazione        Tabella        Grafico        ESCI");
  OutTextXY(4, 469, "Start/Reset: <\xD9  Pesi: F1   Cariche: F2   Zoom:+/-   ESC: Menu");
  SetColor(LightCyan);
  Line(40, 60, 200, 300);
  Line(380, 60, 220, 300);
  SetFillStyle(SolidFill, Red);
  FillEllipse(200, 310, 24, 24);
  SetFillStyle(SolidFill, Green);
  FillEllipse(220, 310, 24, 24);
  SetColor(White);
  Circle(210, 200, 150);
  Rectangle(20, 40, 420, 440);
  for (int i = 0; i < 6; ++i) Readout(i, 1.5 + i);
  Video().Touch();
}

TermGraphicsChoice Mode(int mode, bool true_color) {
  return TermGraphicsChoice{static_cast<TermGraphicsMode>(mode), true_color};
}

// One frame as the presenter sends it: the picture's bytes.
std::size_t Frame(TermGraphics& graphics, TermState& state, std::string& out) {
  out.clear();
  const VideoMemory& video = Video();
  if (IsPixelMode(graphics.choice().mode)) {
    graphics.RenderPixels(video, out);
  } else {
    TermGrid grid;
    ComposeFrame(video, kTextColumns, kTextRows, grid);
    graphics.ComposeSymbols(video, grid);
    RenderDiff(state, grid, out);
  }
  return out.size();
}

void BM_GraphicsFullFrame(benchmark::State& st) {
  DrawSimulation();
  TermGraphics graphics(Mode(static_cast<int>(st.range(0)), st.range(1) != 0), kCellW, kCellH);
  TermState state;
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : st) {
    graphics.Invalidate();
    state.valid = false;
    bytes = Frame(graphics, state, out);
  }
  st.counters["bytes"] = static_cast<double>(bytes);
  st.counters["tiles"] = graphics.tiles_redrawn();
  CloseGraph();
}

void BM_GraphicsOneReadout(benchmark::State& st) {
  DrawSimulation();
  TermGraphics graphics(Mode(static_cast<int>(st.range(0)), st.range(1) != 0), kCellW, kCellH);
  TermState state;
  std::string out;
  std::size_t full = Frame(graphics, state, out);
  // Bytes as an average over the frames, so that kitty's whole picture,
  // sent again every so many frames, counts in its share; tiles as the
  // usual frame's (the median).
  std::size_t bytes = 0;
  std::vector<int> tiles;
  double value = 0;
  for (auto _ : st) {
    st.PauseTiming();
    value += 0.125;
    Readout(0, value);
    Video().Touch();
    st.ResumeTiming();
    bytes += Frame(graphics, state, out);
    st.PauseTiming();
    tiles.push_back(graphics.tiles_redrawn());
    st.ResumeTiming();
  }
  const double frames = static_cast<double>(std::max<std::size_t>(tiles.size(), 1));
  const double mean_bytes = static_cast<double>(bytes) / frames;
  std::sort(tiles.begin(), tiles.end());
  const int usual_tiles = tiles.empty() ? 0 : tiles[tiles.size() / 2];
  st.counters["bytes"] = mean_bytes;
  st.counters["tiles"] = usual_tiles;
  st.counters["full_bytes"] = static_cast<double>(full);
  // The readout's box covers 25 x 2 tiles.
  if (usual_tiles > 2 * 26 || mean_bytes * 4 > static_cast<double>(full))
    st.SkipWithError("a one-readout frame redrew or sent too much");
  CloseGraph();
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "truecolor"});
  for (int mode = 0; mode <= 2; ++mode) b->Args({mode, 0});
  b->Args({2, 1});
  for (int mode = 3; mode <= 5; ++mode) b->Args({mode, 1});
}

BENCHMARK(BM_GraphicsFullFrame)->Apply(Modes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphicsOneReadout)->Apply(Modes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
