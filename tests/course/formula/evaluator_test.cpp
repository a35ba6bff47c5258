#include "course/formula/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula_fixture.h"

namespace {

Real48 I(int n) {
  return Real48::FromInt(n);
}

struct ValueCase {
  std::string formula;
  Real48 value;
};

TEST_F(FormulaTest, ValuesOfFormulas) {
  const Real48 sin1 = Sin(I(1));
  const std::vector<ValueCase> cases = {
      {"2+3*4", I(14)},
      {"(2+3)*4", I(20)},
      {"-(-3)", I(3)},
      {"-2^2", I(4)},
      {"-3^2", I(9)},
      {"2^3^2", I(512)},
      {"2^-2", Num("0.25")},
      {"2^-3", Num("0.125")},
      {"2^(0-2)", Num("0.25")},
      {"8/4/2", I(1)},
      {"2-3-4", I(-5)},
      {"10/4", Num("2.5")},
      {"2*(-3)", I(-6)},
      {"+5", I(5)},
      {"  7  ", I(7)},
      {"1.5*2", I(3)},
      {"1E2+0.1", Num("100.1")},
      // Only the integer part of an exponent counts.
      {"2^2.9", I(4)},
      {"2^0.5", I(2)},
      {"2^-0.5", Num("0.5")},
      {"(-2)^3", I(-8)},
      {"0^0", I(1)},
      {"7^0", I(1)},
      // Functions take one factor, with or without parentheses.
      {"SIN 0", I(0)},
      {"SIN(0)", I(0)},
      {"sin(1)^2", sin1 * sin1},
      {"-SIN(1)", -sin1},
      {"SIN(COS(0))", sin1},
      {"COS 0", I(1)},
      {"ARCTAN 1", ArcTan(I(1))},
      {"EXP(1)", Exp(I(1))},
      {"LN(EXP(2))", Ln(Exp(I(2)))},
      {"RADQ(0)", I(0)},
      {"RADQ 16", I(4)},
      {"RADQ 2", Sqrt(I(2))},
      {"LOG(1000)", I(3)},
      {"LOG 0.01", I(-2)},
      {"LOG(2)", Real48::FromDouble(std::log10(2.0))},
      // The reading stops where no rule goes on.
      {"2 3", I(2)},
      {"2)", I(2)},
      {"2,5", I(2)},
      {"2$+5", I(2)},
      // Results too small for Real48 become 0.
      {"EXP(-100)", I(0)},
      {"0.5^200", I(0)},
      {"10^-50", I(0)},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.formula);
    Real48 r = EvaluateText(c.formula);
    EXPECT_FALSE(ErrorFlag) << ErrorCode;
    EXPECT_EQ(r, c.value);
  }
}

// A negated zero is the one zero, never a zero with a sign (which would show
// as "-0" wherever a screen writes the value out).
TEST_F(FormulaTest, NegatedZeroStaysZero) {
  for (const char* formula : {"-0", "-(2-2)", "A1=-B2"}) {
    SCOPED_TRACE(formula);
    Real48 r = EvaluateText(formula);
    EXPECT_FALSE(ErrorFlag);
    EXPECT_TRUE(r.IsZero());
    EXPECT_FALSE(std::signbit(r.ToDouble()));
  }
  EXPECT_FALSE(std::signbit(Cells[11].Value.ToDouble()));
}

struct ErrorCase {
  const char* formula;
  int code;
};

TEST_F(FormulaTest, ErrorsOfFormulas) {
  const ErrorCase cases[] = {
      // Misplaced operators and malformed tokens.
      {"--3", 5},
      {"2+*3", 5},
      {"2*-3", 5},
      {"2+", 5},
      {"2*", 5},
      {"1E-3", 5},
      {"3A", 5},
      {"#3", 5},
      {"2+#", 5},
      {"2*B", 5},
      {"L1+1", 5},
      {"B16", 5},
      {"B3.5", 5},
      {"2*L1", 5},
      {"2+SIN", 5},
      // An operator where an operand belongs.
      {"", 5},
      {"   ", 5},
      {"()", 5},
      {"*2", 5},
      {"2^*3", 5},
      {"SIN+1", 5},
      {"SIN-1", 5},
      {"B3=", 5},
      {"=2", 5},
      {",2", 5},
      {"(-)", 5},
      // Parentheses out of place.
      {"(2", 2},
      {")", 2},
      {"2+)", 2},
      {"(2+)", 2},
      {"((2)", 2},
      {"SIN)", 2},
      {"2*(3", 2},
      // Division by zero.
      {"1/0", 4},
      {"1/(2-2)", 4},
      {"0^-2", 4},
      {"0^-0.5", 4},
      {"A1/B2", 4},
      // Arguments out of the domain.
      {"LN(0)", 6},
      {"LN(-1)", 6},
      {"LOG(0)", 6},
      {"LOG(-5)", 6},
      {"RADQ(-4)", 6},
      {"RADQ(-0.5)", 6},
      // Results beyond the range of Real48.
      {"1E38*10", 7},
      {"1E38+1E38", 7},
      {"-1E38-1E38", 7},
      {"1E38/0.1", 7},
      {"EXP(100)", 7},
      {"EXP 89", 7},
      {"10^39", 7},
      {"2^127", 7},
      {"(-2)^127", 7},
      {"0.1^-50", 7},
      {"2^65537", 7},
      {"2^1E30", 7},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EvaluateText(c.formula);
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorCode, c.code);
    EXPECT_EQ(ErrorText, ErrorMessages[c.code]);
  }
  EXPECT_TRUE(CellsAllZero());
}

TEST_F(FormulaTest, LargeExponentsUseTheirWholeIntegerPart) {
  const struct {
    const char* formula;
    double value;
  } cases[] = {
      {"1^40000", 1},
      {"(-1)^40001", -1},
      {"(-1)^40000", 1},
      {"(-1)^1E30", 1},
      {"0.5^40000", 0},
      {"0^40000", 0},
      {"1^1E30", 1},
      {"0.5^1E30", 0},
      {"2^-1E30", 0},
      {"2^126", std::ldexp(1.0, 126)},
      {"1.0001^32767", std::pow(1.0001, 32767)},
      {"1.0001^32768", std::pow(1.0001, 32768)},
      {"1.0001^65536", std::pow(1.0001, 65536)},
      {"1.0001^-40000", std::pow(1.0001, -40000)},
      {"0.99999^1000000", std::pow(0.99999, 1000000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Real48 r = EvaluateText(c.formula);
    ASSERT_FALSE(ErrorFlag) << ErrorCode;
    // Loose: each rounded product adds its error; a count taken modulo
    // 65536 would be far off.
    EXPECT_NEAR(r.ToDouble(), c.value, std::fabs(c.value) * 1e-5);
  }
}

TEST_F(FormulaTest, PowerFollowsTheCountRule) {
  // Base unchanged for counts 0 and 1, repeated products above.
  EXPECT_EQ(Power(Num("1.7"), Num("1.99")), Num("1.7"));
  EXPECT_EQ(Power(Num("1.7"), Num("0.3")), Num("1.7"));
  EXPECT_EQ(Power(Num("1.7"), I(3)), Num("1.7") * Num("1.7") * Num("1.7"));
  EXPECT_EQ(Power(Num("1.7"), I(-3)), I(1) / (Num("1.7") * Num("1.7") * Num("1.7")));
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(Power(I(0), I(-1)), I(0));
  EXPECT_EQ(ErrorCode, 4);
}

// A power past the top of the range whose reciprocal lies inside it: the
// band just above the bottom of the range.
TEST_F(FormulaTest, NegativePowerNearTheBottomOfTheRange) {
  // 1.5^218 is about 2^127.5: the same products made on 0.75 (each rounded
  // alike, since a power of two does not change the rounding), then scaled.
  Real48 chain = Num("0.75");
  for (int i = 1; i < 218; ++i) chain = chain * Num("0.75");
  const Real48 band = Real48::FromDouble(std::ldexp((I(1) / chain).ToDouble(), -218));
  const struct {
    const char* formula;
    Real48 value;
  } cases[] = {
      {"2^-127", Real48::FromDouble(std::ldexp(1.0, -127))},
      {"(-2)^-127", Real48::FromDouble(-std::ldexp(1.0, -127))},
      {"2^-128", Real48MinPositive()},
      {"2^-126", Real48::FromDouble(std::ldexp(1.0, -126))},
      {"2^-129", I(0)},
      {"1.5^-218", band},
      {"1.5^-219", I(0)},
      {"2^-127*2^126", Num("0.5")},
      // An exponent of about 5.88e-39 has the count 0: the base unchanged.
      {"0.25^2^-127", Num("0.25")},
      // Decisions that stand: too small is 0.
      {"10^-50", I(0)},
      {"2^-1E30", I(0)},
      // A huge count on a base whose square grows the power of two faster.
      {"9^-1E30", I(0)},
      {"1.5^-1E30", I(0)},
      {"(-9)^-1E30", I(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    Real48 r = EvaluateText(c.formula);
    EXPECT_FALSE(ErrorFlag) << ErrorCode;
    EXPECT_EQ(r, c.value);
  }
  // No zero was typed: the quotient passes the top of the range (code 7),
  // it is no division by 0; a zero base keeps code 4.
  const struct {
    const char* formula;
    int code;
  } errors[] = {{"4/2^-127", 7}, {"1/2^-128", 7}, {"0.1^-50", 7}, {"0^-127", 4}};
  for (const auto& c : errors) {
    SCOPED_TRACE(c.formula);
    EvaluateText(c.formula);
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorCode, c.code);
  }
}

TEST_F(FormulaTest, AssignmentStoresTheValue) {
  Real48 r = EvaluateText("A1=2*3");
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(r, I(6));
  EXPECT_EQ(Cells[11].Value, I(6));

  EvaluateText("a1 = 5");
  EXPECT_EQ(Cells[11].Value, I(5));

  // K4 and A5 are the same record.
  EvaluateText("K4=7");
  EXPECT_EQ(EvaluateText("A5"), I(7));
  EXPECT_EQ(EvaluateText("A5+1"), I(8));
  EXPECT_EQ(EvaluateText("A5 ^ 2"), I(49));
  EXPECT_EQ(EvaluateText("2*A5"), I(14));

  EvaluateText("A1=3=4");
  EXPECT_EQ(Cells[11].Value, I(3));

  EvaluateText("B2=A1*K4-1");
  EXPECT_EQ(Cells[22].Value, I(20));
  EXPECT_FALSE(ErrorFlag);
}

TEST_F(FormulaTest, RefusedAssignmentAssignsNothing) {
  const char* cases[] = {"B16=1", "L1=1",       "A1=1/0", "A1=2+#", "A1=LN(0)",
                         "A1=(2", "A1=1E38*10", "B3=",    "A1="};
  for (const char* formula : cases) {
    SCOPED_TRACE(formula);
    EvaluateText(formula, I(9));
    EXPECT_TRUE(ErrorFlag);
    EXPECT_TRUE(CellsAllZero());
  }
}

TEST_F(FormulaTest, SwitchesWidenTheTargets) {
  NoCellCheck = true;
  EvaluateText("X1=2");
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(Cells[34].Value, I(2));
  NoCellCheck = false;
  EXPECT_EQ(EvaluateText("D3"), I(2));
  EXPECT_FALSE(ErrorFlag);

  NoRowCheck = true;
  EvaluateText("A19=4");
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(Cells[191].Value, I(4));
  // Past the end of Cells: refused, whatever the switches.
  NoCellCheck = true;
  for (const char* formula : {"A25=1", "Z18=1", "A99999=1", "A25"}) {
    SCOPED_TRACE(formula);
    EvaluateText(formula);
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorCode, 5);
  }
}

TEST_F(FormulaTest, FirstErrorStands) {
  const ErrorCase cases[] = {
      {"1/0+LN(0)", 4},  {"(1/0", 4},      {"LN(0)+#", 6}, {"A1=L1+1/0", 5},
      {"RADQ(-1)*(", 6}, {"1E38*10/0", 7}, {")+#", 2},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EvaluateText(c.formula);
    EXPECT_EQ(ErrorCode, c.code);
    EXPECT_EQ(ErrorText, ErrorMessages[c.code]);
  }

  // An error left standing by the caller: nothing is read, computed or
  // assigned, and the error is kept.
  SetError(4);
  Formula = "A1=5$";
  FormulaPos = 1;
  Real48 r = I(9);
  Evaluate(r);
  EXPECT_EQ(r, I(9));
  EXPECT_EQ(FormulaPos, 1);
  EXPECT_EQ(ErrorCode, 4);
  EXPECT_TRUE(CellsAllZero());
}

TEST_F(FormulaTest, ErrorLeavesPositionAndTokenWhereItWasMet) {
  EvaluateText("2+#3");
  EXPECT_EQ(FormulaPos, 3);
  EXPECT_TRUE(Token.Empty());

  EvaluateText("A1 #");
  EXPECT_EQ(FormulaPos, 4);
  EXPECT_TRUE(Token.Empty());

  EvaluateText("2*(1+L1)");
  EXPECT_EQ(ErrorCode, 5);
  EXPECT_EQ(Token, "L1");
  EXPECT_EQ(FormulaPos, 8);
}

TEST_F(FormulaTest, FunctionIndexIsTheCallThatBeganLast) {
  EvaluateText("SIN(COS(0))");
  EXPECT_EQ(FunctionIndex, 2);
  EvaluateText("LOG(10)*RADQ 4");
  EXPECT_EQ(FunctionIndex, 7);
  EvaluateText("2+3");
  EXPECT_EQ(FunctionIndex, 7);
}

TEST_F(FormulaTest, LongestFormulaNeedsNoTerminator) {
  // 40 characters: "1+" nineteen times and "10"; "$" no longer fits.
  std::string text;
  for (int i = 0; i < 19; ++i) text += "1+";
  text += "10";
  ASSERT_EQ(text.size(), 40u);
  Real48 r = EvaluateText(text);
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(r, I(29));

  // A number that ends at the 40th character.
  NoCellCheck = true;
  Cells[34].Value = I(3);
  text = "X1*X1*X1*X1*X1*X1*X1*X1*X1*X1*X1*X1*X1*2";
  ASSERT_EQ(text.size(), 40u);
  r = EvaluateText(text);
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(r, I(3188646));
  EXPECT_EQ(FormulaPos, 42);
}

struct TranslateCase {
  const char* source;
  const char* target;
  bool refused;
};

TEST_F(FormulaTest, TranslateFormulaRewritesX) {
  const TranslateCase cases[] = {
      {"sin(x) * 2", "SIN(x1)*2", false},
      {"x^2   ", "x1^2", false},
      {"exp(-x/4)*cos(3*X)", "EXP(-x1/4)*COS(3*X1)", false},
      {"2.5E3 + radq x", "2.5E3+RADQx1", false},
      {"(x,y", "(x1,", true},
      {"2*X+y", "2*X1+", true},
      {"xx", "", true},
      {"rad(x)", "", true},
      {"x$+1", "x1", false},
      {"2+#x", "2+", true},
  };
  for (const TranslateCase& c : cases) {
    SCOPED_TRACE(c.source);
    ErrorCode = 4;  // an earlier error's code and text are kept
    ErrorText = "Divisione per 0";
    ErrorFlag = true;
    ShortString<40> target = "junk";
    TranslateFormula(c.source, target);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(ErrorFlag, c.refused);
    EXPECT_EQ(ErrorCode, std::string_view(c.source) == "2+#x" ? 5 : 4);
  }
}

TEST_F(FormulaTest, TranslateFormulaOfNothingKeepsTheFlag) {
  for (bool flag : {false, true}) {
    for (const char* source : {"", "    ", "\t\r"}) {
      ErrorFlag = flag;
      ShortString<40> target = "junk";
      TranslateFormula(source, target);
      EXPECT_TRUE(target.Empty());
      EXPECT_EQ(ErrorFlag, flag);
    }
  }
}

TEST_F(FormulaTest, TranslateFormulaSetsFunctionIndexAndCutsAt40) {
  FunctionIndex = 3;
  ShortString<40> target;
  TranslateFormula("x*2", target);
  EXPECT_EQ(FunctionIndex, 3);
  TranslateFormula("ln(x)+exp(x)*sin(x)", target);
  EXPECT_EQ(FunctionIndex, 1);

  // Each x grows by one character; the target keeps its first 40.
  std::string source;
  for (int i = 0; i < 20; ++i) source += "x+";
  TranslateFormula(ShortString<40>(source), target);
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += "x1+";
  EXPECT_EQ(target, expected.substr(0, 40).c_str());
  EXPECT_FALSE(ErrorFlag);
}

TEST_F(FormulaTest, TranslatedFormulaEvaluatesOverX1) {
  ShortString<40> target;
  TranslateFormula("sin(x)*2+x^2", target);
  ASSERT_FALSE(ErrorFlag);
  ASSERT_EQ(target, "SIN(x1)*2+x1^2");
  NoCellCheck = true;
  const Real48 x = Num("0.5");
  Cells[34].Value = x;
  Real48 y = EvaluateText(target.view());
  EXPECT_FALSE(ErrorFlag);
  EXPECT_EQ(y, Sin(x) * I(2) + x * x);

  // Without NoCellCheck the cell X1 is refused.
  NoCellCheck = false;
  EvaluateText(target.view());
  EXPECT_EQ(ErrorCode, 5);

  // A translated formula that starts with x (the write-target test passes).
  TranslateFormula("x^3-x", target);
  NoCellCheck = true;
  EXPECT_EQ(EvaluateText(target.view()), x * x * x - x);
  EXPECT_FALSE(ErrorFlag);
}

}  // namespace
