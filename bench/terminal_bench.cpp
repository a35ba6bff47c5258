// The terminal presenter's output against ncurses on the course's real
// screens. The screens are taken from the real programs, run in-process on a
// recording headless presenter: the opening, the main menu, the reader
// (index, a section's pages, a question and its answer) and the final quiz
// (instructions, name, the twenty questions answered wrongly twice, the
// evaluation), each screen as the program showed it while waiting for a key.
//
// Both sides draw the same cells: every cell in its own colours (the PC's
// light grey on black too, never the terminal's default colours), blink as
// blink, the same characters (CP437 as Unicode, codes 0 and 255 as blanks),
// and the cursor where the program shows it. ncurses draws for an xterm
// (TERM xterm-256color) into a memory file whose growth is the byte count;
// synchronized output is off on our side, as with a terminal that does not
// report it.
//
// Measured, each against ncurses: the bytes of a full paint of each of six
// named screens and of every transition from one screen to the next (the
// worst ratio is reported), and the CPU time of a full paint, of the whole
// replay of the transitions, and of a one-cell change (a key typed at a
// line input), each frame written to a memory file on both sides. Times are the medians of the
// benchmark's repetitions. The table at the end gives each figure, ncurses', the goal, and whether
// it is met.
#include <benchmark/benchmark.h>
#include <curses.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "common/console/console.h"
#include "common/console/video_memory.h"
#include "common/headless/headless_presenter.h"
#include "common/terminal/term_screen.h"
#include "common/types/cp437.h"
#include "course/modules/entries.h"
#include "course/shell/reader.h"
#include "quiz/quiz.h"

namespace {

// --- the real screens ------------------------------------------------------

struct Screen {
  TextCell cells[kTextRows][kTextColumns];
  int cursor_x, cursor_y;
  bool cursor_visible;

  bool operator==(const Screen& o) const {
    return std::memcmp(cells, o.cells, sizeof cells) == 0 && cursor_visible == o.cursor_visible &&
           (!cursor_visible || (cursor_x == o.cursor_x && cursor_y == o.cursor_y));
  }
};

std::vector<Screen> g_screens;  // in the order the student sees them

struct ScriptEnded {};

// Takes the screen at every wait for a key without a limit.
class Recorder final : public HeadlessPresenter {
 public:
  explicit Recorder(std::string_view keys) : HeadlessPresenter(keys) {
    set_exhausted_handler([] { throw ScriptEnded{}; });
  }
  void WaitKeys(int timeout_ms, KeyQueue& keys) override {
    if (timeout_ms < 0) {
      const VideoMemory& v = Video();
      Screen s{};
      std::memcpy(s.cells, v.cells, sizeof s.cells);
      s.cursor_x = v.cursor_x;
      s.cursor_y = v.cursor_y;
      s.cursor_visible = v.cursor_visible;
      if (v.mode == VideoMode::kText80x25 && (g_screens.empty() || !(g_screens.back() == s)))
        g_screens.push_back(s);
    }
    HeadlessPresenter::WaitKeys(timeout_ms, keys);
  }
};

template <typename Run>
void Capture(std::string_view keys, Run run) {
  ResetTextMode(Video());
  InitConsole(std::make_unique<Recorder>(keys));
  CheckBreak = false;
  try {
    run();
  } catch (const ScriptEnded&) {
  }
}

int g_opening, g_menu, g_page, g_question, g_quiz, g_evaluation, g_typing_from;

bool Holds(const Screen& s, const char* utf8) {
  std::string text;
  for (const auto& row : s.cells) {
    std::string cp437;
    for (const TextCell& c : row) cp437 += static_cast<char>(c.ch);
    text += Cp437ToUtf8(cp437) + "\n";
  }
  return text.find(utf8) != std::string::npos;
}

int Find(const char* utf8, int from = 0) {
  for (int i = from; i < static_cast<int>(g_screens.size()); ++i)
    if (Holds(g_screens[i], utf8)) return i;
  std::fprintf(stderr, "no screen shows \"%s\"\n", utf8);
  std::exit(1);
}

void CaptureScreens() {
  // The reader works in a folder holding the course text.
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("terminal_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(DIST_DIR) / "testo2.txt", dir / "testo2.txt",
                fs::copy_options::overwrite_existing);
  fs::path previous = fs::current_path();
  fs::current_path(dir);

  Capture("x", [] { ShowOpening(); });
  Capture("{Down}{Down}1", [] {
    char choice = ' ';
    MainMenu(choice);
  });
  // The index, a section, its second page, the question link there, the
  // question, its answer, back on the page.
  Capture("{Down}{Enter}{PgDn}{Down}{Enter}ax", [] {
    InitReaderState();
    RunReader();
  });
  std::string quiz = "xAnna Rossi{Enter}";
  for (int q = 0; q < kQuestionCount; ++q) quiz += "0{Enter}x0{Enter}xx";
  quiz += "x";
  // The quiz starts the console itself, on the presenter it is handed.
  ResetTextMode(Video());
  try {
    QuizProgram(std::make_unique<Recorder>(quiz));
  } catch (const ScriptEnded&) {
  }

  fs::current_path(previous);
  fs::remove_all(dir);

  g_opening = Find("Premi un tasto per cominciare");
  g_menu = Find("Testo del corso e simulazioni", g_opening + 1);
  g_question = Find("DOMANDA DI VERIFICA");
  g_page = g_question - 2;  // the page of the question link
  g_quiz = Find("Primo tentativo");
  g_evaluation = Find("VALUTAZIONE DEL TEST");
  // Typing the name: one character more on the screen.
  g_typing_from = Find("Anna R") - 1;
}

// --- our side ----------------------------------------------------------------

void Load(VideoMemory& video, const Screen& s) {
  std::memcpy(video.cells, s.cells, sizeof s.cells);
  video.cursor_x = static_cast<std::uint8_t>(s.cursor_x);
  video.cursor_y = static_cast<std::uint8_t>(s.cursor_y);
  video.cursor_visible = s.cursor_visible;
  video.Touch();
}

std::unique_ptr<VideoMemory> NewVideo() {
  auto video = std::make_unique<VideoMemory>();
  ResetTextMode(*video);
  return video;
}

long OurFullPaint(const Screen& s) {
  auto video = NewVideo();
  Load(*video, s);
  TermState state;
  std::string out;
  RenderFrame(state, *video, 80, 25, out);
  return static_cast<long>(out.size());
}

long OurTransition(const Screen& from, const Screen& to) {
  auto video = NewVideo();
  Load(*video, from);
  TermState state;
  std::string out;
  RenderFrame(state, *video, 80, 25, out);
  Load(*video, to);
  out.clear();
  RenderFrame(state, *video, 80, 25, out);
  return static_cast<long>(out.size());
}

// --- ncurses -----------------------------------------------------------------

struct Curses {
  int fd = -1;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int cursor = -1;  // as last set with curs_set

  Curses() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("TERM", "xterm-256color", 1);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    fd = memfd_create("curses-output", 0);
    out = fdopen(fd, "w");
    in = std::fopen("/dev/null", "r");
    screen = newterm(nullptr, out, in);
    set_term(screen);
    start_color();
    // PC colour to curses colour: swap red and blue; bright ones are +8.
    static const short kPcToCurses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(static_cast<short>(1 + fg * 8 + bg), kPcToCurses[fg], kPcToCurses[bg]);
    SetCursor(false);
    refresh();
    std::fflush(out);
  }
  ~Curses() {
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  long Written() {
    std::fflush(out);
    return lseek(fd, 0, SEEK_CUR);
  }
  void SetCursor(bool on) {
    if (cursor == on) return;
    cursor = on;
    curs_set(on ? 1 : 0);
    leaveok(stdscr, on ? FALSE : TRUE);
  }

  // Every cell in its own colour pair: light grey on black too.
  static void Put(int y, int x, TextCell c) {
    wchar_t wc[2] = {
        static_cast<wchar_t>(c.ch == 0x00 || c.ch == 0xFF ? U' ' : Cp437ToUnicode(c.ch)), 0};
    cchar_t cc;
    short pair = static_cast<short>(1 + (c.attr & 15) * 8 + ((c.attr >> 4) & 7));
    setcchar(&cc, wc, (c.attr & 0x80) ? A_BLINK : A_NORMAL, pair, nullptr);
    mvadd_wch(y, x, &cc);
  }
  // The cells of `to` that differ from `from` (all when `from` is null).
  void Draw(const Screen& to, const Screen* from = nullptr) {
    for (int y = 0; y < kTextRows; ++y)
      for (int x = 0; x < kTextColumns; ++x) {
        const TextCell& c = to.cells[y][x];
        if (from != nullptr && std::memcmp(&c, &from->cells[y][x], sizeof c) == 0) continue;
        Put(y, x, c);
      }
    SetCursor(to.cursor_visible);
    if (to.cursor_visible) move(to.cursor_y, to.cursor_x);
  }
  long Refresh() {
    long start = Written();
    refresh();
    return Written() - start;
  }
};

long CursesFullPaint(const Screen& s) {
  Curses curses;
  curses.Draw(s);
  long start = curses.Written();
  clearok(curscr, TRUE);
  curses.Refresh();
  return curses.Written() - start;
}

long CursesTransition(const Screen& from, const Screen& to) {
  Curses curses;
  curses.Draw(from);
  curses.Refresh();
  long start = curses.Written();
  curses.Draw(to, &from);
  curses.Refresh();
  return curses.Written() - start;
}

// --- CPU time ------------------------------------------------------------------

// Both sides' frames go to a memory file, one write each, as to a terminal;
// the file is rewound now and then so that it does not grow without end.
struct Sink {
  int fd = memfd_create("terminal-output", 0);
  long frames = 0;
  ~Sink() { close(fd); }
  void Write(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(fd, bytes.data(), bytes.size());
    if (++frames % 1024 == 0) lseek(fd, 0, SEEK_SET);
  }
};

void Rewind(Curses& curses) {
  static long frames = 0;
  if (++frames % 1024 == 0) {
    std::fflush(curses.out);
    lseek(curses.fd, 0, SEEK_SET);
  }
}

// Argument: the screen.
void BM_OursFullPaint(benchmark::State& state) {
  const Screen& s = g_screens[static_cast<std::size_t>(state.range(0))];
  auto video = NewVideo();
  Load(*video, s);
  std::string out;
  Sink sink;
  for (auto _ : state) {
    TermState fresh;
    out.clear();
    RenderFrame(fresh, *video, 80, 25, out);
    sink.Write(out);
  }
}

void BM_NcursesFullPaint(benchmark::State& state) {
  const Screen& s = g_screens[static_cast<std::size_t>(state.range(0))];
  Curses curses;
  curses.Draw(s);
  curses.Refresh();
  for (auto _ : state) {
    clearok(curscr, TRUE);
    refresh();
    Rewind(curses);
  }
}

// The changed cells of each transition, written by the program on both
// sides as it goes.
struct Change {
  int y, x;
  TextCell cell;
};
std::vector<std::vector<Change>> g_changes;

void MakeChanges() {
  g_changes.resize(g_screens.size());
  for (std::size_t i = 0; i < g_screens.size(); ++i) {
    const Screen& to = g_screens[i];
    const Screen& from = g_screens[i == 0 ? g_screens.size() - 1 : i - 1];
    for (int y = 0; y < kTextRows; ++y)
      for (int x = 0; x < kTextColumns; ++x)
        if (std::memcmp(&to.cells[y][x], &from.cells[y][x], sizeof(TextCell)) != 0)
          g_changes[i].push_back({y, x, to.cells[y][x]});
  }
}

// The frames of screens first .. last in turn (after last, first again).
void OursReplay(benchmark::State& state, int first, int last) {
  auto video = NewVideo();
  TermState term;
  std::string out;
  Load(*video, g_screens[static_cast<std::size_t>(last)]);
  RenderFrame(term, *video, 80, 25, out);
  Sink sink;
  int i = first;
  for (auto _ : state) {
    const Screen& s = g_screens[static_cast<std::size_t>(i)];
    const std::vector<Change>& changes =
        i == first ? std::vector<Change>{} : g_changes[static_cast<std::size_t>(i)];
    if (i == first) {
      Load(*video, s);
    } else {
      for (const Change& c : changes) video->cells[c.y][c.x] = c.cell;
      video->cursor_x = static_cast<std::uint8_t>(s.cursor_x);
      video->cursor_y = static_cast<std::uint8_t>(s.cursor_y);
      video->cursor_visible = s.cursor_visible;
      video->Touch();
    }
    out.clear();
    RenderFrame(term, *video, 80, 25, out);
    sink.Write(out);
    i = i == last ? first : i + 1;
  }
}

void CursesReplay(benchmark::State& state, int first, int last) {
  Curses curses;
  curses.Draw(g_screens[static_cast<std::size_t>(last)]);
  curses.Refresh();
  int i = first;
  for (auto _ : state) {
    const Screen& s = g_screens[static_cast<std::size_t>(i)];
    if (i == first) {
      curses.Draw(s, &g_screens[static_cast<std::size_t>(last)]);
    } else {
      for (const Change& c : g_changes[static_cast<std::size_t>(i)]) Curses::Put(c.y, c.x, c.cell);
      curses.SetCursor(s.cursor_visible);
      if (s.cursor_visible) move(s.cursor_y, s.cursor_x);
    }
    refresh();
    Rewind(curses);
    i = i == last ? first : i + 1;
  }
}

void BM_OursTransitions(benchmark::State& state) {
  OursReplay(state, 0, static_cast<int>(g_screens.size()) - 1);
}
void BM_NcursesTransitions(benchmark::State& state) {
  CursesReplay(state, 0, static_cast<int>(g_screens.size()) - 1);
}
// A key typed at the name's line input, back and forth.
void BM_OursOneCellChange(benchmark::State& state) {
  OursReplay(state, g_typing_from, g_typing_from + 1);
}
void BM_NcursesOneCellChange(benchmark::State& state) {
  CursesReplay(state, g_typing_from, g_typing_from + 1);
}

// --- the table -------------------------------------------------------------------

// The median CPU time per iteration of each benchmark, in microseconds.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median_us;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        median_us[run.run_name.function_name +
                  (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args)] =
            run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
};

struct Row {
  std::string figure;
  double ours, peer;
  std::string unit;
};

void PrintTable(const std::vector<Row>& rows) {
  std::printf("\n%-44s %13s %13s %10s  %s\n", "figure", "ours", "ncurses", "goal", "met");
  bool all = true;
  for (const Row& r : rows) {
    if (r.unit == "us" && r.ours == 0 && r.peer == 0) continue;  // left out by a filter
    bool met = r.ours <= r.peer;
    all = all && met;
    const char* format = r.unit == "B" ? "%-44s %10.0f %-2s%10.0f %-2s%10s  %s (%.2f x)\n"
                                       : "%-44s %10.2f %-2s%10.2f %-2s%10s  %s (%.2f x)\n";
    std::printf(format, r.figure.c_str(), r.ours, r.unit.c_str(), r.peer, r.unit.c_str(),
                "<= 1.0 x", met ? "met" : "NOT MET", r.peer > 0 ? r.ours / r.peer : 0.0);
  }
  std::printf("%s\n", all ? "all goals met" : "some goals NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  CaptureScreens();
  MakeChanges();
  const std::pair<const char*, int> named[] = {
      {"opening", g_opening},   {"main menu", g_menu},     {"reader page", g_page},
      {"question", g_question}, {"quiz question", g_quiz}, {"evaluation", g_evaluation},
  };
  std::vector<Row> rows;
  for (const auto& [name, index] : named) {
    const Screen& s = g_screens[static_cast<std::size_t>(index)];
    rows.push_back({std::string("bytes, full paint: ") + name, double(OurFullPaint(s)),
                    double(CursesFullPaint(s)), "B"});
  }
  // Every transition from one screen to the next: the worst ratio, and
  // all of them together.
  double worst = 0, ours_total = 0, peer_total = 0;
  long worst_ours = 0, worst_peer = 0;
  std::size_t worst_at = 0;
  for (std::size_t i = 1; i < g_screens.size(); ++i) {
    long ours = OurTransition(g_screens[i - 1], g_screens[i]);
    long peer = CursesTransition(g_screens[i - 1], g_screens[i]);
    ours_total += double(ours);
    peer_total += double(peer);
    double ratio = peer > 0 ? double(ours) / double(peer) : (ours > 0 ? 1e9 : 0);
    if (ratio > worst) {
      worst = ratio;
      worst_at = i;
      worst_ours = ours;
      worst_peer = peer;
    }
  }
  rows.push_back({"bytes, worst transition (screen " + std::to_string(worst_at) + ")",
                  double(worst_ours), double(worst_peer), "B"});
  rows.push_back({"bytes, all " + std::to_string(g_screens.size() - 1) + " transitions", ours_total,
                  peer_total, "B"});

  for (const auto& [name, index] : named) {
    benchmark::RegisterBenchmark("BM_OursFullPaint", BM_OursFullPaint)->Arg(index);
    benchmark::RegisterBenchmark("BM_NcursesFullPaint", BM_NcursesFullPaint)->Arg(index);
  }
  benchmark::RegisterBenchmark("BM_OursTransitions", BM_OursTransitions);
  benchmark::RegisterBenchmark("BM_NcursesTransitions", BM_NcursesTransitions);
  benchmark::RegisterBenchmark("BM_OursOneCellChange", BM_OursOneCellChange);
  benchmark::RegisterBenchmark("BM_NcursesOneCellChange", BM_NcursesOneCellChange);
  if (!InitializeWithRepetitions(argc, argv, 5)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  auto us = [&](const std::string& name) { return collector.median_us[name]; };
  for (const auto& [name, index] : named) {
    std::string arg = "/" + std::to_string(index);
    rows.push_back({std::string("CPU per frame, full paint: ") + name, us("BM_OursFullPaint" + arg),
                    us("BM_NcursesFullPaint" + arg), "us"});
  }
  rows.push_back({"CPU per frame, transitions replayed", us("BM_OursTransitions"),
                  us("BM_NcursesTransitions"), "us"});
  rows.push_back({"CPU per frame, one-cell change (typing)", us("BM_OursOneCellChange"),
                  us("BM_NcursesOneCellChange"), "us"});
  std::printf("%zu screens taken from the programs; the named ones:\n", g_screens.size());
  for (const auto& [name, index] : named) {
    // The screen's first row that holds more than a frame.
    const Screen& s = g_screens[static_cast<std::size_t>(index)];
    std::string shown;
    for (const auto& row : s.cells) {
      std::string cp437;
      for (const TextCell& c : row) cp437 += static_cast<char>(c.ch);
      std::size_t letter =
          cp437.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
      if (letter == std::string::npos) continue;
      cp437 = cp437.substr(letter, cp437.find_last_not_of(" \xBA\xB3") - letter + 1);
      shown = Cp437ToUtf8(cp437);
      break;
    }
    std::printf("  %-14s screen %3d: %s\n", name, index, shown.c_str());
  }
  PrintTable(rows);
  return 0;
}
