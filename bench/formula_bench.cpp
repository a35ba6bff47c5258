// Speed of the formula evaluator, side by side with muparser in one run.
//
// For each of three formulas, one after the other so that they run close in
// time: our Evaluate per call as the table and graph screens call it (the
// text and "$" stored in Formula, FormulaPos 1, ErrorFlag cleared, Evaluate),
// the same for a formula never evaluated before (the compiled forms that
// Evaluate keeps are forgotten before each call, so every call reads the
// text), muparser's Eval of a formula parsed once, and muparser's SetExpr +
// Eval per call. Then a 640-point plot of a translated formula (one Evaluate
// per screen column, X1 changing each time), the Real48 arithmetic of the
// first formula on its own (what no evaluator can save), and the slowest
// power that the "^" operator can be asked for.
//
// Goals, checked in the summary printed at the end:
//   our Evaluate per call <= 3 x muparser's Eval of a parsed formula
//   our Evaluate per call <= 0.02 x muparser's SetExpr + Eval
//   the 640-point plot    < 0.1 ms
//   the slowest Power     < 1 ms
// The summary also shows the first evaluation of each formula against both.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"

namespace {

struct BenchFormula {
  const char* label;
  const char* source;    // as typed on the screen
  bool translate;        // a formula in x, rewritten over the cell X1
  const char* muparser;  // the same formula for muparser
};

const BenchFormula kFormulas[] = {
    {"sin", "sin(x)*2+x^2", true, "sin(x)*2+x^2"},
    {"cells", "A1=(B2+3.5)*C3-D4/2", false, "a1=(b2+3.5)*c3-d4/2"},
    {"exp", "exp(-x/4)*cos(3*x)+ln(x+2)", true, "exp(-x/4)*cos(3*x)+ln(x+2)"},
};
constexpr int kX1 = 34;  // the record of the cell X1

// Cells and switches as the screens leave them before an evaluation; returns
// the text to evaluate.
ShortString<40> Prepare(const BenchFormula& f) {
  Cells = {};
  Cells[22].Value = Real48::FromDecimal("1.25");  // B2
  Cells[33].Value = Real48::FromDecimal("4");     // C3
  Cells[44].Value = Real48::FromDecimal("-7.5");  // D4
  Cells[kX1].Value = Real48::FromDecimal("0.75");
  NoRowCheck = false;
  ShortString<40> text = f.source;
  if (f.translate) {
    TranslateFormula(f.source, text);
    if (ErrorFlag) std::fprintf(stderr, "refused: %s\n", f.source);
  }
  NoCellCheck = f.translate;
  return text;
}

inline void EvaluateText(const ShortString<40>& text, Real48& result) {
  Formula = text;
  Formula.Append('$');
  FormulaPos = 1;
  ErrorFlag = false;
  Evaluate(result);
}

void BM_Evaluate(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  ShortString<40> text = Prepare(f);
  Real48 result;
  for (auto _ : state) {
    EvaluateText(text, result);
    benchmark::DoNotOptimize(result);
  }
  if (ErrorFlag) state.SkipWithError(ErrorText.str().c_str());
  state.SetLabel(f.label);
}

void BM_EvaluateFirst(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  ShortString<40> text = Prepare(f);
  Real48 result;
  for (auto _ : state) {
    ClearFormulaCache();
    EvaluateText(text, result);
    benchmark::DoNotOptimize(result);
  }
  if (ErrorFlag) state.SkipWithError(ErrorText.str().c_str());
  state.SetLabel(f.label);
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

void BM_MuparserSetExprEval(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  mu::Parser p;
  MuVariables v;
  DefineMuVariables(p, v);
  try {
    for (auto _ : state) {
      p.SetExpr(f.muparser);
      benchmark::DoNotOptimize(p.Eval());
    }
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
  }
  state.SetLabel(f.label);
}

void BM_MuparserEval(benchmark::State& state, int formula) {
  const BenchFormula& f = kFormulas[formula];
  mu::Parser p;
  MuVariables v;
  DefineMuVariables(p, v);
  try {
    p.SetExpr(f.muparser);
    for (auto _ : state) benchmark::DoNotOptimize(p.Eval());
  } catch (mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
  }
  state.SetLabel(f.label);
}

// One curve across the 640 columns of the graph screen.
void BM_Plot640(benchmark::State& state) {
  const BenchFormula& f = kFormulas[state.range(0)];
  ShortString<40> text = Prepare(f);
  std::array<Real48, 640> xs;
  for (int i = 0; i < 640; ++i) xs[i] = Real48::FromDouble(-1.5 + i * (10.0 / 640));
  std::array<Real48, 640> ys;
  for (auto _ : state) {
    for (int i = 0; i < 640; ++i) {
      Cells[kX1].Value = xs[i];
      EvaluateText(text, ys[i]);
    }
    benchmark::DoNotOptimize(ys);
  }
  state.SetLabel(f.label);
}

// The Real48 arithmetic alone of sin(x)*2+x^2, without reading any text: the
// part of BM_Evaluate/0 that does not depend on the evaluator.
void BM_ArithmeticOnly(benchmark::State& state) {
  Real48 x = Real48::FromDecimal("0.75");
  const Real48 two = Real48::FromInt(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    Real48 a, b, r;
    Real48::TryMul(Sin(x), two, a);
    Real48::TryMul(x, x, b);
    Real48::TryAdd(a, b, r);
    benchmark::DoNotOptimize(r);
  }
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
void RegisterComparisons() {
  const struct {
    const char* name;
    void (*run)(benchmark::State&, int);
  } runs[] = {
      {"BM_Evaluate", BM_Evaluate},
      {"BM_EvaluateFirst", BM_EvaluateFirst},
      {"BM_MuparserEval", BM_MuparserEval},
      {"BM_MuparserSetExprEval", BM_MuparserSetExprEval},
  };
  for (int i = 0; i < 3; ++i) {
    for (const auto& r : runs) {
      const std::string name = std::string(r.name) + "/" + std::to_string(i);
      benchmark::RegisterBenchmark(name.c_str(), r.run, i)->Unit(benchmark::kNanosecond);
    }
  }
}

BENCHMARK(BM_Plot640)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArithmeticOnly)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PowerSlowest)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps each one's real time, in nanoseconds, for
// the summary of the goals; with --benchmark_repetitions the median counts.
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
      if (r.run_type == Run::RT_Aggregate) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(reports);
  }

 private:
  std::set<std::string> medians_;
};

void Goal(const char* what, double value, double limit, const char* unit) {
  bool met = value > 0 && value <= limit;
  std::printf("  %-60s %9.4g %-3s (goal <= %g)  %s\n", what, value, unit, limit,
              value > 0 ? (met ? "met" : "MISSED") : "not measured");
}

void PrintGoals(const std::map<std::string, double>& ns) {
  auto get = [&](const char* name, int arg) {
    char key[64];
    if (arg >= 0) {
      std::snprintf(key, sizeof key, "%s/%d", name, arg);
    } else {
      std::snprintf(key, sizeof key, "%s", name);
    }
    auto it = ns.find(key);
    return it == ns.end() ? 0.0 : it->second;
  };
  std::printf("\nGoals:\n");
  for (int i = 0; i < 3; ++i) {
    double ours = get("BM_Evaluate", i);
    double eval = get("BM_MuparserEval", i);
    double setexpr = get("BM_MuparserSetExprEval", i);
    char what[96];
    std::snprintf(what, sizeof what, "%s: Evaluate / muparser Eval", kFormulas[i].source);
    Goal(what, eval > 0 ? ours / eval : 0, 3, "x");
    std::snprintf(what, sizeof what, "%s: Evaluate / muparser SetExpr+Eval", kFormulas[i].source);
    Goal(what, setexpr > 0 ? ours / setexpr : 0, 0.02, "x");
  }
  std::printf("  The first evaluation of each formula (the text read, no compiled form kept):\n");
  for (int i = 0; i < 3; ++i) {
    double first = get("BM_EvaluateFirst", i);
    double eval = get("BM_MuparserEval", i);
    double setexpr = get("BM_MuparserSetExprEval", i);
    if (first > 0 && eval > 0 && setexpr > 0) {
      std::printf("    %-34s %7.1f ns = %5.2f x muparser Eval, %.4f x SetExpr+Eval\n",
                  kFormulas[i].source, first, first / eval, first / setexpr);
    }
  }
  Goal("640-point plot of sin(x)*2+x^2", get("BM_Plot640", 0) / 1000, 100, "us");
  Goal("slowest Power (1.0001^32767)", get("BM_PowerSlowest", -1) / 1000, 1000, "us");
  double arithmetic = get("BM_ArithmeticOnly", -1);
  double eval = get("BM_MuparserEval", 0);
  if (arithmetic > 0 && eval > 0) {
    std::printf("  (the Real48 arithmetic of sin(x)*2+x^2 alone takes %.3g x muparser's Eval)\n",
                arithmetic / eval);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterComparisons();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintGoals(reporter.ns);
  return 0;
}
