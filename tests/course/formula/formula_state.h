// A snapshot of everything an evaluation reads or may leave behind, for
// comparing two evaluations byte for byte (the bytes of the strings past
// their lengths included).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/types/real48.h"
#include "course/formula/cells.h"
#include "course/formula/evaluator.h"
#include "course/formula/tokenizer.h"

// The fields must stand in the order of the list in SaveState, which fills them by position. A new
// field also needs a line in RestoreState and in Differences, or a change in it goes unnoticed.
struct FormulaState {
  std::array<CellRecord, CellCount> cells;
  bool no_cell_check;
  bool no_row_check;
  bool error_flag;
  std::int16_t error_code;
  ShortString<40> error_text;
  ShortString<40> formula;
  std::int16_t formula_pos;
  ShortString<40> token;
  TokenKinds token_kind;
  std::int16_t found_function;
  ShortString<40> lookup_name;
  std::int16_t function_index;
  // Not a global: the caller passes it to SaveState, and RestoreState does not hand it back.
  Real48 result;
};

inline FormulaState SaveState(Real48 result) {
  // Error text, formula, token and lookup name share one type, so two of them swapped here would
  // still compile.
  return {Cells,      NoCellCheck, NoRowCheck, ErrorFlag,     ErrorCode,  ErrorText,     Formula,
          FormulaPos, Token,       TokenKind,  FoundFunction, LookupName, FunctionIndex, result};
}

// Puts back the globals only. A compiled form kept by the evaluator is not touched, so a caller
// that wants a cold start also calls ClearFormulaCache.
inline void RestoreState(const FormulaState& s) {
  Cells = s.cells;
  NoCellCheck = s.no_cell_check;
  NoRowCheck = s.no_row_check;
  ErrorFlag = s.error_flag;
  ErrorCode = s.error_code;
  ErrorText = s.error_text;
  Formula = s.formula;
  FormulaPos = s.formula_pos;
  Token = s.token;
  TokenKind = s.token_kind;
  FoundFunction = s.found_function;
  LookupName = s.lookup_name;
  FunctionIndex = s.function_index;
}

// Compares the whole object, so two strings that read alike still differ when an earlier, longer
// value left other bytes past the length.
inline bool SameBytes(const ShortString<40>& a, const ShortString<40>& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
// Comparing bit patterns instead of values tells a negative zero from a positive one.
inline bool SameBits(Real48 a, Real48 b) {
  return std::bit_cast<std::uint64_t>(a.ToDouble()) == std::bit_cast<std::uint64_t>(b.ToDouble());
}

// The names of the parts in which two states differ; empty when alike.
inline std::string Differences(const FormulaState& a, const FormulaState& b) {
  // Each name brings its own leading space, so the list needs no separator logic.
  std::string d;
  for (int n = 0; n < CellCount; ++n) {
    if (!SameBits(a.cells[n].Value, b.cells[n].Value) || a.cells[n].Rest != b.cells[n].Rest) {
      d += " Cells[" + std::to_string(n) + "]";
    }
  }
  // Both switches are reported under one name.
  if (a.no_cell_check != b.no_cell_check || a.no_row_check != b.no_row_check) d += " switches";
  if (a.error_flag != b.error_flag) d += " ErrorFlag";
  if (a.error_code != b.error_code) d += " ErrorCode";
  if (!SameBytes(a.error_text, b.error_text)) d += " ErrorText";
  if (!SameBytes(a.formula, b.formula)) d += " Formula";
  if (a.formula_pos != b.formula_pos) d += " FormulaPos";
  if (!SameBytes(a.token, b.token)) d += " Token";
  if (a.token_kind != b.token_kind) d += " TokenKind";
  if (a.found_function != b.found_function) d += " FoundFunction";
  if (!SameBytes(a.lookup_name, b.lookup_name)) d += " LookupName";
  if (a.function_index != b.function_index) d += " FunctionIndex";
  if (!SameBits(a.result, b.result)) d += " Result";
  return d;
}
