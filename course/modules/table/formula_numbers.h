// Numbers as students write them, turned into the evaluator's own form
// before a formula reaches it (the table's cells and the graph's
// functions).
//
// The evaluator reads a number as digits, a point and an exponent without
// a sign ("2.5", "2.5E3"); a student writes "2,5", "8.98E-5", "1,5e-6",
// "2E+3". In front of the evaluator:
//   - a decimal comma between the digits of a number becomes a point;
//   - an exponent with a sign, or a number with a decimal comma and an
//     exponent, becomes the evaluator's form: "2E+3" is "2E3", and a
//     negative exponent a division in parentheses, "8.98E-5" is
//     "(898/1E7)", so that "X^8.98E-5" and "2/8.98E-5" keep their meaning;
//   - a number beyond the range of the cells, or an exponent with no
//     digits, is refused with a message that says why.
// Everything else (cell names such as E5 or A1, functions, operators,
// numbers already in the evaluator's form, text the evaluator refuses) is
// passed unchanged, so the evaluator gives the same results, messages and
// error positions for what it takes as it stands.
#pragma once

#include <string>
#include <string_view>

// The formula `typed` (code page 437) in the evaluator's form in
// `translated`; false with the reason in `message` (code page 437) when a
// number cannot be taken.
bool TranslateNumbers(std::string_view typed, std::string& translated, std::string& message);
