// Shared set-up for the formula evaluator's tests: a clean global state
// before each test (no compiled formula kept either), and a formula run the
// way the table screen runs one.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"

inline void PrintTo(const Real48& x, std::ostream* os) {
  *os << x.ToDouble();
}

inline Real48 Num(std::string_view decimal) {
  return Real48::FromDecimal(decimal);
}

// Stores the text and the terminator in Formula, clears the error flag and
// evaluates, starting from `start` in the destination.
inline Real48 EvaluateText(std::string_view text, Real48 start = Real48()) {
  Formula = text;
  Formula.Append('$');
  FormulaPos = 1;
  ErrorFlag = false;
  Real48 result = start;
  Evaluate(result);
  return result;
}

// True when no record of Cells holds anything but 0.
inline bool CellsAllZero() {
  for (const CellRecord& c : Cells) {
    if (!c.Value.IsZero()) return false;
  }
  return true;
}

class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Cells = {};
    NoCellCheck = false;
    NoRowCheck = false;
    ErrorFlag = false;
    ErrorCode = 0;
    ErrorText = "";
    Formula = "";
    FormulaPos = 1;
    Token = "";
    TokenKind = NoToken;
    FoundFunction = 0;
    LookupName = "";
    FunctionIndex = 0;
    ClearFormulaCache();
  }
};
