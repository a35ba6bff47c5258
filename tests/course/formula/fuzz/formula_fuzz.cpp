// libFuzzer target for the formula evaluator.
//
// Input: one byte of settings, then the formula text (cut at 40 characters
// as the screens' strings cut it).
//   bit 0  NoCellCheck          bit 3  an error already stands before the call
//   bit 1  NoRowCheck           bit 4  no "$" after the text
//   bit 2  translate the text first (TranslateFormula), then evaluate the result
//   bit 5  other cell values for the second evaluation (see below)
//
// Only the error state may report trouble. Anything else stops the run:
// a crash, a read or write outside Cells (the library is built with the
// standard library's bounds checks and the sanitizers), a hang (libFuzzer's
// -timeout), or a broken promise checked below.
//
// The first evaluation reads the text (no compiled form kept before it) and
// keeps the compiled form when it succeeds. Then the same formula is
// evaluated again, from the same start but with other leftovers in the
// globals and perhaps other cell values, once with that compiled form kept
// and once without: both must leave the same state, byte for byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"
#include "tests/course/formula/formula_state.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// Cells with ordinary numbers, zeros and values near the ends of the range,
// so that reads lead to divisions by zero, overflows and arguments out of
// the domain too. The second set has them in other places.
void FillCells(bool second) {
  for (int n = 0; n < CellCount; ++n) {
    Real48 v = Real48::FromInt(second ? 3 - n / 2 : n - 100);
    if (n % (second ? 5 : 7) == 0) v = Real48();
    if (n % 13 == 0) v = Real48::FromDecimal(second ? "-1.5E38" : "1.5E38");
    if (second && n % 11 == 0) v = Real48::FromDecimal("2.5E-38");
    Cells[n].Value = v;
    Cells[n].Rest.fill(static_cast<std::uint8_t>(n));
  }
}

// Leftovers of earlier work in the globals that an evaluation may or may not
// write; `mark` makes them differ from one call to the next.
void SetLeftovers(char mark) {
  Token = std::string(40, mark);
  Token.SetLength(mark % 7);
  TokenKind = static_cast<TokenKinds>(mark % 5);
  FoundFunction = static_cast<std::int16_t>(mark);
  LookupName = std::string(40, static_cast<char>(mark + 1));
  LookupName.SetLength(mark % 11);
  FunctionIndex = static_cast<std::int16_t>(-mark);
}

bool InRange(Real48 x) {
  double d = x.ToDouble();
  Real48 again;
  return std::isfinite(d) && Real48::TryFromDouble(d, again) && again == x;
}

// What the screens' callers promise to see after Evaluate.
void CheckEvaluation(const std::array<CellRecord, CellCount>& before, bool error_stood,
                     std::int16_t code_before, Real48 result) {
  int changed = -1;
  for (int n = 0; n < CellCount; ++n) {
    Require(std::memcmp(Cells[n].Rest.data(), before[n].Rest.data(), 48) == 0);
    if (!(Cells[n].Value == before[n].Value) || Cells[n].Value.Pack() != before[n].Value.Pack()) {
      Require(changed < 0);  // one assignment at most
      changed = n;
    }
  }
  if (error_stood) {
    Require(ErrorFlag && ErrorCode == code_before && changed < 0);
    return;
  }
  if (ErrorFlag) {
    // Codes 1 and 3 belong to the screens.
    Require(ErrorCode == 2 || ErrorCode == 4 || ErrorCode == 5 || ErrorCode == 6 || ErrorCode == 7);
    Require(ErrorText == ErrorMessages[ErrorCode]);
    Require(changed < 0);
  } else {
    Require(InRange(result));
    if (changed >= 0) Require(Cells[changed].Value == result);
  }
  Require(FormulaPos >= 1 && FormulaPos <= Formula.Length() + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t settings = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  FillCells(false);
  NoCellCheck = (settings & 1) != 0;
  NoRowCheck = (settings & 2) != 0;
  const bool translate = (settings & 4) != 0;
  const bool error_stood = (settings & 8) != 0;
  const bool no_terminator = (settings & 16) != 0;
  const bool other_cells = (settings & 32) != 0;

  ShortString<40> source(text);
  if (translate) {
    ShortString<40> target = "junk";
    std::int16_t code_before = ErrorCode;
    TranslateFormula(source, target);
    if (ErrorFlag) {
      Require(ErrorCode == code_before || ErrorCode == 5);
      return 0;
    }
    source = target;
  }

  Formula = source;
  if (!no_terminator) Formula.Append('$');
  FormulaPos = 1;
  ErrorFlag = false;
  std::int16_t code_before = ErrorCode;
  if (error_stood) {
    SetError(4);
    code_before = 4;
  }
  const std::array<CellRecord, CellCount> before = Cells;
  const FormulaState start = SaveState(Real48());
  ClearFormulaCache();
  SetLeftovers('p');
  Real48 result;
  Evaluate(result);
  CheckEvaluation(before, error_stood, code_before, result);

  // The second time a text comes it is compiled, and kept when it succeeds.
  RestoreState(start);
  SetLeftovers('p');
  Real48 second_result;
  Evaluate(second_result);

  // Again, with the compiled form kept (if any) and without.
  RestoreState(start);
  if (other_cells) FillCells(true);
  SetLeftovers('q');
  const FormulaState again = SaveState(Real48::FromInt(77));
  Real48 warm_result = again.result;
  Evaluate(warm_result);
  const FormulaState warm = SaveState(warm_result);
  RestoreState(again);
  ClearFormulaCache();
  Real48 cold_result = again.result;
  Evaluate(cold_result);
  Require(Differences(warm, SaveState(cold_result)).empty());
  return 0;
}
