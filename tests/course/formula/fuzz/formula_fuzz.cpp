// libFuzzer target for the formula evaluator.
//
// Input: one byte of settings, then the formula text (cut at 40 characters
// as the screens' strings cut it).
//   bit 0  NoCellCheck          bit 3  an error already stands before the call
//   bit 1  NoRowCheck           bit 4  no "$" after the text
//   bit 2  translate the text first (TranslateFormula), then evaluate the result
//
// Only the error state may report trouble. Anything else stops the run:
// a crash, a read or write outside Cells (the library is built with the
// standard library's bounds checks and the sanitizers), a hang (libFuzzer's
// -timeout), or a broken promise checked below.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// Cells with ordinary numbers, zeros and values near the top of the range,
// so that reads lead to divisions by zero and overflows too.
void FillCells() {
  for (int n = 0; n < CellCount; ++n) {
    Real48 v = Real48::FromInt(n - 100);
    if (n % 7 == 0) v = Real48();
    if (n % 13 == 0) v = Real48::FromDecimal("1.5E38");
    Cells[n].Value = v;
    Cells[n].Rest.fill(static_cast<std::uint8_t>(n));
  }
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

  FillCells();
  NoCellCheck = (settings & 1) != 0;
  NoRowCheck = (settings & 2) != 0;
  const bool translate = (settings & 4) != 0;
  const bool error_stood = (settings & 8) != 0;
  const bool no_terminator = (settings & 16) != 0;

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
  Real48 result;
  Evaluate(result);
  CheckEvaluation(before, error_stood, code_before, result);
  return 0;
}
