// Speed of the formula evaluator, side by side with muparser in one run, on
// five formulas of different shape: a polynomial, a product of EXP and COS
// plus a logarithm, square root and arc tangent, a quotient with a negative
// power and a number with an exponent (these four in x, rewritten over X1 as
// the graph screen does), and an assignment between cells as the table
// screen computes it. Each formula is written twice, in the course's syntax
// and in muparser's, and the set-up checks that both give the same values.
//
// For each formula, each comparison runs both sides in turn, a block of 64
// calls of one and then of the other, each block timed apart, so that both
// meet the same load on the machine:
//   - changing input: the same text each call with x (for the formula of
//     cells, B2) set to the next of the 640 values of the graph screen's
//     columns first, as the graph screen evaluates a formula across the
//     graph: our Evaluate (the compiled form kept from the call before
//     runs) against muparser's Eval of the expression parsed once;
//   - new text each call: 64 texts of the formula's shape, differing in one
//     number, taken in turn, so that none is still kept when it comes back
//     (more than the evaluator keeps), as when a table of many formulas is
//     computed; against muparser's SetExpr + Eval of the same texts;
//   - the same new texts with the keeping of compiled forms on and off: the
//     difference is the cache's own bookkeeping on a miss.
// Then the 640-point plot of each formula in x, as the graph screen draws
// it: one Evaluate per screen column with X1 changing each time, the points
// joined by lines drawn by the graphics library into its frame buffer. And
// the slowest power that the "^" operator can be asked for.
//
// muparser is Debian's shared library, built with Debian's flags. The two
// comparisons with it run in formula_peer_bench, where our evaluator and
// its arithmetic are built from the same sources with the same flags (see
// CMakeLists.txt), so that the two sides are compiled alike; the cache's
// bookkeeping, the plot and the power run in formula_bench, on the
// formula library as the course is built.
//
// The summary at the end prints every goal with the measured figure, its
// peer's and whether it is met; with --benchmark_repetitions the medians
// count (`make bench` runs five).
//
// Changing input, ours against muparser's Eval, both built with Debian's
// flags (ns per call, medians of five repetitions, two or three runs side
// by side on a loaded 15-core machine, January 2027):
// before and after the evaluator's changes of that month:
//                 before                          after
//   poly          49-51 / 11.2-11.3  4.4-4.6 x    30-31 / 11.2-11.7  2.6-2.7 x
//   expcosln      93 / 27-28         3.3-3.4 x    73-75 / 28-28.5    2.6 x
//   radqatan      86-91 / 41-42      2.1 x        74-77 / 40-42      1.8-1.9 x
//   rational      38-39 / 11.6-11.8  3.3 x        31-32 / 11.4-11.6  2.7 x
//   cells         28-29 / 10.1-10.2  2.8-2.9 x    19-19.5 / 10.2-10.4 1.9 x
// The gains: the steps' arithmetic without the switch on the operator,
// products by short numbers and sums rounded on the bits where the double
// result is exact (an exact half then costs no branch and no call), the
// kept text compared as masked words, the function computations inline.
// The bookkeeping of a miss is measured on the course's own build (5-7 %
// for the formula of cells); built with muparser's flags it would be
// 13-14 %, before and after alike.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/compiled.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "course/graphics/graphics.h"

namespace {

// A formula's shape: its text with "%d" where the number that differs
// between the rotating texts stands, and the value of that number in the
// repeated text.
struct BenchFormula {
  const char* label;
  const char* course;    // the course's syntax, as typed on the screen
  const char* muparser;  // the same formula for muparser
  int base;              // the number in the repeated text
  bool in_x;             // a formula in x, rewritten over the cell X1
};

const BenchFormula kFormulas[] = {
    {"poly", "3.25*x^3-1.5*x^2+0.75*x-%d.125", "3.25*x^3-1.5*x^2+0.75*x-%d.125", 12, true},
    {"expcosln", "exp(-x/%d)*cos(3*x)+ln(x+2)", "exp(-x/%d)*cos(3*x)+ln(x+2)", 4, true},
    {"radqatan", "radq(x*x+%d)*arctan(x/2)-sin(x)^2", "sqrt(x*x+%d)*atan(x/2)-sin(x)^2", 4, true},
    {"rational", "(x^2-1)/(x^2+%d)-2^-3*x+1.5E1", "(x^2-1)/(x^2+%d)-2^(-3)*x+1.5e1", 1, true},
    {"cells", "A1=(B2+%d.5)*C3-D4/2", "a1=(b2+%d.5)*c3-d4/2", 3, false},
};
constexpr int kFormulaCount = sizeof kFormulas / sizeof kFormulas[0];
constexpr int kRotating = 64;  // texts of each shape for the new-text runs
static_assert(kRotating > 2 * kKeptFormulas);
constexpr int kX1 = 34;  // the record of the cell X1
constexpr int kB2 = 22;  // the record of the cell B2

// The plot: x across the screen's 640 columns, y into the rows below.
constexpr int kColumns = 640;
constexpr double kMinX = -1.5, kMaxX = 8.5;
constexpr int kPlotTop = 40, kPlotBottom = 439;

std::string Fill(const char* shape, int number) {
  char text[64];
  std::snprintf(text, sizeof text, shape, number);
  return text;
}

// The texts of one formula, ready for each side.
struct Texts {
  ShortString<40> course;  // translated when in x
  std::string muparser;
};

Texts MakeTexts(const BenchFormula& f, int number) {
  Texts t;
  const std::string source = Fill(f.course, number);
  if (source.size() > 39) {
    std::fprintf(stderr, "too long for Formula: %s\n", source.c_str());
    std::exit(1);
  }
  t.course = source.c_str();
  if (f.in_x) {
    TranslateFormula(t.course, t.course);
    if (ErrorFlag || t.course.Length() > 39) {
      std::fprintf(stderr, "refused or too long once translated: %s\n", source.c_str());
      std::exit(1);
    }
  }
  t.muparser = Fill(f.muparser, number);
  return t;
}

// Cells and switches as the screens leave them before an evaluation.
void PrepareCells(const BenchFormula& f, double x) {
  Cells = {};
  Cells[kB2].Value = Real48::FromDecimal("1.25");
  Cells[33].Value = Real48::FromDecimal("4");     // C3
  Cells[44].Value = Real48::FromDecimal("-7.5");  // D4
  Cells[kX1].Value = Real48::FromDouble(x);
  NoRowCheck = false;
  NoCellCheck = f.in_x;
}

inline void EvaluateText(const ShortString<40>& text, Real48& result) {
  Formula = text;
  Formula.Append('$');
  FormulaPos = 1;
  ErrorFlag = false;
  Evaluate(result);
}

struct MuVariables {
  double x = 0.75, a1 = 0, b2 = 1.25, c3 = 4, d4 = -7.5;
};

void DefineMuVariables(mu::Parser& p, MuVariables& v) {
  p.DefineVar("x", &v.x);
  p.DefineVar("a1", &v.a1);
  p.DefineVar("b2", &v.b2);
  p.DefineVar("c3", &v.c3);
  p.DefineVar("d4", &v.d4);
}

constexpr double kBenchX = 0.75;

// The x of each of the graph screen's columns, as the Real48 that X1 holds.
const std::array<Real48, kColumns>& ColumnXs() {
  static const std::array<Real48, kColumns> xs = [] {
    std::array<Real48, kColumns> t;
    for (int i = 0; i < kColumns; ++i) {
      t[i] = Real48::FromDouble(kMinX + i * ((kMaxX - kMinX) / (kColumns - 1)));
    }
    return t;
  }();
  return xs;
}

// The cell that the changing input goes into: X1 for a formula in x, B2
// for the formula of cells; and muparser's variable for it.
int InputRecord(const BenchFormula& f) {
  return f.in_x ? kX1 : kB2;
}
double& MuInput(const BenchFormula& f, MuVariables& v) {
  return f.in_x ? v.x : v.b2;
}

// Every text of every formula gives the same value on both sides, at a few
// values of x; the benchmark compares nothing else.
void CheckSameValues() {
  mu::Parser p;
  MuVariables v;
  DefineMuVariables(p, v);
  int mismatches = 0;
  for (const BenchFormula& f : kFormulas) {
    for (int k = 0; k < kRotating; ++k) {
      const Texts t = MakeTexts(f, f.base + k);
      for (double x : {kMinX, kBenchX, 2.0, kMaxX}) {
        PrepareCells(f, x);
        v = MuVariables{};
        v.x = Real48::FromDouble(x).ToDouble();
        Real48 ours;
        EvaluateText(t.course, ours);
        double theirs = 0;
        try {
          p.SetExpr(t.muparser);
          theirs = p.Eval();
        } catch (mu::Parser::exception_type& e) {
          std::fprintf(stderr, "muparser refuses %s: %s\n", t.muparser.c_str(), e.GetMsg().c_str());
          std::exit(1);
        }
        const double diff = std::fabs(ours.ToDouble() - theirs);
        if (ErrorFlag || !(diff <= 1e-9 * std::fmax(1.0, std::fabs(theirs)))) {
          if (++mismatches <= 5) {
            std::fprintf(stderr, "%s at x=%g: ours %.12g%s, muparser's %.12g\n", t.muparser.c_str(),
                         x, ours.ToDouble(), ErrorFlag ? " (error)" : "", theirs);
          }
        }
      }
    }
  }
  // The text of the changing-input runs at every input they give it.
  for (const BenchFormula& f : kFormulas) {
    const Texts t = MakeTexts(f, f.base);
    p.SetExpr(t.muparser);
    PrepareCells(f, kBenchX);
    v = MuVariables{};
    for (const Real48& x : ColumnXs()) {
      Cells[InputRecord(f)].Value = x;
      MuInput(f, v) = x.ToDouble();
      Real48 ours;
      EvaluateText(t.course, ours);
      const double theirs = p.Eval();
      if (ErrorFlag ||
          std::fabs(ours.ToDouble() - theirs) > 1e-9 * std::fmax(1.0, std::fabs(theirs))) {
        if (++mismatches <= 5) {
          std::fprintf(stderr, "%s at %g: ours %.12g%s, muparser's %.12g\n", t.muparser.c_str(),
                       x.ToDouble(), ours.ToDouble(), ErrorFlag ? " (error)" : "", theirs);
        }
      }
    }
  }
  if (mismatches > 0) {
    std::fprintf(stderr, "%d values differ between the two sides\n", mismatches);
    std::exit(1);
  }
}

using Clock = std::chrono::steady_clock;

// Calls in each timed block: each side runs a block in turn, so that both
// meet the same load on the machine; the clock is read once per block.
constexpr int kBlock = 64;

double Nanoseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::nano>(to - from).count();
}

// Blocks of `ours` and of `peer` (each given the call's number) in turn;
// the counters "ours" and "peer" are each one's nanoseconds per call.
// `before_ours` and `before_peer` run untimed ahead of each block.
template <class Ours, class Peer, class BeforeOurs, class BeforePeer>
void Paired(benchmark::State& state, Ours&& ours, Peer&& peer, BeforeOurs&& before_ours,
            BeforePeer&& before_peer) {
  double ours_ns = 0, peer_ns = 0;
  for (auto _ : state) {
    before_ours();
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < kBlock; ++k) ours(k);
    const Clock::time_point t1 = Clock::now();
    before_peer();
    const Clock::time_point t2 = Clock::now();
    for (int k = 0; k < kBlock; ++k) peer(k);
    const Clock::time_point t3 = Clock::now();
    ours_ns += Nanoseconds(t0, t1);
    peer_ns += Nanoseconds(t2, t3);
  }
  const double calls = static_cast<double>(state.iterations()) * kBlock;
  state.counters["ours"] = ours_ns / calls;
  state.counters["peer"] = peer_ns / calls;
}

void Nothing() {}

// Changing input: the same text each call, its input (X1 or B2) set to the
// next column's x first, against muparser's Eval of the parsed expression
// with its variable set the same way. The inputs go round the 640 columns,
// each side on its own, so neither meets the same input twice in a block.
void BM_ChangingInputVsEval(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  const Texts t = MakeTexts(f, f.base);
  PrepareCells(f, kBenchX);
  const std::array<Real48, kColumns>& xs = ColumnXs();
  std::array<double, kColumns> mu_xs;
  for (int i = 0; i < kColumns; ++i) mu_xs[i] = xs[i].ToDouble();
  Real48& input = Cells[InputRecord(f)].Value;
  mu::Parser p;
  MuVariables v;
  DefineMuVariables(p, v);
  double& mu_input = MuInput(f, v);
  Real48 result;
  bool failed = false;
  int ours_next = 0, peer_next = 0;
  try {
    p.SetExpr(t.muparser);
    Paired(
        state,
        [&](int) {
          input = xs[ours_next];
          EvaluateText(t.course, result);
          failed |= ErrorFlag;
          benchmark::DoNotOptimize(result);
          ours_next = ours_next + 1 == kColumns ? 0 : ours_next + 1;
        },
        [&](int) {
          mu_input = mu_xs[peer_next];
          benchmark::DoNotOptimize(p.Eval());
          peer_next = peer_next + 1 == kColumns ? 0 : peer_next + 1;
        },
        Nothing, Nothing);
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
  }
  if (failed) state.SkipWithError(ErrorText.str().c_str());
  state.SetLabel(f.label);
}

// The rotating texts of one formula, for each side.
struct RotatingTexts {
  std::vector<ShortString<40>> course;
  std::vector<std::string> muparser;
  explicit RotatingTexts(const BenchFormula& f) {
    for (int k = 0; k < kRotating; ++k) {
      const Texts t = MakeTexts(f, f.base + k);
      course.push_back(t.course);
      muparser.push_back(t.muparser);
    }
  }
};

// New text each call: our Evaluate of the rotating texts in turn against
// muparser's SetExpr + Eval of the same texts.
void BM_NewTextVsSetExprEval(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  const RotatingTexts texts(f);
  PrepareCells(f, kBenchX);
  ClearFormulaCache();
  mu::Parser p;
  MuVariables v;
  DefineMuVariables(p, v);
  Real48 result;
  bool failed = false;
  int ours_next = 0, peer_next = 0;
  try {
    Paired(
        state,
        [&](int) {
          EvaluateText(texts.course[ours_next], result);
          failed |= ErrorFlag;
          benchmark::DoNotOptimize(result);
          ours_next = ours_next + 1 == kRotating ? 0 : ours_next + 1;
        },
        [&](int) {
          p.SetExpr(texts.muparser[peer_next]);
          benchmark::DoNotOptimize(p.Eval());
          peer_next = peer_next + 1 == kRotating ? 0 : peer_next + 1;
        },
        Nothing, Nothing);
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
  }
  if (failed) state.SkipWithError(ErrorText.str().c_str());
  state.SetLabel(f.label);
}

// The same new texts with the keeping of compiled forms on ("ours") and
// off ("peer"): the difference is the cache's own bookkeeping on a miss.
void BM_NewTextKeptVsNot(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  const RotatingTexts texts(f);
  PrepareCells(f, kBenchX);
  ClearFormulaCache();
  Real48 result;
  bool failed = false;
  int next = 0;
  auto evaluate = [&](int) {
    EvaluateText(texts.course[next], result);
    failed |= ErrorFlag;
    benchmark::DoNotOptimize(result);
    next = next + 1 == kRotating ? 0 : next + 1;
  };
  Paired(
      state, evaluate, evaluate, [] { KeepFormulas(true); }, [] { KeepFormulas(false); });
  KeepFormulas(true);
  if (failed) state.SkipWithError(ErrorText.str().c_str());
  state.SetLabel(f.label);
}

void StartGraphics() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterBGIdriver(&EgaVgaDriverProc);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
}

// One curve across the 640 columns of the graph screen: the formula at the
// x of each column, and a line from each point to the next inside the plot
// area (a point in error or off the area breaks the curve there).
void BM_Plot640(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  const Texts t = MakeTexts(f, f.base);
  PrepareCells(f, kBenchX);
  StartGraphics();
  const std::array<Real48, kColumns>& xs = ColumnXs();
  // The y range of the curve, so that it fills the plot area.
  double low = 1e300, high = -1e300;
  for (int i = 0; i < kColumns; ++i) {
    Cells[kX1].Value = xs[i];
    Real48 y;
    EvaluateText(t.course, y);
    if (ErrorFlag) continue;
    low = std::fmin(low, y.ToDouble());
    high = std::fmax(high, y.ToDouble());
  }
  const double scale = (kPlotBottom - kPlotTop) / (high > low ? high - low : 1.0);
  ClearDevice();
  SetViewPort(0, kPlotTop, GetMaxX(), kPlotBottom, true);
  int points = 0;
  for (auto _ : state) {
    SetColor(1 + points % 15);
    bool joined = false;
    for (int i = 0; i < kColumns; ++i) {
      Cells[kX1].Value = xs[i];
      Real48 y;
      EvaluateText(t.course, y);
      if (ErrorFlag) {
        joined = false;
        continue;
      }
      const int row = static_cast<int>(std::lround((high - y.ToDouble()) * scale));
      if (joined) {
        LineTo(i, row);
      } else {
        MoveTo(i, row);
        joined = true;
      }
      ++points;
    }
  }
  benchmark::DoNotOptimize(GetPixel(320, 240));
  state.SetLabel(f.label);
}

// The longest chain of single multiplications: 32766 products.
void BM_PowerSlowest(benchmark::State& state) {
  ErrorFlag = false;
  const Real48 base = Real48::FromDecimal("1.0001");
  const Real48 exponent = Real48::FromInt(32767);
  for (auto _ : state) benchmark::DoNotOptimize(Power(base, exponent));
}

// The comparisons of each formula, registered together so that they run one
// after the other.
// The comparisons with muparser run in the build of our side with
// muparser's flags (formula_peer_bench), the others in the build with the
// course's own (formula_bench), so that their figures stay those of the
// program the students run.
#ifdef FORMULA_PEER_BUILD
constexpr bool kPeerBuild = true;
#else
constexpr bool kPeerBuild = false;
#endif
bool IsPeerComparison(void (*run)(benchmark::State&, int)) {
  return run == BM_ChangingInputVsEval || run == BM_NewTextVsSetExprEval;
}

void RegisterComparisons() {
  const struct {
    const char* name;
    void (*run)(benchmark::State&, int);
    benchmark::TimeUnit unit;
  } runs[] = {
      {"BM_ChangingInputVsEval", BM_ChangingInputVsEval, benchmark::kMicrosecond},
      {"BM_NewTextVsSetExprEval", BM_NewTextVsSetExprEval, benchmark::kMicrosecond},
      {"BM_NewTextKeptVsNot", BM_NewTextKeptVsNot, benchmark::kMicrosecond},
      {"BM_Plot640", BM_Plot640, benchmark::kMicrosecond},
  };
  for (int i = 0; i < kFormulaCount; ++i) {
    for (const auto& r : runs) {
      if (r.run == BM_Plot640 && !kFormulas[i].in_x) continue;
      if (IsPeerComparison(r.run) != kPeerBuild) continue;
      const std::string name = std::string(r.name) + "/" + std::to_string(i);
      benchmark::RegisterBenchmark(name.c_str(), r.run, i)->Unit(r.unit);
    }
  }
  if (!kPeerBuild)
    benchmark::RegisterBenchmark("BM_PowerSlowest", BM_PowerSlowest)->Unit(benchmark::kMicrosecond);
}

// Shows the runs as usual and keeps each one's real time, in nanoseconds, for
// the summary of the goals; with repetitions the median counts.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) {
      if (r.error_occurred) continue;
      std::string name = r.benchmark_name();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name != "median") continue;
        name.resize(name.size() - std::string("_median").size());
      } else if (medians_.count(name) != 0) {
        continue;
      }
      ns[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
      for (const auto& [counter, value] : r.counters) ns[name + ":" + counter] = value.value;
      if (r.run_type == Run::RT_Aggregate) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(reports);
  }

 private:
  std::set<std::string> medians_;
};

int missed = 0;

// One line of the summary: the measured figure, its peer's, the ratio or
// figure the goal is set on, the goal and whether it is met.
void Goal(const char* what, double ours, double peer, const char* peer_name, double value,
          double limit, const char* unit) {
  const bool measured = ours > 0 && (peer_name == nullptr || peer > 0);
  const bool met = measured && value <= limit;
  if (measured && !met) ++missed;
  char peer_text[48] = "";
  if (peer_name != nullptr) std::snprintf(peer_text, sizeof peer_text, "%s %.4g", peer_name, peer);
  std::printf("  %-40s %10.4g  %-26s %8.4g %-2s (goal <= %g)  %s\n", what, ours, peer_text,
              measured ? value : 0.0, unit, limit,
              measured ? (met ? "met" : "MISSED") : "not measured");
}

void PrintGoals(const std::map<std::string, double>& ns) {
  auto get = [&](const char* name, int arg) {
    char key[64];
    if (arg >= 0) {
      std::snprintf(key, sizeof key, name, arg);
    } else {
      std::snprintf(key, sizeof key, "%s", name);
    }
    auto it = ns.find(key);
    return it == ns.end() ? 0.0 : it->second;
  };
  std::printf("\nGoals (times in ns unless marked; medians of the repetitions):\n");
  std::printf("  %-40s %10s  %-26s %11s\n", "", "ours", "peer", "figure");
  for (int i = 0; i < kFormulaCount; ++i) {
    const BenchFormula& f = kFormulas[i];
    const std::string text = Fill(f.course, f.base);
    std::printf(" %s  (muparser: %s)\n", text.c_str(), Fill(f.muparser, f.base).c_str());
    if (kPeerBuild) {
      const double changing = get("BM_ChangingInputVsEval/%d:ours", i);
      const double eval = get("BM_ChangingInputVsEval/%d:peer", i);
      Goal("changing input / muparser Eval", changing, eval, "Eval", eval > 0 ? changing / eval : 0,
           3, "x");
      const double fresh = get("BM_NewTextVsSetExprEval/%d:ours", i);
      const double setexpr = get("BM_NewTextVsSetExprEval/%d:peer", i);
      Goal("new text / muparser SetExpr+Eval", fresh, setexpr, "SetExpr+Eval",
           setexpr > 0 ? fresh / setexpr : 0, 0.02, "x");
      continue;
    }
    const double kept = get("BM_NewTextKeptVsNot/%d:ours", i);
    const double not_kept = get("BM_NewTextKeptVsNot/%d:peer", i);
    Goal("cache bookkeeping on a miss", kept, not_kept, "not kept",
         kept > 0 ? 100 * (kept - not_kept) / kept : 0, 10, "%");
    if (f.in_x) {
      const double plot = get("BM_Plot640/%d", i) / 1000;
      Goal("640-point plot with its lines (us)", plot, 0, nullptr, plot, 100, "us");
    }
  }
  if (!kPeerBuild) {
    const double power = get("BM_PowerSlowest", -1) / 1000;
    Goal("slowest Power, 1.0001^32767 (us)", power, 0, nullptr, power, 1000, "us");
  }
  std::printf("  %s\n", missed == 0 ? "All goals met." : "Some goals MISSED.");
}

}  // namespace

int main(int argc, char** argv) {
  CheckSameValues();
  RegisterComparisons();
  if (!InitializeWithRepetitions(argc, argv, 5)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintGoals(reporter.ns);
  return 0;
}
