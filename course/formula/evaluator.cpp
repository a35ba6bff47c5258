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
#include "course/formula/evaluator.h"

#include <cmath>

#include "course/formula/cells.h"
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
  return Token.Length() > 0 && Token[1] == c;
}

// An operator token other than "(" and ")": not allowed where an operand
// must follow.
inline bool MisplacedOperator() {
  return TokenKind == OperatorToken && !TokenIs('(') && !TokenIs(')');
}

void Expression(Real48& Result);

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

void Operand(Real48& Result) {
  if (ErrorFlag) return;
  if (TokenKind == NumberToken) {
    if (!NumberValue(Token, Result)) {
      SetError(5);
      return;
    }
  } else if (TokenKind == IdentifierToken) {
    Real48 value = CellValue(Token);
    if (ErrorFlag) return;
    Result = value;
  } else {
    // An operator where an operand belongs: "*2", "()", "2^*3", "B3=".
    SetError(5);
    return;
  }
  NextToken();
}

void Factor(Real48& Result);

void FunctionCall(Real48& Result) {
  if (ErrorFlag) return;
  std::int16_t index = 0;
  LookupFunction(Token, index);
  FunctionIndex = index;
  NextToken();
  Factor(Result);
  if (ErrorFlag) return;
  Real48 r;
  switch (index) {
    case 1:
      Result = Sin(Result);
      break;
    case 2:
      Result = Cos(Result);
      break;
    case 3:
      Result = ArcTan(Result);
      break;
    case 4:
      if (!TryExp(Result, r)) {
        SetError(7);
        return;
      }
      Result = r;
      break;
    case 5:
      if (!TryLn(Result, r)) {
        SetError(6);
        return;
      }
      Result = r;
      break;
    case 6:  // base-10 logarithm
      if (Result.ToDouble() <= 0.0) {
        SetError(6);
        return;
      }
      Result = Real48::FromDouble(std::log10(Result.ToDouble()));
      break;
    case 7:
      if (!TrySqrt(Result, r)) {
        SetError(6);
        return;
      }
      Result = r;
      break;
    default:  // "RAD(" and "DEG(" never come out of the tokenizer
      break;
  }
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
    NextToken();
    Expression(Result);
    if (ErrorFlag) return;
    if (!TokenIs(')')) {
      SetError(2);
      return;
    }
    NextToken();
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
    NextToken();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
  }
  Factor(Result);
  if (ErrorFlag) return;
  if (sign == '-' && !Result.IsZero()) Result = -Result;
}

void PowerTerm(Real48& Result) {
  if (ErrorFlag) return;
  SignedFactor(Result);
  if (ErrorFlag) return;
  if (TokenIs('^')) {
    NextToken();
    Real48 right;
    PowerTerm(right);
    if (ErrorFlag) return;
    ApplyOperator('^', Result, right);
  }
}

void Term(Real48& Result) {
  if (ErrorFlag) return;
  PowerTerm(Result);
  while (!ErrorFlag && (TokenIs('*') || TokenIs('/'))) {
    char op = Token[1];
    NextToken();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
    Real48 right;
    PowerTerm(right);
    if (ErrorFlag) return;
    ApplyOperator(op, Result, right);
  }
}

void Expression(Real48& Result) {
  if (ErrorFlag) return;
  Term(Result);
  while (!ErrorFlag && (TokenIs('+') || TokenIs('-'))) {
    char op = Token[1];
    NextToken();
    if (ErrorFlag) return;
    if (MisplacedOperator()) {
      SetError(5);
      return;
    }
    Real48 right;
    Term(right);
    if (ErrorFlag) return;
    ApplyOperator(op, Result, right);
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
    NextToken();
    if (ErrorFlag) return;
    if (TokenIs('=')) {
      NextToken();
      Expression(Result);
      if (!ErrorFlag) Cells[target].Value = Result;
      return;
    }
    UngetToken();
    Token = kept_token;
    TokenKind = kept_kind;
  }
  Expression(Result);
}

}  // namespace

void ApplyOperator(char Op, Real48& Left, Real48 Right) {
  if (ErrorFlag) return;
  Real48 r;
  bool in_range = true;
  switch (Op) {
    case '+':
      in_range = Real48::TryAdd(Left, Right, r);
      break;
    case '-':
      in_range = Real48::TrySub(Left, Right, r);
      break;
    case '*':
      in_range = Real48::TryMul(Left, Right, r);
      break;
    case '/':
      if (Right.IsZero()) {
        SetError(4);
        return;
      }
      in_range = Real48::TryDiv(Left, Right, r);
      break;
    case '^':
      r = Power(Left, Right);
      if (ErrorFlag) return;
      break;
    default:
      return;
  }
  if (!in_range) {
    SetError(7);
    return;
  }
  Left = r;
}

Real48 Power(Real48 Base, Real48 Exponent) {
  if (ErrorFlag) return Base;
  if (Exponent.IsZero()) return kOne;

  std::int64_t count = 0;
  if (!TryTrunc(Abs(Exponent), count) || count > kHugeCount) count = kHugeCount;

  Real48 result = Base;
  bool beyond = false;  // the power left the range
  if (count >= 2) {
    if (Base == kOne || Base == -kOne) {
      result = (count % 2 == 0) ? kOne : Base;
    } else if (count < kStepwiseCounts) {
      for (std::int64_t i = 1; i < count; ++i) {
        if (!Real48::TryMul(result, Base, result)) {
          beyond = true;
          break;
        }
        if (result.IsZero()) break;  // it stays 0
      }
    } else {
      beyond = !PowerBySquaring(Base, count, result);
    }
  }

  if (Exponent.ToDouble() > 0.0) {
    if (beyond) {
      SetError(7);
      return Base;
    }
    return result;
  }
  // A negative exponent: the reciprocal of the power.
  if (beyond) return Real48();  // too small for Real48
  if (result.IsZero()) {
    // Zero itself has no reciprocal; a power that only became 0 for being
    // too small has one too large for Real48.
    SetError(Base.IsZero() ? 4 : 7);
    return Real48();
  }
  Real48 r;
  if (!Real48::TryDiv(kOne, result, r)) {
    SetError(7);
    return result;
  }
  return r;
}

void Evaluate(Real48& Result) {
  NextToken();
  if (!Token.Empty()) Statement(Result);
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
