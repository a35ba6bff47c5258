// The sheet over the evaluator's cells: numbers, titles, formulas kept as
// text and computed again, recorded rows, and one sheet per section.
#include "course/modules/table/sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "course/formula/cells.h"

namespace {

class SheetTest : public testing::Test {
 protected:
  void SetUp() override { SheetClear(); }
};

TEST_F(SheetTest, FormulasFollowTheirDataAndNameTheirCells) {
  SheetSetNumber(0, 1, 12.0);  // A1
  SheetSetNumber(1, 1, 4.0);   // B1
  SheetSetFormula(2, 1, "A1/B1");
  EXPECT_DOUBLE_EQ(SheetValue(2, 1), 3.0);
  SheetSetNumber(1, 1, 6.0);
  EXPECT_DOUBLE_EQ(SheetValue(2, 1), 2.0);
  EXPECT_EQ(SheetFormula(2, 1), "A1/B1");
  // J of a row is the first record of the next storage row: still its own
  // sheet cell, read by the reference J1.
  SheetSetNumber(9, 1, 7.0);
  SheetSetFormula(0, 2, "J1*2");
  EXPECT_DOUBLE_EQ(SheetValue(0, 2), 14.0);
}

TEST_F(SheetTest, AFormulaMayReadOneBelowItAndACircleEnds) {
  SheetSetFormula(0, 1, "A2+1");
  SheetSetFormula(0, 2, "A3+1");
  SheetSetNumber(0, 3, 5.0);
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 7.0);
  // A circle is found and its cells stop changing; a formula that reads
  // it has no value either; breaking the circle computes them again.
  SheetSetFormula(1, 1, "B2+1");
  SheetSetFormula(1, 2, "B1+1");
  SheetSetFormula(2, 1, "B1*2");
  SheetSetFormula(3, 1, "D1+1");  // itself
  EXPECT_EQ(SheetFormulaError(1, 1), kCircularReference);
  EXPECT_EQ(SheetFormulaError(1, 2), kCircularReference);
  EXPECT_EQ(SheetFormulaError(3, 1), kCircularReference);
  EXPECT_EQ(SheetFormulaError(2, 1), kReadsAnError);
  EXPECT_FALSE(SheetHasValue(2, 1));
  const double b1 = SheetValue(1, 1), b2 = SheetValue(1, 2);
  for (int i = 0; i < 3; ++i) SheetSetNumber(5, 5, i);  // changes elsewhere
  EXPECT_EQ(SheetValue(1, 1), b1);
  EXPECT_EQ(SheetValue(1, 2), b2);
  SheetSetNumber(1, 2, 5.0);
  EXPECT_EQ(SheetFormulaError(1, 1), 0);
  EXPECT_DOUBLE_EQ(SheetValue(1, 1), 6.0);
  EXPECT_DOUBLE_EQ(SheetValue(2, 1), 12.0);
  EXPECT_TRUE(SheetHasValue(2, 1));
  // A target is not read: A5=A6+1 is no circle.
  SheetSetFormula(0, 5, "A5=A6+1");
  EXPECT_EQ(SheetFormulaError(0, 5), 0);
  EXPECT_EQ(SheetErrorText(kCircularReference), "riferimento circolare");
}

TEST_F(SheetTest, AChainOfFormulasUpTheWholeSheetIsComputedToItsEnd) {
  // Each row reads the row below: the last pass reaches the top.
  for (int row = 1; row < 15; ++row) SheetSetFormula(0, row, "A" + std::to_string(row + 1) + "+1");
  SheetSetNumber(0, 15, 1.0);
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 15.0);
}

TEST_F(SheetTest, AFormulaInErrorKeepsItsLastValueAndTheErrorState) {
  SheetSetNumber(1, 1, 2.0);
  SheetSetFormula(0, 1, "10/B1");
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 5.0);
  ErrorFlag = false;
  ErrorCode = 0;
  SheetSetNumber(1, 1, 0.0);
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 5.0);
  EXPECT_EQ(SheetFormulaError(0, 1), 4);
  EXPECT_FALSE(SheetHasValue(0, 1));  // not shown, saved or plotted
  EXPECT_FALSE(ErrorFlag);            // the screen's error state is left alone
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(SheetTest, RecordedRowsFillTheFirstFreeRowsUntilTheSheetIsFull) {
  SheetSetTitle(0, "V [V]");
  EXPECT_EQ(SheetTitle(0), "V [V]");
  const double row[] = {1.5, 2.5};
  for (int expected = 1; expected <= 15; ++expected) EXPECT_EQ(SheetRecordRow(row, 2), expected);
  EXPECT_EQ(SheetRecordRow(row, 2), 0);
  SheetClearCell(0, 7);
  SheetClearCell(1, 7);
  EXPECT_EQ(SheetRecordRow(row, 2), 7);
  EXPECT_EQ(SheetTitle(0), "V [V]");
}

TEST_F(SheetTest, EachSectionKeepsItsOwnSheet) {
  SheetLoadForSection(3);
  EXPECT_FALSE(SheetSectionVisited(3));
  SheetSetNumber(0, 1, 33.0);
  SheetSaveForSection(3);
  SheetLoadForSection(4);
  EXPECT_EQ(SheetKind(0, 1), SheetCellKind::kEmpty);
  SheetSetNumber(0, 1, 44.0);
  SheetSaveForSection(4);
  SheetLoadForSection(3);
  EXPECT_TRUE(SheetSectionVisited(3));
  EXPECT_DOUBLE_EQ(SheetValue(0, 1), 33.0);
}

}  // namespace
