// The compiled form of formulas already evaluated, which lets Evaluate skip
// reading the text again when the same formula comes back (the graph screen
// evaluates one formula for every column of the screen, the table screen the
// same formulas each time it recomputes).
//
// While the parser computes a formula it also writes down, in the order it
// does them, the steps of the computation: push a number, push the value of a
// cell, negate, apply an operator, apply a function. When the evaluation ends
// without an error, those steps are kept together with everything the
// evaluation started from (the text of Formula, FormulaPos and the two check
// switches) and everything the reading of the text left behind (Token,
// TokenKind, FormulaPos, FoundFunction, LookupName, FunctionIndex and the
// parser's ParenOpened).
//
// When Evaluate starts from exactly the same text, position and switches, it
// runs the kept steps over the current values of the cells and then sets
// those globals as the reading would have. The steps only read the cells and
// compute in locals, so when one of them meets an error (a division by zero,
// a result out of range, an argument out of the domain, which depend on the
// values of the cells) nothing has been changed yet, and Evaluate reads the
// text as usual: the error and every global come out exactly as before.
// Evaluate also reads the text when an error already stands (there is nothing
// to compute) and when its Result is the Value of a cell (the parser then
// writes partial values into that cell, which later reads of it see).
//
// The reading of a text depends on nothing else: cell values only decide
// whether an operation meets an error, and the bytes of Token and LookupName
// past the positions the reading writes keep whatever they held, here as
// there.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "common/types/real48.h"
#include "common/types/short_string.h"
#include "course/formula/tokenizer.h"

// One step of a compiled formula, over a stack of values. An operator takes
// its left operand from the top of the stack and leaves its result there; its
// right operand is popped from the stack, or, when it is a number or a cell
// on its own, taken straight from the step (the ...Number and ...Cell forms).
enum class Step : std::uint8_t {
  Number,    // push `value`
  Cell,      // push the value of Cells[record]
  Negate,    // the top value changes sign (zero stays zero)
  Function,  // the top value becomes the function `function` of it
  // Each operator in its three forms, in this order.
  Add,
  AddNumber,
  AddCell,
  Subtract,
  SubtractNumber,
  SubtractCell,
  Multiply,
  MultiplyNumber,
  MultiplyCell,
  Divide,
  DivideNumber,
  DivideCell,
  Raise,
  RaiseNumber,
  RaiseCell,
  // A power by a number whose integer part `count` is 2 or more: the top
  // value is multiplied by itself to `count` factors, as Power does.
  RaiseCount,
  // The same for a count of 2: one product of the top value with itself
  // (for 1 and -1 Power gives 1, which is that product too).
  Square,
  // `value` minus the top value, and `value` divided by it: a number alone
  // as the left operand of a computed right one, whose steps then come
  // first. (A number on the left of "+" or "*" becomes AddNumber or
  // MultiplyNumber: the rounded sum and product do not depend on the
  // order.)
  NumberMinus,
  NumberOver,
  // MultiplyNumber by a number of at most 13 significant bits: the exact
  // product of a Real48 (40 bits) and that number fits in a double, so the
  // double product is the exact one, and rounding it is all there is to do.
  MultiplyShort,
};

struct Instruction {
  Step step = Step::Number;
  std::uint8_t function = 0;
  std::int16_t record = 0;
  std::int32_t count = 0;
  Real48 value;
};

// A text of 40 characters gives at most 40 steps: every step takes at least
// one character of its own.
inline constexpr int kMaxSteps = 48;

// The characters that the reading wrote into Token or LookupName, as five
// words of eight characters and the masks of the characters written in
// them, so that they are put back without touching the characters after
// them.
struct WrittenChars {
  std::uint8_t len = 0;
  std::uint8_t words = 0;  // the words with characters taken, the first ones
  std::array<std::uint64_t, 5> bits{};
  std::array<std::uint64_t, 5> mask{};
};

// A compiled formula: written down by the evaluation in progress, then kept.
struct CompiledFormula {
  // How the evaluation started: the text of Formula (its characters up to
  // its length, as WrittenChars takes them), the position and the switches.
  WrittenChars formula;
  std::int16_t start_pos = 0;
  bool no_cell_check = false;
  bool no_row_check = false;

  // The computation; more than kMaxSteps steps are not kept.
  int count = 0;
  std::array<Instruction, kMaxSteps> code;
  int assign_record = -1;  // the record an assignment writes, -1 for none

  // Noted as the evaluation goes: only the first token_width characters of
  // Token and word_width of LookupName are written (word_width 0: no word
  // was looked up, and FoundFunction and LookupName are untouched), and
  // whether a function was called (which sets FunctionIndex).
  int token_width = 0;
  int word_width = 0;
  bool called = false;

  // What the reading of the text left behind, taken when it is kept.
  WrittenChars token;
  TokenKinds token_kind = NoToken;
  std::int16_t formula_pos = 0;
  std::int16_t found_function = 0;
  WrittenChars lookup_name;
  std::int16_t function_index = 0;
  bool paren_opened = false;
};

// How many compiled formulas are kept at most; a new one takes the place of
// the one kept longest ago.
inline constexpr int kKeptFormulas = 8;

// The formula being compiled by the evaluation in progress: a spare place
// beside the kept ones, which takes the place of a kept one when it is kept.
extern CompiledFormula* Compiling;

// True while the evaluation in progress writes its steps down: from
// StartCompiling to its end. An evaluation that will not be kept (one that
// starts with an error standing or whose Result is a cell, and every one
// while keeping is switched off) writes nothing.
extern bool Recording;

// Starts the compilation of the evaluation about to begin from Formula,
// FormulaPos and the switches.
void StartCompiling();

inline void CompileStep(Step step, int function = 0, int record = 0, Real48 value = Real48()) {
  if (!Recording) return;
  CompiledFormula& f = *Compiling;
  if (f.count < kMaxSteps) {
    Instruction& in = f.code[f.count];
    in.step = step;
    in.function = static_cast<std::uint8_t>(function);
    in.record = static_cast<std::int16_t>(record);
    in.value = value;
  }
  ++f.count;
}

// A step on the top value alone (Negate, or Function with `function`);
// `result` is the value the parser computed. On a number alone it folds
// into that number: with no cell in it, it gives that value without an
// error every time.
void CompileUnary(Step step, int function, Real48 result);

// An operator step, given in its plain form (Add, Subtract, Multiply,
// Divide or Raise); `result` is the value the parser computed. The steps of
// the right operand end with the one that gives its value, so when that last
// step pushes a number or a cell, the right operand is that number or cell
// alone, and the two steps become one; when the left operand is a number
// alone too, both fold into the number `result`. `right_start` is the
// number of steps there were when the right operand began: when the one
// before it pushes a number, that number is the whole left operand, and it
// moves into the operator's step.
void CompileOperator(Step step, Real48 result, int right_start);

// Called after each NextToken of the evaluation: notes how far the token
// reached into Token and, for a word, into LookupName.
inline void NoteToken() {
  if (!Recording) return;
  CompiledFormula& f = *Compiling;
  if (Token.len > f.token_width) f.token_width = Token.len;
  if ((TokenKind == IdentifierToken || TokenKind == FunctionToken) && Token.len > f.word_width) {
    f.word_width = Token.len;
  }
}

// After an evaluation that ended without an error: keeps the compiled
// formula, in place of the one in `slot` (from RunCompiled) when that is not
// -1. `paren_opened` is the parser's ParenOpened as the evaluation left it.
void KeepCompiled(bool paren_opened, int slot);

// Runs the kept formula that starts from Formula, FormulaPos and the
// switches, if there is one. True when its steps ran without an error:
// Result, the assigned cell and the globals are then set as reading the text
// would set them, and `paren_opened` receives the parser's ParenOpened.
// False when no kept formula matches or a step met an error: nothing has
// been changed, and `slot` tells which kept formula matched (-1 for none).
bool RunCompiled(Real48& Result, bool& paren_opened, int& slot);

// After a RunCompiled that found no kept formula: whether this start was
// met not long ago. A text is compiled the second time it comes: the first
// time it is only read, so that texts that come once (a table of more
// formulas than are kept, computed over and over) cost no more than reading
// them. The first time is noted here.
bool SeenBefore();

// The computations that the parser and the compiled steps share, so that
// both give the same results to the bit (the first three defined with the
// parser, in evaluator.cpp). Each returns the code of the error it meets, 0
// for none.

// Out becomes what Power returns, also on an error.
std::int16_t PowerResult(Real48 Base, Real48 Exponent, Real48& Out);
// The count of factors of a power: the integer part of the magnitude of
// Exponent, held at a bound beyond which every count gives the same result.
std::int64_t PowerCount(Real48 Exponent);
// Base multiplied by itself to Count factors (2 or more) into Out; false when
// the power leaves the range.
bool RaiseToCount(Real48 Base, std::int64_t Count, Real48& Out);
// Value becomes function `Index` of it; untouched on an error. Here, so
// that the run of the compiled steps has it without a call.
inline std::int16_t FunctionResult(int Index, Real48& Value) {
  Real48 r;
  switch (Index) {
    case 1:
      Value = Sin(Value);
      return 0;
    case 2:
      Value = Cos(Value);
      return 0;
    case 3:
      Value = ArcTan(Value);
      return 0;
    case 4:
      if (!TryExp(Value, r)) return 7;
      Value = r;
      return 0;
    case 5:
      if (!TryLn(Value, r)) return 6;
      Value = r;
      return 0;
    case 6:  // base-10 logarithm
      if (Value.ToDouble() <= 0.0) return 6;
      Value = Real48::FromDouble(std::log10(Value.ToDouble()));
      return 0;
    case 7:
      if (!TrySqrt(Value, r)) return 6;
      Value = r;
      return 0;
    default:  // "RAD(" and "DEG(" never come out of the tokenizer
      return 0;
  }
}

// Out becomes Left Op Right (Left for an unknown Op); untouched on an error,
// except by "^", which gives it what Power returns.
inline std::int16_t OperatorResult(char Op, Real48 Left, Real48 Right, Real48& Out) {
  switch (Op) {
    case '+':
      return Real48::TryAdd(Left, Right, Out) ? 0 : 7;
    case '-':
      return Real48::TrySub(Left, Right, Out) ? 0 : 7;
    case '*':
      return Real48::TryMul(Left, Right, Out) ? 0 : 7;
    case '/':
      if (Right.IsZero()) return 4;
      return Real48::TryDiv(Left, Right, Out) ? 0 : 7;
    case '^':
      return PowerResult(Left, Right, Out);
    default:
      Out = Left;
      return 0;
  }
}
