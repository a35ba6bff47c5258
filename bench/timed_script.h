// A presenter for the benchmarks that drives a program with keys at set
// times, as a student would type them, around a real presenter (window or
// terminal). Each step's keys arrive `after_s` seconds after the previous
// step's. A step marked `cpu` is measured until the next step (or the end
// of the run): this process's CPU and wall time, and another process's CPU
// (the X server's, when its pid is given). The keys of a step marked `key`
// are timed from their arrival to the last present before the next step.
// When the steps have run out, the program's key reads get ESC until it
// leaves.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "common/console/presenter.h"
#include "common/headless/headless_presenter.h"

class TimedScript : public Presenter {
 public:
  struct Step {
    double after_s;
    std::string keys;
    bool cpu = false;
    bool key = false;
  };
  TimedScript(std::unique_ptr<Presenter> inner, std::vector<Step> steps, pid_t other = -1)
      : inner_(std::move(inner)),
        steps_(steps.begin(), steps.end()),
        due_(WallSeconds()),
        other_(other) {
    if (!steps_.empty()) due_ += steps_.front().after_s;
  }
  void Present(const VideoMemory& video) override {
    inner_->Present(video);
    last_present_ = WallSeconds();
  }
  void WaitKeys(int timeout_ms, KeyQueue& keys) override {
    double start = WallSeconds();
    for (;;) {
      double now = WallSeconds();
      if (!steps_.empty() && now >= due_) {
        Deliver(keys);
        if (!keys.empty() || timeout_ms >= 0) return;
        continue;
      }
      if (steps_.empty()) {
        Finish();
        keys.push_back(27);  // the run is over: ESC until the loop leaves
        return;
      }
      int wait_ms = static_cast<int>((due_ - now) * 1000) + 1;
      if (timeout_ms >= 0) {
        int left = timeout_ms - static_cast<int>((now - start) * 1000);
        if (left <= 0) return;
        wait_ms = std::min(wait_ms, left);
      }
      inner_->WaitKeys(wait_ms, keys);
      if (!keys.empty() || timeout_ms == 0) return;
    }
  }
  void Delay(int delay_ms, KeyQueue& keys) override {
    inner_->Delay(delay_ms, keys);
    if (!steps_.empty() && WallSeconds() >= due_) Deliver(keys);
  }
  void Close() override {
    Finish();
    inner_->Close();
  }

  // The measured step: CPU seconds, wall seconds, the other process's CPU.
  double cpu_s = 0, wall_s = 0, other_cpu_s = 0;
  // The measured step's share of a core in per cent (-1: none measured).
  double CpuPercent() const { return wall_s > 0 ? 100 * cpu_s / wall_s : -1; }
  // Each timed key's milliseconds to the screen.
  std::vector<double> key_ms;

 private:
  void Finish() {
    if (timing_key_) key_ms.push_back((last_present_ - key_at_) * 1000);
    timing_key_ = false;
    if (measuring_) {
      cpu_s = ProcessCpuSeconds() - cpu0_;
      wall_s = WallSeconds() - wall0_;
      if (other_ > 0) other_cpu_s = OtherCpuSeconds(other_) - other0_;
    }
    measuring_ = false;
  }
  void Deliver(KeyQueue& keys) {
    Finish();
    Step step = steps_.front();
    steps_.pop_front();
    std::vector<std::uint8_t> codes;
    ParseKeyScript(step.keys, codes, nullptr);
    if (step.cpu) {
      measuring_ = true;
      cpu0_ = ProcessCpuSeconds();
      wall0_ = WallSeconds();
      if (other_ > 0) other0_ = OtherCpuSeconds(other_);
    }
    if (step.key) {
      timing_key_ = true;
      key_at_ = WallSeconds();
      last_present_ = key_at_;
    }
    keys.insert(keys.end(), codes.begin(), codes.end());
    if (!steps_.empty()) due_ = WallSeconds() + steps_.front().after_s;
  }
  std::unique_ptr<Presenter> inner_;
  std::deque<Step> steps_;
  double due_;
  pid_t other_;
  bool measuring_ = false, timing_key_ = false;
  double cpu0_ = 0, wall0_ = 0, other0_ = 0, key_at_ = 0, last_present_ = 0;
};
