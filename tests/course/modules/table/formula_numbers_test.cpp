// Numbers as students write them, turned into the evaluator's form: the
// rewritten cases, the refused ones, and the text that must pass unchanged
// so that the evaluator's own behaviour holds.
#include "course/modules/table/formula_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/types/cp437.h"
#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"

namespace {

std::string Cp437(std::string_view utf8) {
  std::string out;
  Utf8ToCp437(utf8, out);
  return out;
}

TEST(FormulaNumbersTest, CommasAndExponentsBecomeTheEvaluatorsForm) {
  struct Case {
    const char* typed;
    const char* translated;
  };
  const Case cases[] = {
      // The decimal comma between digits.
      {"2,5*2", "2.5*2"},
      {"J4=2,5*2", "J4=2.5*2"},
      {"1/(2,5)", "1/(2.5)"},
      {"-0,75", "-0.75"},
      // Exponents with a sign, or after a decimal comma.
      {"8.98E-5", "(898/1E7)"},
      {"8.98E-5/X^2", "(898/1E7)/X^2"},
      {"1,5e-6", "(15/1E7)"},
      {"1,5E6", "1.5E6"},
      {"2E+3", "2E3"},
      {"2e-0", "2E0"},
      {"1E-3", "(1/1E3)"},
      {"X^8.98E-5", "X^(898/1E7)"},
      {"-1.6022E-19*A1", "-(16022/1E23)*A1"},
      {"0.00012E-30", "(12/1E35)"},
      {"123E-40", "(123/1E38/1E2)"},
      {"0E-5", "0"},
      {"1E-38", "(1/1E38)"},
      // Exponents the evaluator takes as they stand, and plain numbers.
      {"2E3", "2E3"},
      {"2.5e3", "2.5e3"},
      {"1E38", "1E38"},
      {"007", "007"},
      // Cell names are not numbers, nor exponents.
      {"E5+e1", "E5+e1"},
      {"A1,5", "A1,5"},
      {"E5-2", "E5-2"},
      {"B3.5", "B3.5"},
      {"SIN(2,5)", "SIN(2.5)"},
      // Text the evaluator refuses stays as it is, for its own message.
      {"3A", "3A"},
      {"2.5.1", "2.5.1"},
      {"2e3x", "2e3x"},
      {"2Ex", "2Ex"},
      {".5", ".5"},
      {"#3", "#3"},
      // Commas that are no decimal commas stay.
      {"2,", "2,"},
      {"2, 5", "2, 5"},
      {"1.000,5", "1.000,5"},
      {",5", ",5"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string translated, message;
    EXPECT_TRUE(TranslateNumbers(c.typed, translated, message));
    EXPECT_EQ(translated, c.translated);
    EXPECT_EQ(message, "");
  }
}

TEST(FormulaNumbersTest, NumbersThatCannotBeTakenAreRefusedWithTheReason) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"1.5e999", "Numero troppo grande: 1.5e999 (al massimo 1.7E38)"},
      {"2*1E39", "Numero troppo grande: 1E39 (al massimo 1.7E38)"},
      {"1,5E-40", "Numero troppo piccolo: 1,5E-40 (al minimo 2.9E-39)"},
      {"8.98E", "Esponente senza cifre in 8.98E: scrivi 8.98E-5 oppure 8.98*10^-5"},
      {"8.98E-", "Esponente senza cifre in 8.98E-: scrivi 8.98E-5 oppure 8.98*10^-5"},
      {"2E-X", "Esponente senza cifre in 2E-: scrivi 8.98E-5 oppure 8.98*10^-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string translated, message;
    EXPECT_FALSE(TranslateNumbers(c.typed, translated, message));
    EXPECT_EQ(message, Cp437(c.message));
  }
}

// What the evaluator gives for a formula: the value, or the error code and
// the position where it stopped.
struct Outcome {
  double value;
  int code;
  int position;
  bool operator==(const Outcome& o) const {
    return value == o.value && code == o.code && position == o.position;
  }
};

Outcome Evaluated(std::string_view text) {
  Formula.Assign(text);
  Formula.Append("$");
  FormulaPos = 1;
  ErrorFlag = false;
  NoCellCheck = false;
  NoRowCheck = false;
  Real48 result;
  Evaluate(result);
  return {ErrorFlag ? 0 : result.ToDouble(), ErrorFlag ? ErrorCode : 0, FormulaPos};
}

TEST(FormulaNumbersTest, WhatTheEvaluatorTakesAsItStandsIsUnchanged) {
  // Formulas in the evaluator's own form, and ones it refuses: the same
  // text reaches it, so the same value, message and position come back.
  const char* const formulas[] = {
      "2+3*4", "(2+3)*4", "-(-3)",       "--3",     "2+*3", "1/0",     "0^-2",
      "LN(0)", "RADQ 16", "(2",          ")",       "2+)",  "A1=2*3",  "B16=1",
      "L1=1",  "SIN 0",   "2.5e3",       "1E3",     "2 3",  "2)",      "A1=3=4",
      "2^3^2", "2*-3",    "2^-3",        "B3.5",    "#3",   "3A+1",    "K4=7",
      "E5*2",  "a1+b2",   "SIN(COS(0))", "1E38*10", "2.",   "7.5/2.5", "1.000,5",
  };
  Cells.fill(CellRecord{});
  for (const char* f : formulas) {
    SCOPED_TRACE(f);
    std::string translated, message;
    ASSERT_TRUE(TranslateNumbers(f, translated, message));
    EXPECT_EQ(translated, f);
    EXPECT_TRUE(Evaluated(translated) == Evaluated(f));
  }
}

TEST(FormulaNumbersTest, EveryShortTextIsTakenUnchangedUnlessItHasACommaOrASignedExponent) {
  // All texts of up to five characters over the characters that matter:
  // nothing is read out of bounds, what is taken evaluates, and a text
  // without a comma and without an exponent's sign reaches the evaluator
  // exactly as typed.
  const std::string alphabet = "19.,Ee+-A(";
  Cells.fill(CellRecord{});
  std::string text;
  int taken = 0, unchanged = 0;
  std::function<void(int)> walk = [&](int left) {
    std::string translated, message;
    if (TranslateNumbers(text, translated, message)) {
      ++taken;
      EXPECT_LE(translated.size(), 4 * text.size() + 8) << text;
      bool plain = text.find(',') == std::string::npos;
      for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == 'E' || text[i] == 'e') && (text[i + 1] == '+' || text[i + 1] == '-'))
          plain = false;
      if (plain) {
        EXPECT_EQ(translated, text);
        ++unchanged;
      }
      Evaluated(translated);
    } else {
      EXPECT_FALSE(message.empty()) << text;
    }
    if (left == 0) return;
    for (char c : alphabet) {
      text.push_back(c);
      walk(left - 1);
      text.pop_back();
    }
  };
  walk(5);
  EXPECT_GT(unchanged, 1000);
  EXPECT_GT(taken, unchanged);
}

TEST(FormulaNumbersTest, TheTranslatedFormulasGiveTheStudentsNumbers) {
  struct Case {
    const char* typed;
    double value;
  };
  const Case cases[] = {
      {"2,5*2", 5},          {"1/(2,5)", 0.4},
      {"8.98E-5*1E5", 8.98}, {"1,5e-6*1E6", 1.5},
      {"2E+3", 2000},        {"2^2E-1", 2},  // 2^0.2 is 2: the evaluator counts whole powers
      {"-2,5E-1*4", -1},     {"3*8.98E-5", 3 * 8.98e-5},
  };
  Cells.fill(CellRecord{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string translated, message;
    ASSERT_TRUE(TranslateNumbers(c.typed, translated, message));
    Outcome o = Evaluated(translated);
    EXPECT_EQ(o.code, 0);
    EXPECT_NEAR(o.value, c.value, 1e-11 * std::fabs(c.value) + 1e-300);
  }
}

}  // namespace
