// The terminal presenter beside the window presenter, in one run, as a
// student sees them:
// - the CPU of one core that an animation costs (S1's pendulums swinging,
//   S2's test charge going round), over a few seconds of real time;
// - how long a key on the table (the cursor a row down) and on the graph
//   (the cursor a point on) takes to reach the screen: from the key's
//   arrival to the end of the last present it brings (for the terminal,
//   its last byte written).
//
// Each run is a child process of its own, as the course is: the window on
// a private X server; the terminal on a pseudo-terminal that is the
// child's controlling terminal, drained by this process as fast as a
// terminal reads, in quadrants (what tmux gets here). Keys come from a
// script whose steps are due at given times; between them the presenters
// really wait.
//
// Goals: the terminal's animation at most twice the window's CPU (the
// window's figure measured in the same run); a key on the table or the
// graph on the terminal within 2 ms (median).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/timed_script.h"
#include "common/console/console.h"
#include "common/headless/headless_presenter.h"
#include "common/terminal/term_graphics.h"
#include "common/terminal/terminal_presenter.h"
#include "common/window/window_presenter.h"
#include "course/graphics/graphics.h"
#include "course/modules/entries.h"
#include "course/modules/s1_coulomb/view.h"
#include "course/modules/s2_field/view.h"
#include "course/modules/table/sheet.h"
#include "tests/common/window/window_xvfb.h"

namespace {

constexpr double kMeasureSeconds = 4.0;
constexpr double kCpuRatioGoal = 2.0;
constexpr double kKeyGoalMs = 2.0;

XServer& Server() {
  static XServer server(800, 600, 24);
  return server;
}

enum class Run { kS1Swinging, kS2Moving, kTableAndGraphKeys };

// What a child reports: the CPU share, and each key's time, in ms.
struct Report {
  double cpu_percent = -1;
  std::vector<double> table_ms, graph_ms;
};

std::vector<TimedScript::Step> StepsOf(Run run) {
  using Step = TimedScript::Step;
  switch (run) {
    case Run::kS1Swinging:
      return {{0.5, "{F2}0,5{Enter}0,5{Enter}{Enter}", true}, {kMeasureSeconds, "{Esc}"}};
    case Run::kS2Moving:
      return {{0.5, "{Enter}", true}, {kMeasureSeconds, "{Esc}"}};
    case Run::kTableAndGraphKeys: {
      // S6 from its menu bar: the table with the experiment, the cursor
      // down its rows; the graph, the cursor along the points; ESCI.
      std::vector<Step> steps = {{0.5, "{Right}{Enter}"}, {0.3, "{Up}{Enter}"}};
      for (int i = 0; i < 12; ++i) steps.push_back({0.15, "{Down}", false, true});
      steps.push_back({0.15, "{Esc}x"});
      steps.push_back({0.3, "{Right}{Enter}"});
      steps.push_back({0.3, "{F2}"});
      for (int i = 0; i < 12; ++i) steps.push_back({0.15, "{Right}", false, true});
      steps.push_back({0.15, "{Esc}{Esc}"});
      steps.push_back({0.3, "{End}{Enter}"});
      return steps;
    }
  }
  return {};
}

// In the child: runs the scenario on `presenter` and writes the report.
[[noreturn]] void RunChild(Run run, std::unique_ptr<Presenter> presenter, int report_fd) {
  if (presenter == nullptr) _exit(2);
  std::vector<TimedScript::Step> steps = StepsOf(run);
  std::vector<bool> table_key;  // which timed keys are the table's
  for (const auto& s : steps)
    if (s.key) table_key.push_back(s.keys == "{Down}");
  auto script = std::make_unique<TimedScript>(std::move(presenter), steps);
  TimedScript* timed = script.get();
  InitConsole(std::move(script));
  CheckBreak = false;
  RegisterBGIdriver(&EgaVgaDriverProc);
  RegisterBGIfont(&SmallFontProc);
  if (run == Run::kTableAndGraphKeys) {
    RunSimSection(6);
  } else {
    const SimSection& section = run == Run::kS1Swinging ? kSimSection1 : kSimSection2;
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    SheetClear();
    section.init();
    section.run();
    CloseGraph();
  }
  timed->Close();
  std::string out = std::to_string(timed->CpuPercent());
  for (std::size_t i = 0; i < timed->key_ms.size(); ++i)
    out += std::string(i < table_key.size() && table_key[i] ? " t" : " g") +
           std::to_string(timed->key_ms[i]);
  out += "\n";
  [[maybe_unused]] ssize_t n = write(report_fd, out.data(), out.size());
  _exit(0);
}

Report Parse(const std::string& text) {
  Report r;
  std::size_t at = 0;
  r.cpu_percent = std::atof(text.c_str());
  while ((at = text.find(' ', at)) != std::string::npos) {
    ++at;
    if (at >= text.size()) break;
    double ms = std::atof(text.c_str() + at + 1);
    (text[at] == 't' ? r.table_ms : r.graph_ms).push_back(ms);
  }
  return r;
}

// Runs the scenario in a child on the terminal or in the window.
bool RunOnce(Run run, bool terminal, Report& report, std::string& error) {
  // The X server first, so that it holds none of the descriptors below
  // (they are not passed on to programs started either).
  if (!terminal && !Server().ok()) return error = Server().error(), false;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return error = "no pipe", false;
  int master = -1, slave = -1;
  if (terminal) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return error = "no pty", false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    close(pipe_fds[0]);
    std::unique_ptr<Presenter> presenter;
    if (terminal) {
      close(master);
      setsid();
      if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(3);  // the controlling terminal
      dup2(slave, 0);
      dup2(slave, 1);
      if (slave > 1) close(slave);
      setenv(kTermGraphicsEnv, "quadrants", 1);
      unsetenv("DISPLAY");
      presenter = MakeTerminalPresenter();
    } else {
      presenter = WindowPresenter::Open();
    }
    RunChild(run, std::move(presenter), pipe_fds[1]);
  }
  close(pipe_fds[1]);
  if (slave >= 0) close(slave);
  // Drain the terminal, read the report.
  std::string text;
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{pipe_fds[0], POLLIN, 0}, {master, POLLIN, 0}};
    int ready = poll(fds, master >= 0 ? 2 : 1, 30000);
    if (ready <= 0) break;
    if (master >= 0 && (fds[1].revents & POLLIN)) {
      if (read(master, buffer, sizeof buffer) <= 0) master = -1;
    } else if (master >= 0 && fds[1].revents != 0) {
      close(master);
      master = -1;
    }
    if (fds[0].revents != 0) {
      ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(pipe_fds[0]);
  if (master >= 0) close(master);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (text.empty()) {
    error = std::string(terminal ? "the terminal's" : "the window's") +
            " run gave no report (status " + std::to_string(status) + ")";
    return false;
  }
  report = Parse(text);
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Animation(benchmark::State& state, Run run) {
  Report window, terminal;
  std::string error;
  for (auto _ : state) {
    if (!RunOnce(run, false, window, error) || !RunOnce(run, true, terminal, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["window_cpu_percent"] = window.cpu_percent;
  state.counters["terminal_cpu_percent"] = terminal.cpu_percent;
  // Also printed: a run that misses its goal shows no counters.
  std::fprintf(stderr, "%s: window %.2f %%, terminal %.2f %% of a core\n",
               run == Run::kS1Swinging ? "S1 swinging" : "S2 moving", window.cpu_percent,
               terminal.cpu_percent);
  if (terminal.cpu_percent > kCpuRatioGoal * window.cpu_percent) {
    char text[120];
    std::snprintf(text, sizeof text, "terminal %.2f %% of a core against the window's %.2f %%",
                  terminal.cpu_percent, window.cpu_percent);
    state.SkipWithError(text);
  }
}

void BM_S1PendulumsSwinging(benchmark::State& state) {
  Animation(state, Run::kS1Swinging);
}
BENCHMARK(BM_S1PendulumsSwinging)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_S2TestChargeMoving(benchmark::State& state) {
  Animation(state, Run::kS2Moving);
}
BENCHMARK(BM_S2TestChargeMoving)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyOnTableAndGraph(benchmark::State& state) {
  Report window, terminal;
  std::string error;
  for (auto _ : state) {
    if (!RunOnce(Run::kTableAndGraphKeys, false, window, error) ||
        !RunOnce(Run::kTableAndGraphKeys, true, terminal, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["window_table_ms"] = Median(window.table_ms);
  state.counters["window_graph_ms"] = Median(window.graph_ms);
  state.counters["terminal_table_ms"] = Median(terminal.table_ms);
  state.counters["terminal_graph_ms"] = Median(terminal.graph_ms);
  std::fprintf(stderr,
               "a key on the table %.3f ms in the window, %.3f ms in the terminal; on the "
               "graph %.3f ms and %.3f ms (medians of %zu and %zu keys)\n",
               Median(window.table_ms), Median(terminal.table_ms), Median(window.graph_ms),
               Median(terminal.graph_ms), terminal.table_ms.size(), terminal.graph_ms.size());
  if (terminal.table_ms.empty() || terminal.graph_ms.empty()) {
    state.SkipWithError("no keys timed");
  } else if (Median(terminal.table_ms) > kKeyGoalMs || Median(terminal.graph_ms) > kKeyGoalMs) {
    state.SkipWithError("a key took more than 2 ms to reach the terminal");
  }
}
BENCHMARK(BM_KeyOnTableAndGraph)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
