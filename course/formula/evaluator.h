// The formula parser and evaluator: turns the tokens of `Formula` into a
// number, and rewrites formulas in the variable X over the cell X1.
//
// Grammar, from the loosest binding to the tightest:
//   Statement    identifier "=" Expression | Expression
//   Expression   Term { ("+" | "-") Term }              left to right
//   Term         PowerTerm { ("*" | "/") PowerTerm }    left to right
//   PowerTerm    SignedFactor [ "^" PowerTerm ]         right to left
//   SignedFactor [ "+" | "-" ] Factor                   the sign binds tighter than "^"
//   Factor       "(" Expression ")" | function Factor | Operand
//   Operand      number | cell reference
// All arithmetic is in Real48. Errors go to the error state of cells.h; once
// one is raised nothing more is computed or assigned.
#pragma once

#include <cstdint>

#include "common/types/real48.h"
#include "common/types/short_string.h"

// Index in FunctionNames of the function call that began last; after
// TranslateFormula, of the last function name met in the formula.
extern std::int16_t FunctionIndex;

// Computes the formula in Formula (set up by the caller: text and "$",
// FormulaPos 1, ErrorFlag false, the check switches as needed). Without an
// error Result holds its value, and for an assignment the target cell holds
// it too. With an error no cell has been assigned and Result means nothing.
// A formula evaluated before without an error, from the same text and with
// the same switches, runs from its compiled form (compiled.h) over the
// current values of the cells.
void Evaluate(Real48& Result);

// Forgets the compiled forms that Evaluate keeps of the formulas it has
// evaluated, so that the next Evaluate of each formula reads its text again.
// Only the speed differs: Evaluate gives the same results either way.
void ClearFormulaCache();

// Whether Evaluate keeps compiled forms and runs them (true, as it starts).
// Switched off, every Evaluate reads its text and writes nothing down, as a
// measure of what the keeping costs; the results are the same either way.
void KeepFormulas(bool Keep);

// Copies Source into Target without blanks, function names in capitals and
// each X or x followed by "1", stopping (with ErrorFlag true) at the first
// identifier other than X or x or at a character that begins no token.
void TranslateFormula(ShortString<40> Source, ShortString<40>& Target);

// Left becomes Left Op Right for Op one of + - * / ^.
void ApplyOperator(char Op, Real48& Left, Real48 Right);

// Base raised to the integer part of Exponent, by repeated multiplication;
// a negative Exponent gives the reciprocal.
Real48 Power(Real48 Base, Real48 Exponent);
