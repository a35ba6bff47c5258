// The table screen: the grid, its keys, what a cell takes, the functions
// on a cell, and the values fitted to nine characters.
#include "course/modules/table/table_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/types/cp437.h"
#include "course/formula/cells.h"
#include "course/modules/table/bar.h"
#include "course/modules/table/formula_numbers.h"
#include "tests/course/graphics/reference_image.h"
#include "tests/course/modules/table/table_fixture.h"
#include "tests/terminal_text_check.h"

namespace table_test {
namespace {

TEST(TableFormatTest, ValuesFitNineCharacters) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {2.5, "2.5"},
      {-3, "-3"},
      {1.0 / 3, "0.3333333"},
      {-1.0 / 3, "-0.333333"},
      {123456789, "123456789"},
      {-123456789, "-1.2346E8"},
      {1234567890, "1.23457E9"},
      {0.001, "0.001"},
      {0.00012345, "1.2345E-4"},
      {1.5e-6, "1.5E-6"},
      {-1.60217e-19, "-1.6E-19"},
      {8.98e9, "8.98E9"},
      {6.02214e23, "6.0221E23"},
      {99999.99999, "100000"},
      {2.373, "2.373"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string text = FormatFitted(c.value, 9);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), 9u);
    // What a cell shows can be typed back, as a number and in a formula.
    double typed = 0;
    EXPECT_TRUE(ParseTypedNumber(text, typed));
    std::string translated, message;
    EXPECT_TRUE(TranslateNumbers("2*" + text, translated, message)) << message;
  }
}

TEST(TableFormatTest, ValuesFitTheEightCharactersThatACellShows) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {601.6666666667, "601.6667"}, {-1.0 / 3, "-0.33333"},   {12345678, "12345678"},
      {123456789, "1.2346E8"},      {-123456789, "-1.235E8"}, {0.00012346, "1.235E-4"},
      {-1.60217e-19, "-1.6E-19"},   {8.98e9, "8.98E9"},       {2.373, "2.373"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatFitted(c.value, 8), c.text);
  }
}

TEST(TableFormatTest, TypedNumbersTakeAPointOrAComma) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"2.5", true, 2.5},     {"2,5", true, 2.5},  {" -3 ", true, -3}, {"1,5e-6", true, 1.5e-6},
      {"1.5E+3", true, 1500}, {".5", true, 0.5},   {"7.", true, 7},    {"+4", true, 4},
      {"1e", false, 0},       {"2,5,1", false, 0}, {"2.5x", false, 0}, {"A1", false, 0},
      {"", false, 0},         {"-", false, 0},     {"1e40", false, 0}, {",", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -99;
    EXPECT_EQ(ParseTypedNumber(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-11 * std::fabs(c.value));
    }
  }
}

class TableScreenTest : public ScreenTest {};

std::string Cp437(std::string_view utf8) {
  std::string out;
  Utf8ToCp437(utf8, out);
  return out;
}

TEST_F(TableScreenTest, WhatACellTakes) {
  Start("");
  struct Case {
    int column, row;  // the cursor's cell
    const char* text;
    bool ok;
    int target_column, target_row;  // where the value lands
    double value;
    const char* message;  // on a refusal
  };
  const Case cases[] = {
      {2, 3, "12,5", true, 2, 3, 12.5, ""},
      {2, 4, "C3*2", true, 2, 4, 25, ""},
      // A formula that names its target goes there, whatever the cursor.
      {2, 5, "A1=2*3", true, 0, 1, 6, ""},
      {4, 9, "k3=4", false, 0, 4, 0,
       "La cella k3 è fuori dalla tabella: colonne da A a J, righe da 1 a 15."},  // not A4
      {4, 9, "j3=4", true, 9, 3, 4, ""},
      {2, 6, "(2", false, 2, 6, 0, "Parentesi non Bilanciate"},
      {2, 3, "1/0", false, 2, 3, 12.5, "Divisione per 0"},
      {2, 3, "LN(0)", false, 2, 3, 12.5, "Argomento negativo"},
      {2, 3, "B16+1", false, 2, 3, 12.5, "Errore di sintassi"},
      {2, 3, "L1=1", false, 2, 3, 12.5,
       "La cella L1 è fuori dalla tabella: colonne da A a J, righe da 1 a 15."},
      {2, 3, "B16=1", false, 2, 3, 12.5,
       "La cella B16 è fuori dalla tabella: colonne da A a J, righe da 1 a 15."},
      {2, 3, "B3X=1", false, 2, 3, 12.5, "Errore di sintassi"},
      {2, 3, "2*-3", false, 2, 3, 12.5, "Errore di sintassi"},
      {2, 3, "A0=1", false, 2, 3, 12.5,
       "La riga 0 contiene i titoli: scrivi le formule nelle righe da 1 a 15."},
      {2, 3, "K15=1", false, 2, 3, 12.5,
       "La cella K15 è fuori dalla tabella: colonne da A a J, righe da 1 a 15."},
      // Numbers as the student writes them, in formulas too.
      {2, 7, "J4=2,5*2", true, 9, 4, 5, ""},
      {2, 7, "1/(2,5)", true, 2, 7, 0.4, ""},
      {2, 8, "8.98E-5*1E5", true, 2, 8, 8.98, ""},
      {2, 8, "1.5e999", false, 2, 8, 8.98, "Numero troppo grande: 1.5e999 (al massimo 1.7E38)"},
      {2, 8, "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", false, 2, 8, 8.98,
       "Formula troppo lunga: al massimo 39 caratteri."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TableEnterText(c.column, c.row, c.text), c.ok);
    EXPECT_NEAR(SheetValue(c.target_column, c.target_row), c.value, 1e-11 * std::fabs(c.value));
    EXPECT_EQ(std::string(TableMessage()), Cp437(c.message));
  }
  // The formula with its target is kept in the target cell and follows its
  // data; the cursor's cell (C5) was left empty.
  EXPECT_EQ(SheetFormula(0, 1), "A1=2*3");
  EXPECT_EQ(SheetKind(2, 5), SheetCellKind::kEmpty);
  EXPECT_EQ(SheetKind(2, 6), SheetCellKind::kEmpty);
  TableEnterText(2, 3, "20");
  EXPECT_DOUBLE_EQ(SheetValue(2, 4), 40);
  // A refusal leaves the title row alone.
  EXPECT_EQ(SheetTitle(0), "V [V]");
}

TEST_F(TableScreenTest, KeysMoveTypeAndClear) {
  // B2 = 4, C2 = B2*3 (typed, with a wrong one refused first), Canc on B3
  // (empty anyway), then B2 cleared with Canc; Esc ends the keys.
  HeadlessPresenter* p = Start(
      "{Right}{Down}{Enter}4{Enter}{Right}{Enter}B2*/3{Enter}x{Enter}B2*3{Enter}"
      "{Left}{Down}{Del}{Up}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_DOUBLE_EQ(SheetValue(1, 2), 4);
  EXPECT_EQ(SheetFormula(2, 2), "B2*3");
  EXPECT_DOUBLE_EQ(SheetValue(2, 2), 12);
  EXPECT_EQ(TableCursorColumn, 1);
  EXPECT_EQ(TableCursorRow, 2);
  // Canc now clears B2, and C2 follows.
  p->AddKeys("{Del}{Esc}");
  RunTableKeys();
  EXPECT_EQ(SheetKind(1, 2), SheetCellKind::kEmpty);
  EXPECT_DOUBLE_EQ(SheetValue(2, 2), 0);
}

TEST_F(TableScreenTest, EscCancelsTheInputLineAndTheCellStays) {
  HeadlessPresenter* p = Start("{Enter}77{Esc}{Esc}");
  SheetSetNumber(0, 1, 5);
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 5);
}

TEST_F(TableScreenTest, TheInputLineOpensWithTheCellsContentSelected) {
  struct Case {
    const char* keys;
    double a1;            // A1 afterwards
    const char* formula;  // A1's formula afterwards
    double j1;            // J1 afterwards
  };
  const Case cases[] = {
      {"{Enter}J1=2*3{Enter}{Esc}", 0.8, "", 6},  // typed over the value
      {"{Enter}{Bksp}5{Enter}{Esc}", 0.5, "", 0},
      {"{Enter}{Home}-{Enter}{Esc}", -0.8, "", 0},
      {"{Enter}{Enter}{Esc}", 0.8, "", 0},
      {"{Enter}{Bksp}{Bksp}{Esc}{Esc}", 0.8, "", 0},
      {"{Enter}J1{Enter}{Enter}{End}*2{Enter}{Esc}", 0, "J1*2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessPresenter* p = Start(c.keys);
    SheetSetNumber(0, 1, 0.8);
    OpenTable();
    EXPECT_EQ(p->keys_left(), 0u);
    EXPECT_NEAR(SheetValue(0, 1), c.a1, 1e-9);
    EXPECT_EQ(SheetFormula(0, 1), c.formula);
    EXPECT_DOUBLE_EQ(SheetValue(9, 1), c.j1);
    CloseGraph();
  }
}

TEST_F(TableScreenTest, EnterOnTheTitlesRunsTheExperiment) {
  HeadlessPresenter* p = Start("{Up}{Enter}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  for (int row = 1; row <= 15; ++row) {
    EXPECT_DOUBLE_EQ(SheetValue(0, row), row);
    EXPECT_NEAR(SheetValue(1, row), row / 20.0, 1e-12);
  }
}

TEST_F(TableScreenTest, TheExperimentNeverOverwritesRecordedRowsWithoutAsking) {
  // Two recorded rows: the experiment fills rows 3 to 15 and says so.
  HeadlessPresenter* p = Start("{Up}{Enter}");
  const double recorded[2] = {7, 0.7};
  SheetRecordRow(recorded, 2);
  SheetRecordRow(recorded, 2);
  AtEndOfScript(
      p,
      [] {
        EXPECT_EQ(std::string(TableMessage()),
                  "Esperimento nelle righe da 3 a 15: le righe registrate restano.");
      },
      "{Esc}");
  OpenTable();
  EXPECT_EQ(SheetValue(0, 1), 7);
  EXPECT_EQ(SheetValue(0, 2), 7);
  for (int row = 3; row <= 15; ++row) EXPECT_DOUBLE_EQ(SheetValue(0, row), row - 2);
  // Now the table is full: Enter asks on the bottom bar; Esc leaves it,
  // Enter rewrites rows 1 to 15.
  struct Case {
    const char* keys;  // at the question
    double row1;
  };
  const Case cases[] = {
      {"{Esc}{Esc}", 7}, {"x{Enter}{Esc}", 1},  // a key of no use asks again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CloseGraph();
    p = Start("{Up}{Enter}");
    for (int row = 1; row <= 15; ++row) SheetSetNumber(0, row, 7);
    SheetSetFormula(7, 1, "A1*2");  // the student's column stays
    bool asked = false;
    AtEndOfScript(
        p, [&] { asked = InBottomBar(Yellow) > 100; }, c.keys);
    OpenTable();
    EXPECT_TRUE(asked);
    EXPECT_EQ(p->keys_left(), 0u);
    EXPECT_DOUBLE_EQ(SheetValue(0, 1), c.row1);
    EXPECT_EQ(SheetFormula(7, 1), "A1*2");
    EXPECT_DOUBLE_EQ(SheetValue(7, 1), 2 * c.row1);
  }
}

TEST_F(TableScreenTest, RowZeroOfTheStudentsColumnsTakesATitleAndCancAsksFirst) {
  // H has no title of the simulation: Enter on H0 gives it the student's.
  HeadlessPresenter* p = Start("{Up}{End}{Left}{Left}{Enter}R calc{Enter}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(SheetTitle(7), "R calc");
  EXPECT_FALSE(SheetSimulationColumn(7));
  EXPECT_TRUE(SheetSimulationColumn(0));
  EXPECT_EQ(SheetKind(0, 1), SheetCellKind::kEmpty);  // no experiment ran
  // Canc on a title asks: Esc keeps it, Enter clears it.
  p->AddKeys("{Del}{Esc}{Esc}");
  RunTableKeys();
  EXPECT_EQ(SheetTitle(7), "R calc");
  p->AddKeys("{Del}{Enter}{Esc}");
  RunTableKeys();
  EXPECT_EQ(SheetTitle(7), "");
}

TEST_F(TableScreenTest, WithoutAnExperimentTheTableSaysSo) {
  HeadlessPresenter* p = Start("{Up}{Enter}", &kNoExperiment);
  AtEndOfScript(
      p,
      [] {
        EXPECT_EQ(std::string(TableMessage()).substr(0, 38),
                  "Questa sezione non ha un esperimento a");
        EXPECT_GT(InBottomBar(LightRed), 100);
      },
      "{Down}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(SheetKind(0, 1), SheetCellKind::kEmpty);
  // The next key put the help line back (and Esc then its own line).
  EXPECT_EQ(InBottomBar(LightRed), 0);
}

TEST_F(TableScreenTest, ColumnsScrollWithTheCursorAndTheLettersStay) {
  HeadlessPresenter* p = Start("{End}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_EQ(TableFirstColumn, 3);  // D to J shown, seven columns
  p->AddKeys("{Home}{Right}{Esc}");
  RunTableKeys();
  EXPECT_EQ(TableFirstColumn, 0);
  EXPECT_EQ(TableCursorColumn, 1);
}

TEST_F(TableScreenTest, EachSectionsTableOpensWhereItWasLeft) {
  HeadlessPresenter* p = Start("{Right}{Right}{Down}{Esc}");
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  UseSimSectionForTests(&kNoExperiment);
  p->AddKeys("{Esc}");
  OpenTable();
  EXPECT_EQ(TableCursorColumn, 0);
  EXPECT_EQ(TableCursorRow, 1);
  UseSimSectionForTests(&kOhm);
  p->AddKeys("{Esc}");
  OpenTable();
  EXPECT_EQ(TableCursorColumn, 2);
  EXPECT_EQ(TableCursorRow, 2);
}

TEST_F(TableScreenTest, TheGridAsItIsShown) {
  // Data from the experiment, a formula column, a formula in error, a
  // small and a large number; then the cursor on C4 and the columns
  // scrolled once to the right and back.
  Start("{Up}{Enter}{Right}{Right}{Down}{Down}{Down}{Esc}");
  SheetSetTitle(2, "R [\xEA]", true);  // the student's column
  for (int row = 1; row <= 15; ++row)
    SheetSetFormula(2, row, "A" + std::to_string(row) + "/B" + std::to_string(row));
  SheetSetNumber(3, 2, 1.5e-6);
  SheetSetNumber(3, 3, -6.02214e23);
  SheetSetNumber(4, 1, 0);
  SheetSetFormula(4, 2, "1/E1");
  OpenTable();
  EXPECT_TRUE(MatchesReference("table_grid"));
  // In a terminal's symbols the grid's rules never mix with the numbers.
  EXPECT_TRUE(TextStandsClearOfSymbols(Video()));
}

TEST_F(TableScreenTest, EmptyRowsAndUntitledColumnsReadCleanlyInATerminal) {
  // Six recorded columns on rows 1 to 8, G of the student's formulas, H to
  // J untitled with H8 alone; rows 9 to 15 empty; the cursor on H8 with
  // the columns scrolled to it. In a terminal's symbols the empty rows and
  // cells show their labels, blanks and line characters, no blocks.
  Start(
      "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
      "{Esc}");
  const std::string titles[6] = {"V [V]", "I [A]",          Cp437("R [Ω]"),
                                 "L [m]", Cp437("S [mm²]"), Cp437("rho µΩ·m")};
  for (int column = 0; column < 6; ++column) SheetSetTitle(column, titles[column]);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 0; column < 6; ++column) SheetSetNumber(column, row, row * 1.5 + column);
    SheetSetFormula(6, row, "A" + std::to_string(row) + "/B" + std::to_string(row));
  }
  SheetSetNumber(7, 8, 5);
  OpenTable();
  ASSERT_EQ(TableFirstColumn, 1);
  // The grid from the row numbers to its right edge, the letters' row to
  // the rule under row 15.
  const int right = 50 + 7 * 78;
  const CellBox grid{0, kTileRowOfY.row[60], right / kTileWidth, kTileRowOfY.row[60 + 17 * 18]};
  EXPECT_TRUE(TextStandsClearOfSymbols(Video(), grid));
}

TEST_F(TableScreenTest, FunctionsOnTheCell) {
  // Bound in the order of FunctionNames, each to its own procedure.
  Start("");
  const FunctionProc procs[9] = {CellSin, CellCos,  CellArcTan, CellExp, CellLn,
                                 CellLog, CellRadq, CellRad,    CellDeg};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(FunctionProcs[static_cast<std::size_t>(i)], procs[i]) << i;
  struct Case {
    int index;  // 1 to 9, as FunctionNames
    double in;
    double out;  // the cell afterwards
    int error;   // 0: none
  };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {1, pi / 6, 0.5, 0}, {2, 0, 1, 0},
      {3, 1, pi / 4, 0},   {4, 1, std::exp(1.0), 0},
      {4, 100, 100, 7},    {5, std::exp(2.0), 2, 0},
      {5, 0, 0, 6},        {5, -1, -1, 6},
      {6, 1000, 3, 0},     {6, 0.01, -2, 0},
      {6, -5, -5, 6},      {7, 16, 4, 0},
      {7, -4, -4, 6},      {7, 0, 0, 0},
      {8, 180, pi, 0},     {8, -90, -pi / 2, 0},
      {9, pi, 180, 0},     {9, 1, 180 / pi, 0},
  };
  TableCursorColumn = 3;
  TableCursorRow = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.in));
    SheetSetNumber(3, 7, c.in);
    ErrorFlag = false;
    FunctionProcs[static_cast<std::size_t>(c.index - 1)]();
    EXPECT_EQ(ErrorFlag, c.error != 0);
    if (c.error != 0) {
      EXPECT_EQ(ErrorCode, c.error);
    }
    EXPECT_NEAR(SheetValue(3, 7), c.out, 1e-9 * std::max(1.0, std::fabs(c.out)));
  }
  // An empty cell and a title are left alone.
  SheetClearCell(3, 7);
  ErrorFlag = false;
  CellExp();
  EXPECT_EQ(SheetKind(3, 7), SheetCellKind::kEmpty);
  EXPECT_FALSE(ErrorFlag);
  // A formula cell takes the result as a number.
  SheetSetNumber(0, 1, 4);
  SheetSetFormula(3, 7, "A1*4");
  CellRadq();
  EXPECT_EQ(SheetKind(3, 7), SheetCellKind::kNumber);
  EXPECT_DOUBLE_EQ(SheetValue(3, 7), 4);
}

TEST_F(TableScreenTest, TheFunctionKeyOfThePanel) {
  // F then 7 (RADQ) on A1 = 16; then F 5 (LN) on A2 = -1, refused with the
  // evaluator's message; then F on an empty cell.
  HeadlessPresenter* p = Start("f7{Down}F5{Down}{Down}F{Esc}");
  SheetSetNumber(0, 1, 16);
  SheetSetNumber(0, 2, -1);
  OpenTable();
  EXPECT_EQ(p->keys_left(), 0u);
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 4);
  EXPECT_DOUBLE_EQ(SheetValue(0, 2), -1);
}

TEST_F(TableScreenTest, TSavesIntoTheCurrentFolderAndWaitsForAKey) {
  char pattern[] = "/tmp/kelvatro-table-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  HeadlessPresenter* p = Start("{Up}{Enter}{Esc}");
  OpenTable();
  AtEndOfScript(
      p,
      [] {
        EXPECT_GT(CountColor(40, 180, 600, 200, LightGreen), 50);
        // The notice's box in a terminal: its text clear of symbols.
        EXPECT_TRUE(TextStandsClearOfSymbols(Video()));
      },
      "x");
  TableKeyT();
  EXPECT_EQ(p->keys_left(), 0u);
  std::filesystem::current_path(before);
  std::ifstream in(dir / "tabella-S6-1.csv", std::ios::binary);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "V [V];I [A]\r");
  EXPECT_EQ(second, "1;0,05\r");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace table_test
