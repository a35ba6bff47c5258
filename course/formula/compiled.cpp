// The kept compiled formulas: a few slots, the one used last tried first,
// filled in turn (so a new formula takes the place of the one kept longest
// ago), and the run of their steps. See compiled.h for what is kept and why a
// run leaves the same state as reading the text.
#include "course/formula/compiled.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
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

// The mask of the first `count` characters (0 to 8) of a word of eight.
std::uint64_t FirstChars(int count) {
  if (count >= 8) return ~std::uint64_t{0};
  if (count <= 0) return 0;
  return std::endian::native == std::endian::little ? (std::uint64_t{1} << (8 * count)) - 1
                                                    : ~(~std::uint64_t{0} >> (8 * count));
}

// The first `width` characters of `s` and its length.
void Capture(const ShortString<40>& s, int width, WrittenChars& w) {
  w.len = s.len;
  w.words = static_cast<std::uint8_t>((std::max(width, 0) + 7) / 8);
  for (int i = 0; i < 5; ++i) {
    std::uint64_t word;
    std::memcpy(&word, s.chars.data() + 8 * i, 8);
    w.mask[i] = FirstChars(width - 8 * i);
    w.bits[i] = word & w.mask[i];
  }
}

// Puts back what Capture took. The characters taken are the first ones, so
// the words after them are left as they were.
inline void PutBack(const WrittenChars& w, ShortString<40>& s) {
  const int words = std::min<int>(w.words, 5);  // never more, as Capture counts them
  for (int i = 0; i < words; ++i) {
    char* at = s.chars.data() + 8 * i;
    std::uint64_t bits;
    std::memcpy(&bits, at, 8);
    bits = (bits & ~w.mask[i]) | w.bits[i];
    std::memcpy(at, &bits, 8);
  }
  s.len = w.len;
}

// A short digest of where an evaluation starts: the text of Formula up to its
// length, FormulaPos and the two switches. Two starts with different digests
// differ; with the same digest they are compared in full. The text is taken
// as five words of eight characters, the characters past its length masked
// off, so the digest never depends on what lies past the text.
std::uint64_t StartDigest() {
  const int len = Formula.len;
  std::uint64_t h = static_cast<std::uint64_t>(len) |
                    static_cast<std::uint64_t>(static_cast<std::uint16_t>(FormulaPos)) << 8 |
                    static_cast<std::uint64_t>(NoCellCheck) << 24 |
                    static_cast<std::uint64_t>(NoRowCheck) << 25;
  // Each word times its own odd constant, the products apart from each
  // other so that they are worked out side by side, then mixed once.
  constexpr std::array<std::uint64_t, 5> kFactors = {
      0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0xD6E8FEB86659FD93u,
      0xFF51AFD7ED558CCDu};
  const char* chars = Formula.chars.data();
  std::uint64_t mixed = 0;
  for (int i = 0; i < 5; ++i) {
    std::uint64_t word;
    std::memcpy(&word, chars + 8 * i, 8);
    mixed ^= (word & FirstChars(len - 8 * i)) * kFactors[i];
  }
  h = (h ^ mixed ^ (mixed >> 31)) * 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}

// The digest of each slot's start, beside each other so that a look-up runs
// over them in one sweep.
std::array<std::uint64_t, kSlots> SlotDigest{};
std::uint64_t CompilingDigest = 0;  // of the evaluation being compiled

// The digests of the last starts met for the first time, filled in turn;
// an empty entry holds kNoDigest. A start whose digest happens to equal
// another's, or kNoDigest, is compiled a time too early: only the speed
// differs.
constexpr int kSeen = 2 * kKeptFormulas;
constexpr std::uint64_t kNoDigest = ~std::uint64_t{0};
std::array<std::uint64_t, kSeen> SeenDigest = [] {
  std::array<std::uint64_t, kSeen> t{};
  t.fill(kNoDigest);
  return t;
}();
int NextSeen = 0;

// The same text as `kept`: the same length and the same characters up to
// it, compared eight at a time with the characters past it masked off by
// the masks kept with it.
inline bool SameText(const WrittenChars& kept, const ShortString<40>& s) {
  if (kept.len != s.len) return false;
  // Written out, as the loop over the five words would not be unrolled.
  const char* chars = s.chars.data();
  auto differs = [&](int i) {
    std::uint64_t word;
    std::memcpy(&word, chars + 8 * i, 8);
    return (word & kept.mask[i]) ^ kept.bits[i];
  };
  return (differs(0) | differs(1) | differs(2) | differs(3) | differs(4)) == 0;
}

inline bool StartsHere(const CompiledFormula& f) {
  return f.start_pos == FormulaPos && f.no_cell_check == NoCellCheck &&
         f.no_row_check == NoRowCheck && SameText(f.formula, Formula);
}

// The slot kept for this start, or -1; `digest` becomes its digest.
int FindSlot(std::uint64_t& digest) {
  // The formula used last is the likeliest: compared at once, before the
  // digest is worked out.
  if (KeptCount > 0 && StartsHere(Kept(LastUsed))) {
    digest = SlotDigest[LastUsed];
    return LastUsed;
  }
  digest = StartDigest();
  // The last slot with this digest, found without a branch for each; two
  // slots with the same digest are rare, and then each is compared.
  int found = -1;
  int matches = 0;
  for (int i = 0; i < KeptCount; ++i) {
    const bool match = SlotDigest[i] == digest;
    found = match ? i : found;
    matches += match;
  }
  if (found < 0 || found == LastUsed) return -1;
  if (matches == 1) return StartsHere(Kept(found)) ? found : -1;
  for (int i = 0; i < KeptCount; ++i) {
    if (SlotDigest[i] == digest && i != LastUsed && StartsHere(Kept(i))) return i;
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

// What each step needs on the stack and how it changes the count of values
// there.
struct StackUse {
  std::int8_t needs;
  std::int8_t change;
};
constexpr std::array<StackUse, static_cast<int>(Step::MultiplyShort) + 1> MakeStackUse() {
  std::array<StackUse, static_cast<int>(Step::MultiplyShort) + 1> t{};
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    const Step step = static_cast<Step>(i);
    if (step == Step::Number || step == Step::Cell) {
      t[i] = {0, 1};
    } else if (step >= Step::Add && step <= Step::RaiseCell && RightForm(step) == 0) {
      t[i] = {2, -1};
    } else {
      t[i] = {1, 0};
    }
  }
  return t;
}
constexpr auto kStackUse = MakeStackUse();

// True when the steps take their operands from the stack as they should and
// leave exactly one value, which is what the parser gives for any formula it
// completes; checked once, when a formula is kept.
bool WellFormed(const CompiledFormula& f) {
  int depth = 0;
  bool short_of_values = false;
  for (int i = 0; i < f.count; ++i) {
    const StackUse use = kStackUse[static_cast<int>(f.code[i].step)];
    short_of_values |= depth < use.needs;
    depth += use.change;
  }
  return !short_of_values && depth == 1;
}

// A place on the stack of values, left unset until a step stores into it
// (the steps never read a place before storing into it).
union StackSlot {
  StackSlot() {}
  Real48 value;
};

// The step that multiplies the top value by `number`: MultiplyShort when
// the number has at most 13 significant bits (the lowest 40 of its double's
// 52 fraction bits are 0), MultiplyNumber otherwise.
Step MultiplyBy(Real48 number) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number.ToDouble());
  return (bits & ((std::uint64_t{1} << 40) - 1)) == 0 ? Step::MultiplyShort : Step::MultiplyNumber;
}

// The Real48 nearest to `exact`, a double that is the exact result of an
// operation, ties to the even fraction, as Real48 rounds: done on the bits,
// without a branch on the tie. False (`out` untouched) when the result is
// not clear inside the range, whose ends Real48's own rounding handles.
static_assert(sizeof(Real48) == sizeof(double) && std::is_trivially_copyable_v<Real48>);
inline bool RoundExact(double exact, Real48& out) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(exact);
  // Of the 52 fraction bits the top 39 stay. Adding 0xFFF and the lowest
  // bit that stays carries into it exactly when the 13 bits below are more
  // than a half, or a half and that bit is 1 (the even one is kept); a
  // carry out of the fraction raises the exponent, as it should.
  bits = (bits + 0xFFF + ((bits >> 13) & 1)) & ~std::uint64_t{0x1FFF};
  // Magnitudes 2^-128 to below 2^127 (biased exponents 895 to 1149), as in
  // Real48; zero falls outside too.
  const std::uint64_t biased = (bits >> 52) & 0x7FF;
  if (biased - 895 > 1149 - 895) return false;
  // A Real48 keeps exactly the double of its value (real48.h), and this
  // one is a Real48 value: 40 significant bits, inside the range.
  out = std::bit_cast<Real48>(bits);
  return true;
}

// Out becomes A + B, as Real48::TryAdd gives it. The exponents of two
// Real48 values at most 12 apart give a sum of at most 53 significant bits,
// which the double sum holds exactly, and RoundExact rounds it. Further
// apart, the double sum may be rounded already: where its 13 bits below a
// Real48's are exactly a half, the side the exact sum lies on decides, and
// TryAdd works that out; anywhere else the rounding of the double sum is
// the same, a half or not, and RoundExact does it.
inline bool Sum(Real48 A, Real48 B, Real48& out) {
  const double sum = A.ToDouble() + B.ToDouble();
  const int apart = static_cast<int>((std::bit_cast<std::uint64_t>(A.ToDouble()) >> 52) & 0x7FF) -
                    static_cast<int>((std::bit_cast<std::uint64_t>(B.ToDouble()) >> 52) & 0x7FF);
  const bool half = (std::bit_cast<std::uint64_t>(sum) & 0x1FFF) == 0x1000;
  const bool close = static_cast<unsigned>(apart + 12) <= 24;
  if (half & !close) return Real48::TryAdd(A, B, out);
  return RoundExact(sum, out) || Real48::TryAdd(A, B, out);
}

// Powers of up to this many factors are multiplied out in RunCompiled.
constexpr int kInlineCount = 8;

// Left becomes Left op Right; false on an error. Each is the case of
// OperatorResult for its operator, written out so that the run of the steps
// needs no call and no switch on the operator.
inline bool Add(Real48 right, Real48& left) {
  return Sum(left, right, left);
}
inline bool Subtract(Real48 right, Real48& left) {
  return Sum(left, -right, left);  // as TrySub computes it
}
inline bool Multiply(Real48 right, Real48& left) {
  return Real48::TryMul(left, right, left);
}
inline bool Divide(Real48 right, Real48& left) {
  return Real48::TryDiv(left, right, left);  // false for a zero divisor too
}
inline bool Raise(Real48 right, Real48& left) {
  return PowerResult(left, right, left) == 0;
}

}  // namespace

CompiledFormula* Compiling = &Places[kSlots];
bool Recording = false;

void StartCompiling() {
  Recording = true;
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

void CompileUnary(Step step, int function, Real48 result) {
  if (!Recording) return;
  const int last = Compiling->count - 1;
  if (last >= 0 && last < kMaxSteps && Compiling->code[last].step == Step::Number) {
    Compiling->code[last].value = result;
    return;
  }
  CompileStep(step, function);
}

void CompileOperator(Step step, Real48 result, int right_start) {
  if (!Recording) return;
  const int last = Compiling->count - 1;
  if (last >= 0 && last < kMaxSteps) {
    Instruction& in = Compiling->code[last];
    if (in.step == Step::Number && last >= 1 && Compiling->code[last - 1].step == Step::Number) {
      // Both operands are numbers alone (a left operand whose steps end
      // with a push is that push alone).
      Compiling->code[last - 1].value = result;
      Compiling->count = last;
      return;
    }
    if (in.step == Step::Number) {
      // A power by a number above 0: Power(Base, number) is RaiseToCount
      // when the count is 2 or more. (A number folded from a negation can
      // be below 0.)
      const std::int64_t count =
          step == Step::Raise && in.value.ToDouble() > 0.0 ? PowerCount(in.value) : 0;
      if (count == 2) {
        in.step = Step::Square;
      } else if (count > 2 && count <= std::numeric_limits<std::int32_t>::max()) {
        in.step = Step::RaiseCount;
        in.count = static_cast<std::int32_t>(count);
      } else if (step == Step::Multiply) {
        in.step = MultiplyBy(in.value);
      } else {
        in.step = static_cast<Step>(static_cast<int>(step) + 1);
      }
      return;
    }
    if (in.step == Step::Cell) {
      if ((step == Step::Add || step == Step::Multiply) && right_start == last && last >= 1 &&
          Compiling->code[last - 1].step == Step::Number) {
        // A number alone times or plus a cell alone: the cell first and the
        // number in the operator's step, as the rounded sum and product do
        // not depend on the order.
        const Real48 number = Compiling->code[last - 1].value;
        Compiling->code[last - 1] = in;
        in = Instruction{};
        in.value = number;
        in.step = step == Step::Add ? Step::AddNumber : MultiplyBy(number);
        return;
      }
      in.step = static_cast<Step>(static_cast<int>(step) + 2);
      return;
    }
    const int left = right_start - 1;
    if (step != Step::Raise && left >= 0 && left < last &&
        Compiling->code[left].step == Step::Number) {
      // A number alone on the left of a computed right operand: the right
      // operand's steps move down over it, and the number goes into the
      // operator's step.
      const Real48 number = Compiling->code[left].value;
      std::copy(Compiling->code.begin() + left + 1, Compiling->code.begin() + last + 1,
                Compiling->code.begin() + left);
      Instruction& op = Compiling->code[last];
      op = Instruction{};
      op.value = number;
      op.step = step == Step::Add        ? Step::AddNumber
                : step == Step::Multiply ? MultiplyBy(number)
                : step == Step::Subtract ? Step::NumberMinus
                                         : Step::NumberOver;
      return;
    }
  }
  CompileStep(step);
}

void KeepCompiled(bool paren_opened, int slot) {
  Recording = false;
  CompiledFormula& f = *Compiling;
  if (f.count > kMaxSteps || !WellFormed(f)) return;
  Capture(Formula, Formula.len, f.formula);  // which the evaluation has not changed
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
  SlotDigest[slot] = CompilingDigest;
  Compiling = &Places[SparePlace];
  LastUsed = slot;
}

bool RunCompiled(Real48& Result, bool& paren_opened, int& slot) {
  slot = FindSlot(CompilingDigest);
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
        if (!Add(stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::AddNumber:
        if (!Add(in->value, stack[top - 1].value)) return false;
        break;
      case Step::AddCell:
        if (!Add(Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Subtract:
        --top;
        if (!Subtract(stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::SubtractNumber:
        if (!Subtract(in->value, stack[top - 1].value)) return false;
        break;
      case Step::SubtractCell:
        if (!Subtract(Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Multiply:
        --top;
        if (!Multiply(stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::MultiplyNumber:
        if (!Multiply(in->value, stack[top - 1].value)) return false;
        break;
      case Step::MultiplyCell:
        if (!Multiply(Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Divide:
        --top;
        if (!Divide(stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::DivideNumber:
        if (!Divide(in->value, stack[top - 1].value)) return false;
        break;
      case Step::DivideCell:
        if (!Divide(Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::Raise:
        --top;
        if (!Raise(stack[top].value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseNumber:
        if (!Raise(in->value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseCell:
        if (!Raise(Cells[in->record].Value, stack[top - 1].value)) return false;
        break;
      case Step::RaiseCount: {
        Real48& v = stack[top - 1].value;
        if (in->count <= kInlineCount) {
          // The products RaiseToCount makes, here without a call: from 1
          // and -1 they give what it gives, and once the power has become 0
          // it stays 0.
          const Real48 base = v;
          for (int i = 1; i < in->count; ++i) {
            if (!Real48::TryMul(v, base, v)) return false;
          }
        } else if (!RaiseToCount(v, in->count, v)) {
          return false;
        }
        break;
      }
      case Step::NumberMinus: {
        Real48& v = stack[top - 1].value;
        if (!Sum(in->value, -v, v)) return false;
        break;
      }
      case Step::NumberOver: {
        Real48& v = stack[top - 1].value;
        if (v.IsZero() || !Real48::TryDiv(in->value, v, v)) return false;
        break;
      }
      case Step::Square: {
        Real48& v = stack[top - 1].value;
        if (!Multiply(v, v)) return false;
        break;
      }
      case Step::MultiplyShort: {
        Real48& v = stack[top - 1].value;
        if (!RoundExact(v.ToDouble() * in->value.ToDouble(), v) && !Multiply(in->value, v)) {
          return false;
        }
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

bool SeenBefore() {
  // All compared, without a branch for each.
  bool seen = false;
  for (std::uint64_t digest : SeenDigest) seen |= digest == CompilingDigest;
  if (seen) return true;
  SeenDigest[NextSeen] = CompilingDigest;
  NextSeen = (NextSeen + 1) % kSeen;
  return false;
}

void ClearFormulaCache() {
  SeenDigest.fill(kNoDigest);
  NextSeen = 0;
  KeptCount = 0;
  LastUsed = 0;
  NextSlot = 0;
}
