// The window presenter on a private X server (Xvfb, started here).
//
// Frames: the whole screen changed at each present, in graphics mode (the
// framebuffer through the palette) and in text mode (every cell), in a
// window at the VGA's size (scale 1) and at twice it; CPU time per frame is
// this process's, the X server's copy is not in it. Goal: a graphics frame
// at scale 1, conversion and upload, in at most 0.15 ms.
//
// Blink phase: one blink-and-cursor turn of a text screen with a line of
// blinking text: what the window costs per phase while a read waits.
//
// Idle: a read waiting for a key for a second at a time, blink on (a
// blinking line and the cursor). Goal: at most 0.5 % of one core, counted
// for this process; the X server's share is reported beside it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/window_presenter.h"
#include "tests/common/window_xvfb.h"

namespace {

constexpr double kFrameGoalMs = 0.15;
constexpr double kIdleGoalPercent = 0.5;

double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds another process has used so far (from /proc).
double OtherCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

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

// The CPU time of one present, in milliseconds: the best average of
// batches of presents (other work on the machine only adds time), after a
// few to warm up; `change` alters the screen before each present.
template <typename Change>
double FrameCpuMs(WindowPresenter& window, VideoMemory& video, Change change) {
  constexpr int kBatches = 20, kFrames = 50;
  for (int i = 0; i < 10; ++i) {
    change();
    window.Present(video);
  }
  double best = 1e9;
  for (int b = 0; b < kBatches; ++b) {
    double cpu = 0;
    for (int i = 0; i < kFrames; ++i) {
      change();
      double start = ProcessCpuSeconds();
      window.Present(video);
      cpu += ProcessCpuSeconds() - start;
    }
    best = std::min(best, cpu * 1000 / kFrames);
  }
  return best;
}

// The steady cost per frame (counted apart from the timed loop, whose
// first short runs are mostly warming up), checked against the goal when
// there is one.
void ReportFrame(benchmark::State& state, double ms, double goal_ms) {
  state.counters["cpu_ms_per_frame"] = ms;
  if (goal_ms > 0 && ms > goal_ms) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f ms a frame, goal %.2f ms", ms, goal_ms);
    state.SkipWithError(text);
  }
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
  double ms = FrameCpuMs(*window, *video, change);
  for (auto _ : state) {
    state.PauseTiming();
    change();
    state.ResumeTiming();
    window->Present(*video);
  }
  ReportFrame(state, ms, scale == 1 ? kFrameGoalMs : 0);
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
  double ms = FrameCpuMs(*window, *video, change);
  for (auto _ : state) {
    state.PauseTiming();
    change();
    state.ResumeTiming();
    window->Present(*video);
  }
  ReportFrame(state, ms, 0);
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
  constexpr int kPhases = 500;
  for (int i = 0; i < kPhases; ++i) {
    g_now = NextBlinkPhaseMs(g_now);
    double start = ProcessCpuSeconds();
    window->WaitKeys(0, keys);
    cpu += ProcessCpuSeconds() - start;
  }
  for (auto _ : state) {
    g_now = NextBlinkPhaseMs(g_now);
    window->WaitKeys(0, keys);
  }
  ReportFrame(state, cpu * 1000 / kPhases, 0);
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
  if (percent > kIdleGoalPercent) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %% of a core idle, goal %.1f %%", percent,
                  kIdleGoalPercent);
    state.SkipWithError(text);
  }
}
BENCHMARK(BM_WindowIdleWait)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
