// The simulations' pacing in a real window (the window presenter on a
// private X server): the CPU one core spends on a section whose scene waits
// for a key, and on one whose animation runs, each over a few seconds of
// real time.
//
// Keys come from a script whose steps are due at given times; between them
// the presenter really waits (the window's own waits and delays), so what
// is measured is the section's loop, its drawing and the window's presents,
// as a student would run them. Goals: a waiting scene under 1 % of a core,
// a running animation under 10 %. The X server's own share is reported
// beside (cpu_percent_x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/timed_script.h"
#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/window/window_presenter.h"
#include "course/graphics/graphics.h"
#include "course/modules/s1_coulomb/view.h"
#include "course/modules/s2_field/view.h"
#include "course/modules/table/sheet.h"
#include "tests/common/window/window_xvfb.h"

namespace {

constexpr double kMeasureSeconds = 4.0;
constexpr double kIdleGoalPercent = 1.0;
constexpr double kRunningGoalPercent = 10.0;

XServer& Server() {
  static XServer server(800, 600, 24);
  return server;
}

// One section's run() through the timed script; the CPU share of the
// measured step against the goal.
// `measured_what_it_says` looks at the section once it has left: false
// when the scene was not what the benchmark means to measure (a swing
// that ended too soon, a scene still moving).
void Measure(benchmark::State& state, const SimSection& section,
             std::vector<TimedScript::Step> steps, double goal_percent,
             bool (*measured_what_it_says)()) {
  if (!Server().ok()) {
    state.SkipWithError(Server().error().c_str());
    return;
  }
  auto window = WindowPresenter::Open();
  if (window == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  auto script = std::make_unique<TimedScript>(std::move(window), std::move(steps), Server().pid());
  TimedScript* timed = script.get();
  InitConsole(std::move(script));
  CheckBreak = false;
  RegisterBGIdriver(&EgaVgaDriverProc);
  for (auto _ : state) {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    SheetClear();
    section.init();
    section.run();
    CloseGraph();
  }
  double percent = timed->CpuPercent();
  state.counters["cpu_percent"] = percent;
  state.counters["cpu_percent_x"] = 100 * timed->other_cpu_s / timed->wall_s;
  state.counters["seconds"] = timed->wall_s;
  if (!measured_what_it_says()) {
    state.SkipWithError("the scene was not in the state measured");
  } else if (percent > goal_percent) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %% of a core, goal %.1f %%", percent, goal_percent);
    state.SkipWithError(text);
  }
}

bool S1Hanging() {
  return s1::CurrentSwing() == s1::Swing::kHanging;
}
bool S1Settled() {
  return s1::CurrentSwing() == s1::Swing::kSettled;
}
// ESC during the swing pauses it: still swinging when the section left.
bool S1Swinging() {
  return s1::CurrentSwing() == s1::Swing::kSwinging;
}
bool S2Waiting() {
  return !s2::Released();
}
bool S2Moving() {
  return s2::Released() && s2::StopText().empty();
}

void BM_S1SceneWaitingForAKey(benchmark::State& state) {
  Measure(state, kSimSection1, {{0.5, "", true}, {kMeasureSeconds, "{Esc}", false}},
          kIdleGoalPercent, S1Hanging);
}
BENCHMARK(BM_S1SceneWaitingForAKey)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_S1SettledSceneWaitingForAKey(benchmark::State& state) {
  // Weak charges: the swing is over in about six seconds, then the scene
  // of the equilibrium waits for a key.
  Measure(state, kSimSection1,
          {{0.5, "{F2}0,05{Enter}0,05{Enter}{Enter}", false},
           {9.0, "", true},
           {kMeasureSeconds, "{Esc}", false}},
          kIdleGoalPercent, S1Settled);
}
BENCHMARK(BM_S1SettledSceneWaitingForAKey)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_S1PendulumsSwinging(benchmark::State& state) {
  // Strong charges: the swing lasts beyond the measurement and takes many
  // model steps a frame.
  Measure(state, kSimSection1,
          {{0.5, "{F2}0,5{Enter}0,5{Enter}{Enter}", true}, {kMeasureSeconds, "{Esc}", false}},
          kRunningGoalPercent, S1Swinging);
}
BENCHMARK(BM_S1PendulumsSwinging)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_S2TestChargeMoving(benchmark::State& state) {
  // The default pair with the test charge above them: it swings round for
  // a minute.
  Measure(state, kSimSection2, {{0.5, "{Enter}", true}, {kMeasureSeconds, "{Esc}", false}},
          kRunningGoalPercent, S2Moving);
}
BENCHMARK(BM_S2TestChargeMoving)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_S2SceneWaitingForAKey(benchmark::State& state) {
  Measure(state, kSimSection2, {{0.5, "", true}, {kMeasureSeconds, "{Esc}", false}},
          kIdleGoalPercent, S2Waiting);
}
BENCHMARK(BM_S2SceneWaitingForAKey)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
