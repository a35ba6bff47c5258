// Recursive descent over the tokenizer's global state: every rule reads the
// current token, calls NextToken to move on and writes its value into the
// Real48 it is given. Every rule (and ApplyOperator) returns at once while
// ErrorFlag is true, on entry and after each rule it calls, so the first
// error raised is the one reported and nothing is assigned after it.
//
// Error codes: 2 a parenthesis out of place, 4 a division by zero (also zero
// raised to a negative power), 5 anything else malformed (including an
// operator where an operand belongs), 6 LN or LOG of a number not above 0 and
// RADQ of a negative number, 7 a result beyond the range of Real48. Results
// too small for Real48 become 0.
//
// As it computes, the parser also writes down the steps of the computation
// (compiled.h), so that the next Evaluate of the same text can run them
// instead of reading the text again.
#include "course/formula/evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "course/formula/cells.h"
#include "course/formula/compiled.h"
#include "course/formula/tokenizer.h"

std::int16_t FunctionIndex = 0;

namespace {

// True from the moment a "(" is taken until the next factor begins, so that
// the ")" of empty parentheses is not reported as unbalanced.
bool ParenOpened = false;

// Exponents of this magnitude and more give the same result as this even
// count: every base other than 0, 1 and -1 has left the range or become 0
// long before, so larger integer parts need not be held exactly.
constexpr std::int64_t kHugeCount = std::int64_t{1} << 62;
// Counts below this are done one multiplication at a time (at most 32766
// products, under about a millisecond); larger ones by repeated squaring,
// at most 62 steps.
constexpr std::int64_t kStepwiseCounts = 32768;

const Real48 kOne = Real48::FromInt(1);

// The current token is the one character `c`. No identifier or number begins
// with an operator character, so the first character decides.
inline bool TokenIs(char c) {
  return Token.len > 0 && Token.chars[0] == c;
}

// An operator token other than "(" and ")": not allowed where an operand
// must follow.
inline bool MisplacedOperator() {
  return TokenKind == OperatorToken && !TokenIs('(') && !TokenIs(')');
}

void Expression(Real48& Result);

// ApplyOperator for the parser, which calls it only while no error stands.
inline void ApplyInParser(char Op, Real48& Left, Real48 Right) {
  Real48 r;
  const std::int16_t code = OperatorResult(Op, Left, Right, r);
  if (code != 0) {
    SetError(code);
    return;
  }
  Left = r;
}

// NextToken for the parser: also notes for the compiled form how far the
// token reached.
void Advance() {
  NextToken();
  NoteToken();
}

// Base to the power `count` (2 or more) by repeated squaring; false when a
// step leaves the range, which for these counts means the result does too.
bool PowerBySquaring(Real48 base, std::int64_t count, Real48& out) {
  Real48 acc = kOne;
  Real48 square = base;
  for (;;) {
    if ((count & 1) != 0 && !Real48::TryMul(acc, square, acc)) return false;
    count >>= 1;
    if (count == 0) break;
    if (!Real48::TryMul(square, square, square)) return false;
  }
  out = acc;
  return true;
}

// A power held as a fraction of magnitude 1 to 2 times 2^twos, so that it
// may pass the top of the range on its way: each product is rounded as the
// Real48 product of the same values is, whatever their size.
struct WidePower {
  Real48 fraction;
  std::int64_t twos = 0;
};

WidePower Widen(Real48 x, std::int64_t twos) {
  int e = 0;
  const double f = std::frexp(x.ToDouble(), &e);  // 0.5 to 1
  return WidePower{Real48::FromDouble(f * 2), twos + e - 1};
}

// Powers of two beyond this are far below the range once reciprocated (the
// result is 0 either way); holding them there keeps a huge count from
// overflowing the sum of the twos.
constexpr std::int64_t kTwosLimit = std::int64_t{1} << 40;

WidePower WideMul(const WidePower& a, const WidePower& b) {
  // Two fractions below 2 give a product below 4: always in range.
  const std::int64_t twos = std::clamp(a.twos, -kTwosLimit, kTwosLimit) +
                            std::clamp(b.twos, -kTwosLimit, kTwosLimit);
  return Widen(a.fraction * b.fraction, std::clamp(twos, -kTwosLimit, kTwosLimit));
}

// Base (not 0) to the power `count` (2 or more), by the same products as
// RaiseToCount makes.
WidePower WideRaise(Real48 base, std::int64_t count) {
  const WidePower b = Widen(base, 0);
  if (count >= kStepwiseCounts) {
    WidePower acc = Widen(kOne, 0);
    WidePower square = b;
    for (;;) {
      if ((count & 1) != 0) acc = WideMul(acc, square);
      count >>= 1;
      if (count == 0) break;
      square = WideMul(square, square);
    }
    return acc;
  }
  WidePower result = b;
  for (std::int64_t i = 1; i < count; ++i) result = WideMul(result, b);
  return result;
}

void Operand(Real48& Result) {
  if (ErrorFlag) return;
  if (TokenKind == NumberToken) {
    if (!NumberValue(Token, Result)) {
      SetError(5);
      return;
    }
    CompileStep(Step::Number, 0, 0, Result);
  } else if (TokenKind == IdentifierToken) {
    // CellValue (Token), keeping the record for the compiled form.
    const int record = ReadRecord(Token);
    if (record < 0) {
      SetError(5);
      return;
    }
    Result = Cells[record].Value;
    CompileStep(Step::Cell, 0, record);
  } else {
    // An operator where an operand belongs: "*2", "()", "2^*3", "B3=".
    SetError(5);
    return;
  }
  Advance();
}

void Factor(Real48& Result);

void FunctionCall(Real48& Result) {
  if (ErrorFlag) return;
  // The look-up that NextToken made for this very token found the index
  // and left LookupName as LookupFunction (Token) would leave it.
  const std::int16_t index = FoundFunction;
  FunctionIndex = index;
  Compiling->called = true;
  Advance();
  Factor(Result);
  if (ErrorFlag) return;
  const std::int16_t code = FunctionResult(index, Result);
  if (code != 0) {
    SetError(code);
    return;
  }
  CompileUnary(Step::Function, index, Result);
}

void Factor(Real48& Result) {
  if (ErrorFlag) return;
  if (TokenIs(')') && !ParenOpened) {
    SetError(2);
    return;
  }
  ParenOpened = false;
  if (TokenIs('(')) {
    ParenOpened = true;
    Advance();
    Expression(Result);
    if (ErrorFlag) return;
    if (!TokenIs(')')) {
      SetError(2);
      return;
    }
    Advance();
  } else if (TokenKind == FunctionToken) {
    FunctionCall(Result);
  } else {
    Operand(Result);
  }
}

void SignedFactor(Real48& Result) {
  if (ErrorFlag) return;
  char sign = 0;
  if (TokenKind == OperatorToken && (TokenIs('+') || TokenIs('-'))) {
    sign = Token[1];
    Advance();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
  }
  Factor(Result);
  if (ErrorFlag) return;
  if (sign == '-') {
    if (!Result.IsZero()) Result = -Result;
    CompileUnary(Step::Negate, 0, Result);
  }
}

void PowerTerm(Real48& Result) {
  if (ErrorFlag) return;
  SignedFactor(Result);
  if (ErrorFlag) return;
  if (TokenIs('^')) {
    Advance();
    const int right_start = Compiling->count;
    Real48 right;
    PowerTerm(right);
    if (ErrorFlag) return;
    ApplyInParser('^', Result, right);
    if (!ErrorFlag) CompileOperator(Step::Raise, Result, right_start);
  }
}

void Term(Real48& Result) {
  if (ErrorFlag) return;
  PowerTerm(Result);
  while (!ErrorFlag && (TokenIs('*') || TokenIs('/'))) {
    char op = Token[1];
    Advance();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
    const int right_start = Compiling->count;
    Real48 right;
    PowerTerm(right);
    if (ErrorFlag) return;
    ApplyInParser(op, Result, right);
    if (!ErrorFlag)
      CompileOperator(op == '*' ? Step::Multiply : Step::Divide, Result, right_start);
  }
}

void Expression(Real48& Result) {
  if (ErrorFlag) return;
  Term(Result);
  while (!ErrorFlag && (TokenIs('+') || TokenIs('-'))) {
    char op = Token[1];
    Advance();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
    const int right_start = Compiling->count;
    Real48 right;
    Term(right);
    if (ErrorFlag) return;
    ApplyInParser(op, Result, right);
    if (!ErrorFlag)
      CompileOperator(op == '+' ? Step::Add : Step::Subtract, Result, right_start);
  }
}

void Statement(Real48& Result) {
  if (ErrorFlag) return;
  ParenOpened = false;
  if (TokenKind == IdentifierToken) {
    ShortString<40> kept_token = Token;
    TokenKinds kept_kind = TokenKind;
    int target = 0;
    // Tested before it is known whether "=" follows, so a formula that only
    // reads this cell must pass the test too.
    if (!TestWriteTarget(Token, target)) return;
    Advance();
    if (ErrorFlag) return;
    if (TokenIs('=')) {
      Advance();
      Expression(Result);
      if (!ErrorFlag) {
        Cells[target].Value = Result;
        Compiling->assign_record = target;
      }
      return;
    }
    UngetToken();
    Token = kept_token;
    TokenKind = kept_kind;
  }
  Expression(Result);
}

}  // namespace

std::int64_t PowerCount(Real48 Exponent) {
  const double magnitude = std::fabs(Exponent.ToDouble());
  if (magnitude < static_cast<double>(kHugeCount)) return static_cast<std::int64_t>(magnitude);
  return kHugeCount;
}

bool RaiseToCount(Real48 Base, std::int64_t Count, Real48& Out) {
  if (Base == kOne || Base == -kOne) {
    Out = (Count % 2 == 0) ? kOne : Base;
    return true;
  }
  if (Count >= kStepwiseCounts) return PowerBySquaring(Base, Count, Out);
  Real48 result = Base;
  for (std::int64_t i = 1; i < Count; ++i) {
    if (!Real48::TryMul(result, Base, result)) return false;
    if (result.IsZero()) break;  // it stays 0
  }
  Out = result;
  return true;
}

std::int16_t PowerResult(Real48 Base, Real48 Exponent, Real48& Out) {
  if (Exponent.IsZero()) {
    Out = kOne;
    return 0;
  }
  const std::int64_t count = PowerCount(Exponent);
  Real48 result = Base;
  // Whether the power left the range.
  const bool beyond = count >= 2 && !RaiseToCount(Base, count, result);

  if (Exponent.ToDouble() > 0.0) {
    if (beyond) {
      Out = Base;
      return 7;
    }
    Out = result;
    return 0;
  }
  // A negative exponent: the reciprocal of the power. A power past the top
  // of the range may still have a reciprocal within it (2^-127 is about
  // 5.88e-39), so it is taken from the power kept beyond the range; a
  // reciprocal below the range is 0, as every too small result.
  if (beyond) {
    const WidePower p = WideRaise(Base, count);
    const Real48 inverse = kOne / p.fraction;  // 0.5 to 1
    const double exact =
        p.twos > 1000 ? 0.0 : std::ldexp(inverse.ToDouble(), -static_cast<int>(p.twos));
    if (!Real48::TryFromDouble(exact, Out)) Out = Real48();
    return 0;
  }
  if (result.IsZero()) {
    // Zero itself has no reciprocal; a power that only became 0 for being
    // too small has one too large for Real48.
    Out = Real48();
    return Base.IsZero() ? 4 : 7;
  }
  if (!Real48::TryDiv(kOne, result, Out)) {
    Out = result;
    return 7;
  }
  return 0;
}

void ApplyOperator(char Op, Real48& Left, Real48 Right) {
  if (ErrorFlag) return;
  Real48 r;
  const std::int16_t code = OperatorResult(Op, Left, Right, r);
  if (code != 0) {
    SetError(code);
    return;
  }
  Left = r;
}

Real48 Power(Real48 Base, Real48 Exponent) {
  if (ErrorFlag) return Base;
  Real48 r;
  const std::int16_t code = PowerResult(Base, Exponent, r);
  if (code != 0) SetError(code);
  return r;
}

namespace {

// True when Result is the Value of one of the cells: the parser then writes
// its partial values into that cell as it goes, which later reads of the
// cell see, and only the reading of the text does that.
bool ResultInCells(const Real48& Result) {
  const auto at = reinterpret_cast<std::uintptr_t>(&Result);
  const auto first = reinterpret_cast<std::uintptr_t>(Cells.data());
  const auto past = reinterpret_cast<std::uintptr_t>(Cells.data() + Cells.size());
  return at >= first && at < past;
}

bool Keeping = true;

}  // namespace

void KeepFormulas(bool Keep) {
  Keeping = Keep;
}

void Evaluate(Real48& Result) {
  if (ErrorFlag || !Keeping || ResultInCells(Result)) {
    // Nothing to gain (an error stands, so nothing is read), keeping
    // switched off, or nothing the compiled steps would do the same way.
    NextToken();
    if (!Token.Empty()) Statement(Result);
    return;
  }
  int slot = -1;
  if (RunCompiled(Result, ParenOpened, slot)) return;
  if (slot < 0 && !SeenBefore()) {
    // The first time this text comes: only read.
    NextToken();
    if (!Token.Empty()) Statement(Result);
    return;
  }
  StartCompiling();
  Advance();
  if (!Token.Empty()) Statement(Result);
  if (!ErrorFlag) {
    KeepCompiled(ParenOpened, slot);
  } else {
    Recording = false;
  }
}

void TranslateFormula(ShortString<40> Source, ShortString<40>& Target) {
  FormulaPos = 1;
  Target = "";
  Formula = Source;
  Formula.Append('$');
  for (;;) {
    while (IsBlank(FormulaChar(FormulaPos))) ++FormulaPos;
    if (FormulaChar(FormulaPos) == '$') break;
    ErrorFlag = false;
    NextToken();
    if (TokenKind == IdentifierToken && !(Token == "X" || Token == "x")) ErrorFlag = true;
    if (TokenKind == FunctionToken) FunctionIndex = FoundFunction;
    if (TokenKind == NoToken) ErrorFlag = true;
    if (ErrorFlag) break;
    if (TokenKind == IdentifierToken) Token.Append('1');
    Target += Token;
  }
}
