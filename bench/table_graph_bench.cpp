// Speed of the table and graph screens' work.
//
// - A full recompute of the sheet with a formula in every data cell (the
//   150 cells of rows 1 to 15, columns A to J; each reads the row above, so
//   one pass computes them and a second finds nothing changed).
// - For comparison, one Evaluate of each of 160 and of 176 formulas (the
//   cells A to J, and A to K, of rows 0 to 15, each assigned its value), as
//   the table screen calls it.
// - A redraw of the graph: axes, 15 points, four functions of X at one
//   point per pixel column, the legend.
//
// Goal: the recompute and the redraw each under 2 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/headless/headless_presenter.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "course/graphics/graphics.h"
#include "course/modules/plot/graph_screen.h"
#include "course/modules/table/sheet.h"

namespace {

std::string Ref(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

void FillSheetWithFormulas() {
  SheetClear();
  for (int column = 0; column < kSheetColumns; ++column) SheetSetTitle(column, "x [m]");
  for (int row = 1; row < kSheetRows; ++row)
    for (int column = 0; column < kSheetColumns; ++column) {
      std::string text = row == 1 ? std::to_string(column + 1) + ".5*2"
                                  : Ref(column, row - 1) + "*1.01+" +
                                        Ref((column + 1) % kSheetColumns, row - 1) + "/3";
      SheetSetFormula(column, row, text);
    }
}

void BM_SheetRecompute150Formulas(benchmark::State& state) {
  FillSheetWithFormulas();
  for (auto _ : state) {
    SheetRecompute();
    benchmark::DoNotOptimize(Cells[160].Value);
  }
}
BENCHMARK(BM_SheetRecompute150Formulas)->Unit(benchmark::kMicrosecond);

// One Evaluate of each formula "ref=expr" for the first `columns` letters.
void EvaluateAll(benchmark::State& state, int columns) {
  FillSheetWithFormulas();
  std::vector<ShortString<40>> texts;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < columns; ++column)
      texts.emplace_back(Ref(column, row) + "=(B2+3.5)*C3-D4/2$");
  for (auto _ : state) {
    for (const ShortString<40>& text : texts) {
      Formula = text;
      FormulaPos = 1;
      ErrorFlag = false;
      NoCellCheck = false;
      NoRowCheck = false;
      Real48 result;
      Evaluate(result);
      benchmark::DoNotOptimize(result);
    }
  }
  state.counters["formulas"] = static_cast<double>(texts.size());
}
void BM_Evaluate160Formulas(benchmark::State& state) {
  EvaluateAll(state, 10);
}
void BM_Evaluate176Formulas(benchmark::State& state) {
  EvaluateAll(state, 11);
}
BENCHMARK(BM_Evaluate160Formulas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate176Formulas)->Unit(benchmark::kMicrosecond);

void BM_GraphRedrawFourFunctions15Points(benchmark::State& state) {
  StartHeadlessConsole("");
  RegisterBGIdriver(&EgaVgaDriverProc);
  int driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  SheetClear();
  SheetSetTitle(0, "V [V]");
  SheetSetTitle(1, "I [A]");
  for (int row = 1; row <= 15; ++row) {
    SheetSetNumber(0, row, row);
    SheetSetNumber(1, row, row / 2.373 + (row % 3) * 0.05);
  }
  GraphSettings& s = CurrentGraphSettings();
  s = GraphSettings{};
  for (const char* f : {"X/2.373", "sin(x)*2+x^2/40", "exp(-x/4)*cos(3*x)+ln(x+2)", "1/(X-7)"})
    AddGraphCurve(f);
  for (auto _ : state) {
    DrawGraph();
    benchmark::DoNotOptimize(GetPixel(300, 200));
  }
  CloseGraph();
}
BENCHMARK(BM_GraphRedrawFourFunctions15Points)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
