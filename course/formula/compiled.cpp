// The kept compiled formulas: a few slots, the one used last tried first,
// filled in turn (so a new formula takes the place of the one kept longest
// ago), and the run of their steps. See compiled.h for what is kept and why a
// run leaves the same state as reading the text.
#include "course/formula/compiled.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "course/formula/cells.h"
#include "course/formula/evaluator.h"

namespace {

// The kept formulas and a spare place, which the formula being compiled
// fills. Keeping it exchanges it with a slot's place, which becomes the
// spare one: nothing is copied.
constexpr int kSlots = kKeptFormulas;
std::array<CompiledFormula, kSlots + 1> Places;
constexpr std::array<int, kSlots> FirstPlaces() {
  std::array<int, kSlots> places{};
  for (int i = 0; i < kSlots; ++i) places[i] = i;
  return places;
}
std::array<int, kSlots> SlotPlace = FirstPlaces();  // the place of each slot
int SparePlace = kSlots;
int KeptCount = 0;  // slots 0 to KeptCount - 1 hold a formula
int LastUsed = 0;   // the slot that matched or was filled last
int NextSlot = 0;   // the slot the next new formula goes to

const CompiledFormula& Kept(int slot) {
  return Places[SlotPlace[slot]];
}

// The first `width` characters of `s` and its length. The words are put
// together from single characters: the reading has only just written them,
// one at a time.
void Capture(const ShortString<40>& s, int width, WrittenChars& w) {
  w.len = s.len;
  for (int i = 0; i < 5; ++i) {
    w.bits[i] = 0;
    w.mask[i] = 0;
  }
  for (int i = 0; i < width; ++i) {
    const int k = i % 8;
    const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
    w.bits[i / 8] |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s.chars[i])) << shift;
    w.mask[i / 8] |= std::uint64_t{0xFF} << shift;
  }
}

// Puts back what Capture took. The characters taken are the first ones, so
// the words after the first one with none taken (mask 0) are left as they
// were.
void PutBack(const WrittenChars& w, ShortString<40>& s) {
  for (int i = 0; i < 5 && w.mask[i] != 0; ++i) {
    char* at = s.chars.data() + 8 * i;
    std::uint64_t bits;
    std::memcpy(&bits, at, 8);
    bits = (bits & ~w.mask[i]) | w.bits[i];
    std::memcpy(at, &bits, 8);
  }
  s.len = w.len;
}

// The same text: the same length and the same characters up to it. A caller
// that stores the same text the same way leaves the bytes past it alike too,
// so the whole string is compared first, in one piece.
bool SameText(const ShortString<40>& a, const ShortString<40>& b) {
  if (a.len != b.len) return false;
  if (std::memcmp(&a, &b, sizeof a) == 0) return true;
  return std::memcmp(a.chars.data(), b.chars.data(), a.len) == 0;
}

bool StartsHere(const CompiledFormula& f) {
  return f.start_pos == FormulaPos && f.no_cell_check == NoCellCheck &&
         f.no_row_check == NoRowCheck && SameText(f.formula, Formula);
}

int FindSlot() {
  if (KeptCount == 0) return -1;
  if (StartsHere(Kept(LastUsed))) return LastUsed;
  for (int i = 0; i < KeptCount; ++i) {
    if (i != LastUsed && StartsHere(Kept(i))) return i;
  }
  return -1;
}

// Where the right operand of a step from Add to RaiseCell comes from: 0 the
// stack, 1 the step's number, 2 the step's cell.
constexpr int kFirstOperator = static_cast<int>(Step::Add);
static_assert(static_cast<int>(Step::RaiseCell) - kFirstOperator == 14);
constexpr int RightForm(Step step) {
  return (static_cast<int>(step) - kFirstOperator) % 3;
}

// True when the steps take their operands from the stack as they should and
// leave exactly one value, which is what the parser gives for any formula it
// completes; checked once, when a formula is kept.
bool WellFormed(const CompiledFormula& f) {
  int depth = 0;
  for (int i = 0; i < f.count; ++i) {
    const Step step = f.code[i].step;
    if (step == Step::Number || step == Step::Cell) {
      ++depth;
      continue;
    }
    if (depth < 1) return false;
    if (step >= Step::Add && step <= Step::RaiseCell && RightForm(step) == 0) {
      if (depth < 2) return false;
      --depth;
    }
  }
  return depth == 1;
}

// A place on the stack of values, left unset until a step stores into it
// (the steps never read a place before storing into it).
union StackSlot {
  StackSlot() {}
  Real48 value;
};

// Left becomes Left op Right; false on an error.
inline bool Apply(char op, Real48 right, Real48& left) {
  return OperatorResult(op, left, right, left) == 0;
}

}  // namespace

CompiledFormula* Compiling = &Places[kSlots];

void StartCompiling() {
  CompiledFormula& f = *Compiling;
  f.start_pos = FormulaPos;
  f.no_cell_check = NoCellCheck;
  f.no_row_check = NoRowCheck;
  f.count = 0;
  f.assign_record = -1;
  f.token_width = 0;
  f.word_width = 0;
  f.called = false;
}

void CompileOperator(Step step) {
  const int last = Compiling->count - 1;
  if (last >= 0 && last < kMaxSteps) {
    Instruction& in = Compiling->code[last];
    if (in.step == Step::Number) {
      // A power by a number: Power(Base, number) is RaiseToCount when the
      // count is 2 or more (the number is then above 0).
      const std::int64_t count = step == Step::Raise ? PowerCount(in.value) : 0;
      if (count == 2) {
        in.step = Step::Square;
      } else if (count > 2 && count <= std::numeric_limits<std::int32_t>::max()) {
        in.step = Step::RaiseCount;
        in.count = static_cast<std::int32_t>(count);
      } else {
        in.step = static_cast<Step>(static_cast<int>(step) + 1);
      }
      return;
    }
    if (in.step == Step::Cell) {
      in.step = static_cast<Step>(static_cast<int>(step) + 2);
      return;
    }
  }
  CompileStep(step);
}

void KeepCompiled(bool paren_opened, int slot) {
  CompiledFormula& f = *Compiling;
  if (f.count > kMaxSteps || !WellFormed(f)) return;
  f.formula = Formula;  // which the evaluation has not changed
  Capture(Token, f.token_width, f.token);
  f.token_kind = TokenKind;
  f.formula_pos = FormulaPos;
  f.found_function = FoundFunction;
  Capture(LookupName, f.word_width, f.lookup_name);
  f.function_index = FunctionIndex;
  f.paren_opened = paren_opened;
  if (slot < 0) {
    slot = NextSlot;
    NextSlot = (NextSlot + 1) % kSlots;
    if (KeptCount < kSlots) ++KeptCount;
  }
  std::swap(SlotPlace[slot], SparePlace);
  Compiling = &Places[SparePlace];
  LastUsed = slot;
}

bool RunCompiled(Real48& Result, bool& paren_opened, int& slot) {
  slot = FindSlot();
  if (slot < 0) return false;
  const CompiledFormula& f = Kept(slot);

  // The steps, over the current cells; at the first error nothing has been
  // changed yet.
  std::array<StackSlot, kMaxSteps> stack;
  int top = 0;  // values on the stack
  const Instruction* const end = f.code.data() + f.count;
  for (const Instruction* in = f.code.data(); in != end; ++in) {
    switch (in->step) {
      case Step::Number:
        stack[top++].value = in->value;
        break;
      case Step::Cell:
        stack[top++].value = Cells[in->record].Value;
        break;
      case Step::Negate: {
        Real48& v = stack[top - 1].value;
        if (!v.IsZero()) v = -v;
        break;
      }
      case Step::Function:
        if (FunctionResult(in->function, stack[top - 1].value) != 0) return false;
        break;
      case Step::Add:
        --top;
        if (!Apply('+', stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::AddNumber:
        if (!Apply('+', in->value, stack[top - 1].value)) return false;
        break;
      case Step::AddCell:
        if (!Apply('+', Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Subtract:
        --top;
        if (!Apply('-', stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::SubtractNumber:
        if (!Apply('-', in->value, stack[top - 1].value)) return false;
        break;
      case Step::SubtractCell:
        if (!Apply('-', Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Multiply:
        --top;
        if (!Apply('*', stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::MultiplyNumber:
        if (!Apply('*', in->value, stack[top - 1].value)) return false;
        break;
      case Step::MultiplyCell:
        if (!Apply('*', Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Divide:
        --top;
        if (!Apply('/', stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::DivideNumber:
        if (!Apply('/', in->value, stack[top - 1].value)) return false;
        break;
      case Step::DivideCell:
        if (!Apply('/', Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Raise:
        --top;
        if (!Apply('^', stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseNumber:
        if (!Apply('^', in->value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseCell:
        if (!Apply('^', Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseCount: {
        Real48& v = stack[top - 1].value;
        if (!RaiseToCount(v, in->count, v)) return false;
        break;
      }
      case Step::Square: {
        Real48& v = stack[top - 1].value;
        if (!Apply('*', v, v)) return false;
        break;
      }
    }
  }
  const Real48 value = stack[0].value;

  LastUsed = slot;
  Result = value;
  if (f.assign_record >= 0) Cells[f.assign_record].Value = value;
  PutBack(f.token, Token);
  TokenKind = f.token_kind;
  FormulaPos = f.formula_pos;
  if (f.word_width > 0) {
    FoundFunction = f.found_function;
    PutBack(f.lookup_name, LookupName);
  }
  if (f.called) FunctionIndex = f.function_index;
  paren_opened = f.paren_opened;
  return true;
}

void ClearFormulaCache() {
  KeptCount = 0;
  LastUsed = 0;
  NextSlot = 0;
}
