// Evaluate from a kept compiled form against Evaluate reading the text: for
// every formula, cell values and switches, both must leave the same state,
// byte for byte (the bytes of Token and LookupName past their lengths
// included), and the compiled form must run exactly when reading the text
// meets no error.
#include "course/formula/compiled.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formula_fixture.h"
#include "formula_state.h"

namespace {

Real48 I48(int n) {
  return Real48::FromInt(n);
}

// The state before an evaluation of `text`: cell values by `fill`, and
// leftovers of earlier work in the globals (different for each `garbage`),
// so that a run that wrote what reading the text does not write, or failed
// to write what it does, shows.
FormulaState Before(std::string_view text, int fill, int garbage, int switches, bool error_stands) {
  FormulaState s{};
  const struct {
    int record;
    const char* value[4];
  } values[] = {
      {11, {"2", "0", "-2", "1E38"}},        // A1
      {22, {"0.5", "0", "-0.25", "1E-38"}},  // B2
      {33, {"4", "0", "-4", "-1E38"}},       // C3
      {44, {"-7.5", "0", "-7.5", "3E-39"}},  // D4
      {34, {"0.75", "0", "-0.75", "88.5"}},  // X1 (D3)
      {51, {"3", "0", "-3", "1.5"}},         // K4 and A5
  };
  for (int n = 0; n < CellCount; ++n) s.cells[n].Rest.fill(static_cast<std::uint8_t>(n + garbage));
  for (const auto& v : values) s.cells[v.record].Value = Real48::FromDecimal(v.value[fill]);
  s.no_cell_check = (switches & 1) != 0;
  s.no_row_check = (switches & 2) != 0;
  s.error_flag = error_stands;
  s.error_code = error_stands ? 6 : static_cast<std::int16_t>(-garbage);
  s.error_text = error_stands ? ErrorMessages[6] : "left over";
  // Bytes past the text differ from one state to the next.
  std::string junk(40, static_cast<char>('a' + garbage));
  s.formula = junk;
  s.formula = text;
  s.formula.Append('$');
  s.formula_pos = 1;
  s.token = std::string(40, static_cast<char>('K' + garbage));
  s.token.SetLength(garbage);
  s.token_kind = static_cast<TokenKinds>(garbage % 5);
  s.found_function = static_cast<std::int16_t>(90 + garbage);
  s.lookup_name = std::string(40, static_cast<char>('0' + garbage));
  s.lookup_name.SetLength(3 * garbage);
  s.function_index = static_cast<std::int16_t>(50 + garbage);
  s.result = Real48::FromInt(1000 + garbage);
  return s;
}

FormulaState RunFrom(const FormulaState& before) {
  RestoreState(before);
  Real48 result = before.result;
  Evaluate(result);
  return SaveState(result);
}

const char* const kFormulas[] = {
    // Numbers only: no word is looked up, FoundFunction and LookupName stay.
    "2+3*4",
    "  7  ",
    "2 3",
    "2$+5",
    "8/4/2",
    "2^3^2",
    "-(2-2)",
    // Cells, assignments, and the first identifier read twice.
    "A1=B2*C3-D4/2",
    "a1 = 5",
    "K4=A5+1",
    "A1=A1+1",
    "A1+B2",
    "A1 B22",
    "A1=3=4",
    "B2",
    "-B2",
    "A00000000000000000001+C3",
    "((A1))+((B2))*(C3-(D4))",
    "A1-B2-C3-D4",
    "A1/B2/C3",
    // Functions.
    "SIN(A1)*2+A1^2",
    "-SIN(B2)",
    "COS 0",
    "ARCTAN A1",
    "EXP(A1)",
    "EXP(-A1/4)*COS(3*A1)+LN(A1+2)",
    "LN(B2)",
    "LOG(B2)",
    "RADQ B2",
    "SIN(COS(A1))",
    "sin a1",
    "LOG(10)*RADQ 4",
    // Powers by numbers, by cells and by expressions.
    "A1^2",
    "A1^3",
    "A1^2.5",
    "A1^1",
    "A1^0",
    "A1^0.5",
    "A1^-2",
    "A1^B2",
    "B2^A1",
    "A1^(1/2)",
    "2^A1",
    "A1^40000",
    "(-A1)^3",
    "C3^-C3",
    "B2^-A5",
    "A1^1E30",
    "A5^127",
    "0^B2",
    // Divisions and results near the ends of the range.
    "B2/A1",
    "1/(A1-B2)",
    "A1*C3*C3",
    "A1+C3",
    "D4*D4",
    "B2*B2*B2",
    "1/D4",
    "C3/0.1",
    "A1*10",
    "A1+1E38",
    "C3-1E38",
    "B2*1E-38",
    // Targets past row 15 (NoRowCheck) and cells past K (NoCellCheck).
    "A19=4",
    "B16=A1",
    "L1=2",
    "Z17",
    "A19",
    // Translated formulas over X1 (NoCellCheck) and 40 characters without "$".
    "X1*2",
    "SIN(x1)*2+x1^2",
    // Parts of numbers alone, which the compiled form computes once.
    "2^-3*x1+1.5E1",
    "(1+2)*A1-2^3^2",
    "-2^2+A1",
    "SIN 2*B2",
    "-(3-5)/B2",
    "A1*2*3",
    "LN(0.5+0.5)-A1",
    "x1^3-x1",
    "X1=X1+1",
    "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+10",
    // A number alone on the left of a computed operand, which moves into
    // the operator's step, and small powers multiplied out.
    "3.25*x1^3-1.5*x1^2+0.75*x1-12.125",
    "5-A1*B2",
    "2*(A1+B2)",
    "1/(B2*C3)",
    "1E38*(A1+C3)",
    "3E-39/(C3*C3)",
    "1E38-(C3*C3)",
    "2^(A1+1)",
    "4+-A1",
    "7/-SIN(B2)",
    "A1^4+B2^8+D4^5",
    "C3^9",
    "A5^8*-2",
    "(-B2)^7",
    // Errors whatever the cells hold.
    "B3.5",
    "L1+1",
    "(2",
    ")",
    "",
    "1/0",
    "2+#",
    "A1=",
    "2*-3",
    "1E38*10+A1",
    "A1+LN(1-1)",
    "SIN",
    "B16=1",
};

TEST_F(FormulaTest, CompiledRunLeavesTheStateOfReadingTheText) {
  int compiled_runs = 0;
  for (const char* text : kFormulas) {
    for (int switches = 0; switches < 4; ++switches) {
      for (int first_fill = 0; first_fill < 4; ++first_fill) {
        // The first evaluation only reads the text; the second reads it
        // again and keeps its compiled form when it succeeds.
        ClearFormulaCache();
        RunFrom(Before(text, first_fill, 1, switches, false));
        const FormulaState primed = RunFrom(Before(text, first_fill, 1, switches, false));
        for (int fill = 0; fill < 4; ++fill) {
          for (bool error_stands : {false, true}) {
            SCOPED_TRACE(std::string(text) + " cells " + std::to_string(first_fill) + " then " +
                         std::to_string(fill) + " switches " + std::to_string(switches) +
                         (error_stands ? " error standing" : ""));
            const FormulaState before = Before(text, fill, 2 + fill, switches, error_stands);
            const FormulaState warm = RunFrom(before);
            ClearFormulaCache();
            const FormulaState cold = RunFrom(before);
            EXPECT_EQ(Differences(warm, cold), "");

            // The compiled form itself: it runs exactly when reading the
            // text meets no error (and no error stood), and changes nothing
            // when it does not run.
            if (primed.error_flag || error_stands) continue;
            ClearFormulaCache();
            RunFrom(Before(text, first_fill, 1, switches, false));
            RunFrom(Before(text, first_fill, 1, switches, false));
            RestoreState(before);
            Real48 result = before.result;
            bool paren_opened = false;
            int slot = -1;
            const bool ran = RunCompiled(result, paren_opened, slot);
            EXPECT_EQ(ran, !cold.error_flag);
            EXPECT_EQ(slot, 0);
            EXPECT_EQ(Differences(SaveState(result), ran ? cold : before), "");
            compiled_runs += ran;
          }
        }
      }
    }
  }
  // Most of the table evaluates; the comparisons above are not all of
  // errors.
  EXPECT_GT(compiled_runs, 2000);
}

// A formula that the caller changes in place, or starts elsewhere, or
// evaluates under other switches is not the formula kept.
TEST_F(FormulaTest, ChangedFormulaIsReadAgain) {
  Cells[11].Value = I48(2);
  EXPECT_EQ(EvaluateText("A1+5"), I48(7));
  Formula.Set(4, '9');
  Real48 r;
  for (int time = 0; time < 2; ++time) {
    FormulaPos = 1;
    ErrorFlag = false;
    Evaluate(r);
    EXPECT_EQ(r, I48(11));
  }

  // The same text with other bytes past its end: the kept form still serves.
  Formula.Set(10, 'Z');
  FormulaPos = 1;
  bool paren_opened = false;
  int slot = -1;
  EXPECT_TRUE(RunCompiled(r, paren_opened, slot));
  EXPECT_EQ(r, I48(11));

  // A shorter text over the same bytes.
  Formula.SetLength(2);
  FormulaPos = 1;
  Evaluate(r);
  EXPECT_EQ(r, I48(2));
  EXPECT_EQ(FormulaPos, 4);

  // Another start: "+9" of "A1+9$".
  Formula = "A1+9$";
  FormulaPos = 3;
  Evaluate(r);
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(r, I48(9));

  // A cell changed between two evaluations is read anew.
  EXPECT_EQ(EvaluateText("A1*A1"), I48(4));
  Cells[11].Value = I48(3);
  EXPECT_EQ(EvaluateText("A1*A1"), I48(9));

  // Kept with a switch on, refused without it.
  NoCellCheck = true;
  Cells[34].Value = I48(5);
  EXPECT_EQ(EvaluateText("X1*2"), I48(10));
  NoCellCheck = false;
  EvaluateText("X1*2");
  EXPECT_TRUE(ErrorFlag);
  EXPECT_EQ(ErrorCode, 5);
  NoRowCheck = true;
  EXPECT_EQ(EvaluateText("A19=4"), I48(4));
  NoRowCheck = false;
  Cells[191].Value = I48(0);
  EvaluateText("A19=4");
  EXPECT_TRUE(ErrorFlag);
  EXPECT_TRUE(Cells[191].Value.IsZero());
}

// More formulas than are kept, taken in turn: each gives what reading it
// gives, and as many as are kept run from their compiled forms.
TEST_F(FormulaTest, SeveralFormulasKeptAtOnce) {
  std::vector<std::string> texts;
  for (int k = 0; k < kKeptFormulas + 4; ++k) texts.push_back("A1*" + std::to_string(k) + "+1");
  Cells[11].Value = I48(3);
  for (int round = 0; round < 3; ++round) {
    for (const std::string& t : texts)
      EXPECT_EQ(EvaluateText(t), I48(3 * std::stoi(t.substr(3)) + 1));
  }

  ClearFormulaCache();
  texts.resize(kKeptFormulas);
  for (int time = 0; time < 2; ++time) {
    for (const std::string& t : texts) EvaluateText(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Formula = t;
    Formula.Append('$');
    FormulaPos = 1;
    ErrorFlag = false;
    Real48 r;
    bool paren_opened = false;
    int slot = -1;
    EXPECT_TRUE(RunCompiled(r, paren_opened, slot));
  }
}

// A text is compiled the second time it comes, and one that comes once
// among more texts than are noted is only read, every time.
TEST_F(FormulaTest, TextsAreCompiledOnTheirSecondComing) {
  Cells[11].Value = I48(3);
  auto runs_compiled = [](const std::string& t) {
    Formula = t;
    Formula.Append('$');
    FormulaPos = 1;
    ErrorFlag = false;
    Real48 r;
    bool paren_opened = false;
    int slot = -1;
    return RunCompiled(r, paren_opened, slot);
  };
  EXPECT_EQ(EvaluateText("A1*7+1"), I48(22));
  EXPECT_FALSE(runs_compiled("A1*7+1"));
  EXPECT_EQ(EvaluateText("A1*7+1"), I48(22));
  EXPECT_TRUE(runs_compiled("A1*7+1"));

  ClearFormulaCache();
  std::vector<std::string> texts;
  for (int k = 0; k < 8 * kKeptFormulas; ++k) texts.push_back("A1-" + std::to_string(k));
  for (int round = 0; round < 3; ++round) {
    for (const std::string& t : texts) {
      SCOPED_TRACE(t);
      EXPECT_EQ(EvaluateText(t), I48(3 - std::stoi(t.substr(3))));
      EXPECT_FALSE(runs_compiled(t));
    }
  }
}

// Products by numbers of few significant bits and sums are rounded by the
// compiled form on its own: over cell values whose products and sums land
// exactly half-way between two Real48 values (either way, the double sum
// exact or not), near them, and at the ends of the range, every formula
// gives what reading the text gives, error or not.
TEST_F(FormulaTest, ProductsAndSumsRoundAsReadingTheText) {
  const char* const texts[] = {
      "A1*1.5",   "0.75*A1",  "3*A1",      "A1*3.25", "A1*8191", "A1*16383", "A1*0.1",
      "-1.5*A1",  "1.5*-A1",  "A1*2",      "7+A1",    "A1*1E38", "A1*1E-38", "A1*3*1.5",
      "2.5*(A1+B2)", "(A1+B2)*0.625",
      "A1+B2",    "A1-B2",    "B2-A1*3",   "A1+1",    "A1-0.75", "1.5-A1",   "-A1-B2",
      "A1*B2+B2", "A1+1E-5",
  };
  std::vector<Real48> values;
  // 40-bit values from just below 1 up to 2: odd last bits make products by
  // 3, 1.5, 0.75 and 2.5 exact halves.
  for (std::int64_t k = -6; k <= 6; ++k) {
    const double one = 1.0 + std::ldexp(static_cast<double>(k), -39);
    values.push_back(Real48::FromDouble(one));
    values.push_back(Real48::FromDouble(-1.5 * one + std::ldexp(1.0, -38)));
  }
  std::uint64_t state = 12345;
  for (int n = 0; n < 200; ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double fraction = static_cast<double>(state >> 24) / static_cast<double>(1u << 31) / 4;
    values.push_back(Real48::FromDouble(std::ldexp(fraction, static_cast<int>(state % 40) - 20)));
  }
  for (const char* v : {"0", "1E38", "-1.7E38", "1.1E38", "3E-39", "-5.9E-39", "2.94E-39"}) {
    values.push_back(Num(v));
  }
  values.push_back(Real48Max());
  values.push_back(-Real48Max());
  values.push_back(Real48MinPositive());

  // A1 and B2: each value with another, near it or far from it; and sums
  // whose double lands on a half though the exact sum lies above or below
  // it, and sums of terms 12 and 13 powers of two apart.
  std::vector<std::pair<Real48, Real48>> pairs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    pairs.emplace_back(values[i], values[(7 * i + 3) % values.size()]);
  }
  const double odd = 1 + std::ldexp(1.0, -39);
  for (double sign : {1.0, -1.0}) {
    for (const auto& [a, b] : {std::pair{1.0, std::ldexp(1.0, -40) + std::ldexp(1.0, -60)},
                               std::pair{odd, std::ldexp(1.0, -40) - std::ldexp(1.0, -60)},
                               std::pair{odd, -std::ldexp(1.0, -40) - std::ldexp(1.0, -60)},
                               std::pair{odd, std::ldexp(odd, -12)},
                               std::pair{odd, std::ldexp(odd, -13)},
                               std::pair{odd, -std::ldexp(odd, -13)},
                               // Exactly 2 + 2^-39 + 2^-52, whose double is
                               // the half 2 + 2^-39.
                               std::pair{2 - std::ldexp(1.0, -13) + std::ldexp(1.0, -39),
                                         std::ldexp(odd, -13)}}) {
      pairs.emplace_back(Real48::FromDouble(sign * a), Real48::FromDouble(sign * b));
      pairs.emplace_back(Real48::FromDouble(sign * b), Real48::FromDouble(sign * a));
    }
  }

  int halves = 0;
  for (const char* text : texts) {
    for (const auto& [value, other] : pairs) {
      SCOPED_TRACE(std::string(text) + " with A1 = " + std::to_string(value.ToDouble()) +
                   ", B2 = " + std::to_string(other.ToDouble()));
      Cells[22].Value = other;
      KeepFormulas(false);
      Cells[11].Value = value;
      const Real48 read = EvaluateText(text);
      const bool read_error = ErrorFlag;
      const std::int16_t read_code = ErrorCode;
      halves += (std::bit_cast<std::uint64_t>(value.ToDouble() * 1.5) & 0x1FFF) == 0x1000;
      halves += (std::bit_cast<std::uint64_t>(value.ToDouble() + other.ToDouble()) & 0x1FFF) == 0x1000;

      KeepFormulas(true);
      ClearFormulaCache();
      Cells[11].Value = I48(1);
      Cells[22].Value = I48(1);
      EvaluateText(text);
      EvaluateText(text);
      Cells[11].Value = value;
      Cells[22].Value = other;
      ErrorCode = 0;
      const Real48 run = EvaluateText(text);
      EXPECT_EQ(ErrorFlag, read_error);
      EXPECT_EQ(ErrorCode, read_error ? read_code : 0);
      if (!read_error) {
        EXPECT_EQ(run.Pack(), read.Pack());
      }
    }
  }
  EXPECT_GT(halves, 100);
}

// Result inside Cells receives the partial values as the parser computes, and
// later reads of that cell see them: only reading the text does that, every
// time.
TEST_F(FormulaTest, ResultInsideCellsIsAlwaysReadFromTheText) {
  for (int round = 0; round < 3; ++round) {
    Cells[11].Value = I48(10);  // A1
    Cells[22].Value = I48(2);   // B2
    Formula = "B2+A1*3$";
    FormulaPos = 1;
    ErrorFlag = false;
    Evaluate(Cells[11].Value);
    EXPECT_FALSE(ErrorFlag);
    // A1 held B2 (2) when A1*3 was read: 2 + 2 * 3.
    EXPECT_EQ(Cells[11].Value, I48(8));
  }
}

}  // namespace
