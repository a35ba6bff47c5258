// The window presenter on a private X server (Xvfb, started here).
//
// Frames: the whole screen changed at each present, in graphics mode (the
// framebuffer through the palette) and in text mode (every cell), in a
// window at the VGA's size (scale 1) and at twice it; CPU time per frame is
// this process's, the X server's copy is not in it. Also at the sizes the
// window really opens at: twice the VGA's size (1280 x 960) and 960 x 720
// (a laptop's 1366 x 768 desktop, a scale by a fraction). Goals: a graphics
// frame at scale 1, conversion and upload, in at most 0.15 ms; at 1280 x
// 960 and 960 x 720 in at most 0.3 ms.
//
// Blink phase: one blink-and-cursor turn of a text screen with a line of
// blinking text: what the window costs per phase while a read waits.
//
// Idle: a read waiting for a key for a second at a time, blink on (a
// blinking line and the cursor). Goal: at most 0.5 % of one core, counted
// for this process; the X server's share is reported beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/repetitions.h"
#include "common/window/window_presenter.h"
#include "tests/common/window/window_xvfb.h"

namespace {

constexpr double kFrameGoalMs = 0.15;
constexpr double kScaledFrameGoalMs = 0.3;
constexpr double kIdleGoalPercent = 0.5;

// One X server for all the benchmarks, large enough for a window at twice
// the VGA's size.
XServer& Server() {
  static XServer server(2000, 1500, 24);
  return server;
}

std::uint64_t g_now = 0;
std::uint64_t FakeClock() {
  return g_now;
}

// A window of width x height, or nullptr with the benchmark skipped.
std::unique_ptr<WindowPresenter> OpenWindow(benchmark::State& state, int width, int height) {
  if (!Server().ok()) {
    state.SkipWithError(Server().error().c_str());
    return nullptr;
  }
  auto window = WindowPresenter::Open();
  if (window == nullptr) {
    state.SkipWithError("no window");
    return nullptr;
  }
  SDL_SetWindowSize(window->window(), width, height);
  KeyQueue keys;
  for (int i = 0; i < 20; ++i) {
    int w, h;
    SDL_GetWindowSize(window->window(), &w, &h);
    if (w == width && h == height) break;
    window->WaitKeys(20, keys);
  }
  return window;
}

std::unique_ptr<VideoMemory> BlinkingText() {
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  const char line[] = "Premere un tasto per continuare";
  for (int i = 0; line[i]; ++i)
    video->cells[23][20 + i] = TextCell{static_cast<std::uint8_t>(line[i]), 0x8E};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < kTextColumns; ++x)
      video->cells[y][x] = TextCell{static_cast<std::uint8_t>('a' + (x + y) % 26), 0x17};
  video->cursor_x = 52;
  video->cursor_y = 23;
  video->cursor_visible = true;
  video->Touch();
  return video;
}

// A few presents to warm up before the timed ones; `change` alters the
// screen before each present.
template <typename Change>
void WarmUp(WindowPresenter& window, VideoMemory& video, Change change) {
  for (int i = 0; i < 10; ++i) {
    change();
    window.Present(video);
  }
}

// Presents, each after `change` (not timed); the counter is this process's
// CPU time per present, in milliseconds, over the timed loop.
template <typename Change>
void TimedFrames(benchmark::State& state, WindowPresenter& window, VideoMemory& video,
                 Change change) {
  WarmUp(window, video, change);
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change();
    state.ResumeTiming();
    const double start = ProcessCpuSeconds();
    window.Present(video);
    cpu += ProcessCpuSeconds() - start;
  }
  state.counters["cpu_ms_per_frame"] = cpu * 1000 / static_cast<double>(state.iterations());
}

// The window for a scale argument: 1 or 2 times the picture, or 0 for
// 960 x 720, a sharp scale (a laptop's 1366 x 768 desktop).
std::unique_ptr<WindowPresenter> OpenScaled(benchmark::State& state, int scale) {
  if (scale == 0) return OpenWindow(state, 960, 720);
  return OpenWindow(state, kGraphicsWidth * scale, kGraphicsHeight * scale);
}

// Argument: the scale (see OpenScaled).
void BM_WindowGraphicsFrame(benchmark::State& state) {
  int scale = static_cast<int>(state.range(0));
  auto window = OpenScaled(state, scale);
  if (!window) return;
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  video->mode = VideoMode::kGraphics640;
  static std::uint8_t patterns[2][kGraphicsHeight][kGraphicsWidth];
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      patterns[0][y][x] = static_cast<std::uint8_t>((x / 8 + y / 8) % 16);
      patterns[1][y][x] = static_cast<std::uint8_t>((x / 8 + y / 8 + 1) % 16);
    }
  int flip = 0;
  auto change = [&] {
    std::memcpy(video->framebuffer, patterns[flip ^= 1], sizeof video->framebuffer);
    video->Touch();
  };
  TimedFrames(state, *window, *video, change);
}
BENCHMARK(BM_WindowGraphicsFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// Argument: the scale (see OpenScaled).
void BM_WindowTextFrame(benchmark::State& state) {
  int scale = static_cast<int>(state.range(0));
  auto window = OpenScaled(state, scale);
  if (!window) return;
  window->set_clock_for_test(FakeClock);
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  int flip = 0;
  auto change = [&] {
    flip ^= 1;
    for (int y = 0; y < kTextRows; ++y)
      for (int x = 0; x < kTextColumns; ++x)
        video->cells[y][x] = TextCell{static_cast<std::uint8_t>(0x20 + (x * 7 + y + flip) % 200),
                                      static_cast<std::uint8_t>(flip ? 0x1F : 0x4E)};
    video->Touch();
  };
  TimedFrames(state, *window, *video, change);
}
BENCHMARK(BM_WindowTextFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// One blink phase of a waiting read, in a window at twice the VGA's size.
void BM_WindowBlinkPhase(benchmark::State& state) {
  auto window = OpenWindow(state, 2 * kGraphicsWidth, 2 * kGraphicsHeight);
  if (!window) return;
  window->set_clock_for_test(FakeClock);
  auto video = BlinkingText();
  g_now = 0;
  window->Present(*video);
  KeyQueue keys;
  double cpu = 0;
  for (auto _ : state) {
    g_now = NextBlinkPhaseMs(g_now);
    const double start = ProcessCpuSeconds();
    window->WaitKeys(0, keys);
    cpu += ProcessCpuSeconds() - start;
  }
  state.counters["cpu_ms_per_frame"] = cpu * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowBlinkPhase)->Unit(benchmark::kMicrosecond);

// A second of waiting for a key at each iteration, in a window at twice
// the VGA's size.
void BM_WindowIdleWait(benchmark::State& state) {
  auto window = OpenWindow(state, 2 * kGraphicsWidth, 2 * kGraphicsHeight);
  if (!window) return;
  auto video = BlinkingText();
  window->Present(*video);
  KeyQueue keys;
  // Settled first: the window's first full draws at its new size (a fresh
  // framebuffer to fill and send) are not what a waiting read costs.
  window->WaitKeys(500, keys);
  double cpu = 0, wall = 0, server = 0;
  std::int64_t updates = 0;
  for (auto _ : state) {
    double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds(),
           server0 = OtherCpuSeconds(Server().pid());
    std::int64_t updates0 = window->updates();
    window->WaitKeys(1000, keys);
    cpu += ProcessCpuSeconds() - cpu0;
    wall += WallSeconds() - wall0;
    server += OtherCpuSeconds(Server().pid()) - server0;
    updates += window->updates() - updates0;
  }
  double percent = 100 * cpu / wall;
  state.counters["cpu_percent"] = percent;
  state.counters["xserver_cpu_percent"] = 100 * server / wall;
  state.counters["updates_per_s"] = static_cast<double>(updates) / wall;
  if (!keys.empty()) state.SkipWithError("a key arrived");
}
BENCHMARK(BM_WindowIdleWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shows the runs as usual and keeps the medians of their counters for the
// summary of the goals.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) {
      if (r.error_occurred || r.run_type != Run::RT_Aggregate || r.aggregate_name != "median")
        continue;
      std::string name = r.benchmark_name();
      name.resize(name.size() - std::string("_median").size());
      for (const auto& [counter, value] : r.counters) medians[name + ":" + counter] = value.value;
    }
    ConsoleReporter::ReportRuns(reports);
  }
};

void PrintGoals(const std::map<std::string, double>& m) {
  auto get = [&](const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? -1.0 : it->second;
  };
  std::printf("\nGoals (medians of the repetitions):\n");
  bool all = true;
  auto goal = [&](const char* what, double value, const char* peer, double limit,
                  const char* unit) {
    const bool measured = value >= 0;
    const bool met = measured && value <= limit;
    all = all && met;
    std::printf("  %-44s %9.4g %-3s %-28s (goal <= %g %s)  %s\n", what, value, unit, peer, limit,
                unit, measured ? (met ? "met" : "MISSED") : "not measured");
  };
  goal("graphics frame at scale 1, CPU per frame", get("BM_WindowGraphicsFrame/1:cpu_ms_per_frame"),
       "", kFrameGoalMs, "ms");
  goal("graphics frame at 1280 x 960, CPU per frame",
       get("BM_WindowGraphicsFrame/2:cpu_ms_per_frame"), "", kScaledFrameGoalMs, "ms");
  goal("graphics frame at 960 x 720, CPU per frame",
       get("BM_WindowGraphicsFrame/0:cpu_ms_per_frame"), "", kScaledFrameGoalMs, "ms");
  char server[64];
  std::snprintf(server, sizeof server, "X server beside: %.3g %%",
                get("BM_WindowIdleWait/iterations:1/real_time:xserver_cpu_percent"));
  goal("waiting read with blink, CPU of a core",
       get("BM_WindowIdleWait/iterations:1/real_time:cpu_percent"), server, kIdleGoalPercent, "%");
  std::printf("  %s\n", all ? "All goals met." : "Some goals MISSED.");
}

}  // namespace

int main(int argc, char** argv) {
  // Nine repetitions: on a shared machine single runs vary by half.
  if (!InitializeWithRepetitions(argc, argv, 9)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintGoals(reporter.medians);
  return 0;
}
