// A key on the table screen to the window updated: the desktop's peer of
// the browser bench's "a key on the table to the canvas updated"
// (bench/web_bench.mjs). S6's table after its experiment, through the real
// menu bar, in a real window (the window presenter on a private X server);
// the cell cursor is moved down and up, one key at a time with a pause
// between, and each key is timed from the moment it is handed to the
// program to the end of the next Present(), the first picture after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/window/window_presenter.h"
#include "course/formula/cells.h"
#include "course/graphics/graphics.h"
#include "course/menubar/menubar.h"
#include "course/modules/entries.h"
#include "course/modules/s6_resistivity/view.h"
#include "course/modules/section_table/section_table.h"
#include "course/modules/table/sheet.h"
#include "course/modules/table/table_screen.h"
#include "tests/common/window/window_xvfb.h"
#include "tests/course/modules/sim_section_for_tests.h"

namespace {

constexpr int kMeasuredKeys = 21;

XServer& Server() {
  static XServer server(800, 600, 24);
  return server;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The window, with the keys to the table first, then the measured keys,
// then the keys that leave.
class KeyTimer : public Presenter {
 public:
  explicit KeyTimer(std::unique_ptr<WindowPresenter> window) : window_(std::move(window)) {
    ParseKeyScript("{Right}{Enter}{Up}{Enter}", to_table_, nullptr);
    ParseKeyScript("{Esc}x{End}{Enter}", to_leave_, nullptr);
  }
  void Present(const VideoMemory& video) override {
    window_->Present(video);
    if (timed_ms_ > 0) {
      latencies_ms.push_back(NowMs() - timed_ms_);
      timed_ms_ = 0;
    }
  }
  void WaitKeys(int timeout_ms, KeyQueue& keys) override {
    if (!to_table_.empty()) {
      keys.insert(keys.end(), to_table_.begin(), to_table_.end());
      to_table_.clear();
      return;
    }
    if (timeout_ms >= 0) {
      window_->WaitKeys(timeout_ms, keys);
      return;
    }
    if (measured_ < kMeasuredKeys) {
      // A pause, as between a student's keys; the window's own keys are
      // not the script's.
      KeyQueue ignored;
      window_->WaitKeys(250, ignored);
      keys.push_back(0);
      keys.push_back(measured_ % 2 == 0 ? Scan::kDown : Scan::kUp);
      ++measured_;
      timed_ms_ = NowMs();
      return;
    }
    if (!to_leave_.empty()) {
      keys.insert(keys.end(), to_leave_.begin(), to_leave_.end());
      to_leave_.clear();
      return;
    }
    keys.push_back(27);
  }
  void Delay(int delay_ms, KeyQueue& keys) override { window_->Delay(delay_ms, keys); }
  void Close() override { window_->Close(); }

  std::vector<double> latencies_ms;

 private:
  std::unique_ptr<WindowPresenter> window_;
  std::vector<std::uint8_t> to_table_, to_leave_;
  int measured_ = 0;
  double timed_ms_ = 0;
};

void BM_TableKeyToTheWindowUpdated(benchmark::State& state) {
  if (!Server().ok()) {
    state.SkipWithError(Server().error().c_str());
    return;
  }
  auto window = WindowPresenter::Open();
  if (window == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  auto timer = std::make_unique<KeyTimer>(std::move(window));
  KeyTimer* keys = timer.get();
  InitConsole(std::move(timer));
  CheckBreak = false;
  RegisterBGIdriver(&EgaVgaDriverProc);
  RegisterBGIfont(&SmallFontProc);
  for (auto _ : state) {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    SimSection2 = false;
    InitMenuBarTexts();
    MenuBarHeight = 13;
    SheetClear();
    UseSimSectionForTests(&kSimSection6);
    kSimSection6.init();
    CurrentMenuItem = 1;
    SimulationMenuBar();
    UseSimSectionForTests(nullptr);
    CloseGraph();
  }
  std::vector<double> ms = keys->latencies_ms;
  // The keys were the table's: the experiment filled its 15 rows.
  if (!TableShown || SheetValue(0, 15) == 0) {
    state.SkipWithError("the table was not the screen measured");
    return;
  }
  if (ms.size() != kMeasuredKeys) {
    state.SkipWithError("not every key was timed");
    return;
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_TableKeyToTheWindowUpdated)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
