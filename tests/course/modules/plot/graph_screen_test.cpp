// The graph screen: the axes and a plotted function as a picture, gaps
// where a function is undefined, the keys, and the settings kept per
// section.
#include "course/modules/plot/graph_screen.h"

#include <gtest/gtest.h>

#include "course/formula/cells.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/table/table_fixture.h"
#include "tests/terminal_text_check.h"

namespace table_test {
namespace {

class GraphScreenTest : public ScreenTest {
 protected:
  void SetUp() override { ClearAll(); }
  void TearDown() override {
    ClearAll();
    ScreenTest::TearDown();
  }
  static void ClearAll() {
    for (const SimSection* s : {&kOhm, &kNoExperiment}) {
      UseSimSectionForTests(s);
      GraphSettings& g = CurrentGraphSettings();
      g = GraphSettings{};
      g.x_column = 0;
      g.y_column = 1;
    }
  }
  // Pixels of `color` in the plot area's column px (inside the frame).
  static int InColumn(int px, int color) {
    return CountColor(px, kPlotTop + 1, px, kPlotBottom - 1, color);
  }
  static int InRow(int py, int color) {
    return CountColor(kPlotLeft + 1, py, kPlotRight - 1, py, color);
  }
  static int CurveColor(int i) { return kCurveColors[i]; }
};

TEST_F(GraphScreenTest, PointsAxesAndAFunction) {
  // The experiment's points of I against V, the function X/20 through them
  // and the least-squares line.
  Start("{F3}X/20{Enter}{F3}r{Enter}{Esc}");
  Experiment(1, 15);
  RunGraph();
  EXPECT_TRUE(MatchesReference("ohm_graph"));
  // In a terminal's symbols the scale numbers and titles stand clear.
  EXPECT_TRUE(TextStandsClearOfSymbols(Video()));
  const GraphSettings& s = CurrentGraphSettings();
  EXPECT_EQ(s.curves[0].kind, GraphCurveKind::kFormula);
  EXPECT_EQ(s.curves[0].translated.view(), "X1/20");
  EXPECT_EQ(s.curves[1].kind, GraphCurveKind::kFitLine);
  // The automatic window: 0 to 15 V by 5, 0 to 0.8 A.
  PlotWindow w = CurrentPlotWindow();
  EXPECT_DOUBLE_EQ(w.x_min, 0);
  EXPECT_DOUBLE_EQ(w.x_max, 15);
  EXPECT_DOUBLE_EQ(w.y_max, 0.8);
}

TEST_F(GraphScreenTest, APoleLeavesAGapAndNotALineAcrossTheScreen) {
  Start("");
  GraphSettings& s = CurrentGraphSettings();
  s.automatic = false;
  s.x_min = -5, s.x_max = 5, s.y_min = -5, s.y_max = 5;
  ASSERT_TRUE(AddGraphCurve("1/X"));
  ASSERT_TRUE(AddGraphCurve("LN(X)"));
  ASSERT_TRUE(AddGraphCurve("RADQ(X+2)"));
  BeginGraphScreen();
  DrawGraph();
  const int mid_x = (kPlotLeft + kPlotRight) / 2;
  const int mid_y = (kPlotTop + kPlotBottom) / 2;
  // 1/X never meets y = 0: nothing of its colour on the row of y = 0 (a
  // line joining the two branches would cross it); both branches reach
  // the top and the bottom beside the pole.
  EXPECT_EQ(InRow(mid_y, CurveColor(0)), 0);
  EXPECT_GT(InRow(kPlotTop + 1, CurveColor(0)), 0);
  EXPECT_GT(InRow(kPlotBottom - 1, CurveColor(0)), 0);
  EXPECT_GT(InColumn(mid_x + 40, CurveColor(0)), 0);
  // LN only right of 0, RADQ(X+2) only right of -2.
  EXPECT_EQ(CountColor(kPlotLeft + 1, kPlotTop + 1, mid_x - 2, kPlotBottom - 1, CurveColor(1)), 0);
  EXPECT_GT(CountColor(mid_x + 2, kPlotTop + 1, kPlotRight - 1, kPlotBottom - 1, CurveColor(1)), 0);
  const int minus2 = kPlotLeft + (kPlotRight - kPlotLeft) * 3 / 10;
  EXPECT_EQ(CountColor(kPlotLeft + 1, kPlotTop + 1, minus2 - 2, kPlotBottom - 1, CurveColor(2)), 0);
  EXPECT_GT(InColumn(minus2 + 30, CurveColor(2)), 0);
  EXPECT_TRUE(MatchesReference("pole_graph"));
}

TEST_F(GraphScreenTest, PlottingGivesBackTheCellThatX1Names) {
  Start("");
  SheetSetNumber(3, 3, 42);  // D3: the record of X1
  Cells[34].Rest[47] = 9;
  ErrorFlag = false;
  NoCellCheck = false;
  ASSERT_TRUE(AddGraphCurve("X*X"));
  BeginGraphScreen();
  DrawGraph();
  double y = 0;
  EXPECT_TRUE(GraphCurveValue(CurrentGraphSettings().curves[0], 3, y));
  EXPECT_DOUBLE_EQ(y, 9);
  EXPECT_DOUBLE_EQ(SheetValue(3, 3), 42);
  EXPECT_EQ(Cells[34].Rest[47], 9);
  EXPECT_FALSE(NoCellCheck);
  EXPECT_FALSE(ErrorFlag);
}

TEST_F(GraphScreenTest, WhatAFunctionTakes) {
  Start("");
  struct Case {
    const char* text;
    bool ok;
    const char* message;
  };
  const Case cases[] = {
      {"sin(x)*2", true, ""},
      {"2^0.5*X", true, ""},  // the evaluator's power: a whole exponent
      {"(X+1", false, "Parentesi non Bilanciate"},
      {"2*X+y", false, "Nella funzione usa solo la variabile X: y non si conosce."},
      {"X*#2", false, "Errore di sintassi"},
      {"X=3", false, "Scrivi solo l'espressione in X, senza \"=\" (per esempio X/2.5)."},
      {"2*-X", false, "Errore di sintassi"},
      {"1/X", true, ""},
      {"LN(X)", true, ""},
      {"X", false, "Al massimo quattro funzioni: Canc le cancella."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AddGraphCurve(c.text), c.ok);
    EXPECT_EQ(std::string(GraphMessage()), c.message);
  }
  double y = 0;
  EXPECT_TRUE(GraphCurveValue(CurrentGraphSettings().curves[1], 3, y));
  EXPECT_DOUBLE_EQ(y, 6);  // 2^0.5 is 2
  EXPECT_FALSE(GraphCurveValue(CurrentGraphSettings().curves[2], 0, y));
  EXPECT_FALSE(GraphCurveValue(CurrentGraphSettings().curves[3], -1, y));
  ClearGraphCurves();
  EXPECT_EQ(CurrentGraphSettings().curves[0].kind, GraphCurveKind::kNone);

  // Numbers as the student writes them: the exponent form and the comma.
  const Case written[] = {
      {"8.98E-5/X^2", true, ""},
      {"2,5*X", true, ""},
      {"X*1.5e999", false, "Numero troppo grande: 1.5e999 (al massimo 1.7E38)"},
      {"X*2E-", false, "Esponente senza cifre in 2E-: scrivi 8.98E-5 oppure 8.98*10^-5"},
      {"X+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", false,
       "Funzione troppo lunga: al massimo 39 caratteri."},
      {"1,5E-6*X+1,5E-6*X+1,5E-6*X+1,5E-6*X", false,
       "Funzione troppo lunga per il calcolo: accorciala."},
  };
  for (const Case& c : written) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AddGraphCurve(c.text), c.ok);
    EXPECT_EQ(std::string(GraphMessage()), c.message);
  }
  EXPECT_TRUE(GraphCurveValue(CurrentGraphSettings().curves[0], 2, y));
  EXPECT_NEAR(y, 8.98e-5 / 4, 1e-16);
  EXPECT_TRUE(GraphCurveValue(CurrentGraphSettings().curves[1], 2, y));
  EXPECT_NEAR(y, 5, 1e-11);
  EXPECT_EQ(CurrentGraphSettings().curves[0].text, "8.98E-5/X^2");
  ClearGraphCurves();
}

TEST_F(GraphScreenTest, KeysSetTheWindowTheColumnsAndTheFunctions) {
  // F1: a window typed with a comma and an exponent (Enter alone keeps
  // the lower y of the automatic window, 0); F3 a function and a
  // bad one; F2: the cursor over the points and onto the function, then
  // the columns A and C; ESC.
  HeadlessPresenter* p = Start(
      "{F1}-1{Enter}2,5{Enter}{Enter}1e1{Enter}"
      "{F3}X*2{Enter}{F3}X+{Enter}"
      "{F2}{Right}{Right}{Up}{Left}{Down}c{Bksp}{Bksp}AC{Enter}{Esc}{Esc}");
  Experiment(1, 15);
  for (int row = 1; row <= 15; ++row) SheetSetNumber(2, row, 2.0 * row);
  RunGraph();
  EXPECT_EQ(p->keys_left(), 0u);
  const GraphSettings& s = CurrentGraphSettings();
  EXPECT_FALSE(s.automatic);
  EXPECT_DOUBLE_EQ(s.x_min, -1);
  EXPECT_DOUBLE_EQ(s.x_max, 2.5);
  EXPECT_DOUBLE_EQ(s.y_min, 0);
  EXPECT_DOUBLE_EQ(s.y_max, 10);
  EXPECT_EQ(s.curves[0].text.view(), "X*2");
  EXPECT_EQ(s.curves[1].kind, GraphCurveKind::kNone);
  EXPECT_EQ(s.x_column, 0);
  EXPECT_EQ(s.y_column, 2);
  // Canc clears the functions, A in F1 gives the automatic window back.
  p->AddKeys("{Del}{F1}A{Enter}{Esc}");
  RunGraphScreen();
  EXPECT_EQ(s.curves[0].kind, GraphCurveKind::kNone);
  EXPECT_TRUE(s.automatic);
}

TEST_F(GraphScreenTest, AWrongWindowIsRefusedAndTheOldOneStays) {
  HeadlessPresenter* p = Start("{F1}5{Enter}1{Enter}0{Enter}1{Enter}");
  AtEndOfScript(
      p, [] { EXPECT_GT(InBottomBar(LightRed), 100); }, "{F1}x{Enter}{Esc}");
  RunGraph();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_TRUE(CurrentGraphSettings().automatic);
}

TEST_F(GraphScreenTest, AWindowFinerThanItsNumbersStillDraws) {
  Start("");
  GraphSettings& s = CurrentGraphSettings();
  s.automatic = false;
  s.x_min = 1e30, s.x_max = 1e30 + 1e15, s.y_min = -1e-30, s.y_max = 1e-30;
  ASSERT_TRUE(AddGraphCurve("X"));
  BeginGraphScreen();
  DrawGraph();  // returns
  EXPECT_GT(CountColor(kPlotRight, kPlotTop, kPlotRight, kPlotBottom, White), 200);
}

TEST_F(GraphScreenTest, EachSectionKeepsItsOwnGraph) {
  Start("");
  GraphSettings& ohm = CurrentGraphSettings();
  ohm.y_column = 4;
  ASSERT_TRUE(AddGraphCurve("X/2.373"));
  UseSimSectionForTests(&kNoExperiment);
  EXPECT_EQ(CurrentGraphSettings().curves[0].kind, GraphCurveKind::kNone);
  EXPECT_EQ(CurrentGraphSettings().y_column, 1);
  UseSimSectionForTests(&kOhm);
  EXPECT_EQ(CurrentGraphSettings().y_column, 4);
  EXPECT_EQ(CurrentGraphSettings().curves[0].text.view(), "X/2.373");
}

}  // namespace
}  // namespace table_test
