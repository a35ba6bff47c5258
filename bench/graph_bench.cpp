// Speed of the graphics library on a typical simulation frame: the screen
// cleared, then two hundred lines, twenty filled circles and thirty strings
// (twenty in the bitmap font, ten in the small stroked font).
//
// Goal: a whole frame in at most 1 ms; a slower run is reported as an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "course/graphics/graphics.h"

namespace {

constexpr double kFrameGoalMs = 1.0;

void StartGraphics() {
  RegisterBGIdriver(&EgaVgaDriverProc);
  RegisterBGIfont(&SmallFontProc);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
}

void DrawFrame(int frame) {
  ClearDevice();
  // Lines of a field plot and a grid: about 300 pixels long on average.
  for (int i = 0; i < 200; ++i) {
    SetColor(1 + i % 15);
    double a = (i + frame) * 0.0314159;
    int x = 320 + static_cast<int>(150 * std::cos(a));
    int y = 240 + static_cast<int>(150 * std::sin(a));
    Line(x, y, 639 - x, 479 - y);
  }
  SetFillStyle(SolidFill, LightRed);
  SetColor(White);
  for (int i = 0; i < 20; ++i) FillEllipse(40 + 30 * i, 100 + (i * 37 + frame) % 300, 12, 12);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(Yellow);
  for (int i = 0; i < 20; ++i) OutTextXY(20, 20 + 20 * i, "F = 8,99 N   q = 2 uC   r = 0,3 m");
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(LightCyan);
  for (int i = 0; i < 10; ++i) OutTextXY(340, 40 + 36 * i, "Campo elettrico E = 1200 V/m");
}

void BM_SimulationFrame(benchmark::State& state) {
  StartGraphics();
  int frame = 0;
  double total_ms = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    DrawFrame(frame++);
    total_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  double per_frame = total_ms / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = per_frame;
  if (per_frame > kFrameGoalMs) {
    state.SkipWithError(
        ("a frame takes " + std::to_string(per_frame) + " ms, more than 1 ms").c_str());
  }
  CloseGraph();
}
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMicrosecond);

void BM_ClearDevice(benchmark::State& state) {
  StartGraphics();
  for (auto _ : state) ClearDevice();
  CloseGraph();
}
BENCHMARK(BM_ClearDevice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
