#include "course/modules/table/formula_numbers.h"

#include <cstdlib>

#include "common/types/cp437_literal.h"
#include "common/types/real48.h"
#include "course/formula/tokenizer.h"

using namespace cp437_literal;

namespace {

constexpr int kMaxPlainExponent = 63;  // the evaluator's own exponent digits
constexpr int kMaxPowerOfTen = 38;     // 1E38 is the largest power of ten a cell holds

bool Digit(std::string_view text, std::size_t i) {
  return i < text.size() && IsDigit(text[i]);
}

// Where a word (a token of the evaluator) that starts at `i` ends: at the
// next delimiter, as the evaluator's tokenizer reads it.
std::size_t WordEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && !IsDelimiter(text[i])) ++i;
  return i;
}

// A number read in the student's way from `begin`: digits, a point or a
// decimal comma between digits, digits, and an exponent with an optional
// sign. The parts are kept for the rewriting.
struct TypedNumber {
  std::size_t end = 0;   // just past the number
  std::string mantissa;  // digits and at most one point
  bool comma = false;    // the decimal separator was a comma
  bool has_exponent = false;
  bool exponent_sign = false;     // the exponent carried a sign
  bool exponent_missing = false;  // E with a sign or nothing, then no digit
  long exponent = 0;
};

TypedNumber ReadNumber(std::string_view text, std::size_t i) {
  TypedNumber n;
  while (Digit(text, i)) n.mantissa.push_back(text[i++]);
  if (i < text.size() && text[i] == '.') {
    n.mantissa.push_back('.');
    ++i;
    while (Digit(text, i)) n.mantissa.push_back(text[i++]);
  } else if (i < text.size() && text[i] == ',' && Digit(text, i + 1)) {
    n.mantissa.push_back('.');
    n.comma = true;
    ++i;
    while (Digit(text, i)) n.mantissa.push_back(text[i++]);
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t k = i + 1;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      negative = text[k] == '-';
      n.exponent_sign = true;
      ++k;
    }
    if (Digit(text, k)) {
      n.has_exponent = true;
      long e = 0;
      while (Digit(text, k)) {
        if (e < 100000) e = e * 10 + (text[k] - '0');
        ++k;
      }
      n.exponent = negative ? -e : e;
      i = k;
    } else if (k >= text.size() || IsDelimiter(text[k]) || n.exponent_sign) {
      // "2E", "2E-" or "2E-X": an exponent without its digits.
      n.exponent_missing = true;
      i = k;
    }
  }
  n.end = i;
  return n;
}

// The number's value, for the range test.
double ValueOf(const TypedNumber& n) {
  std::string text = n.mantissa;
  if (n.has_exponent) text += "e" + std::to_string(n.exponent);
  return std::strtod(text.c_str(), nullptr);
}

// digits × 10^power in the evaluator's form: "15E2", or a division in
// parentheses for a negative power, "(15/1E7)".
std::string PowerForm(std::string digits, long power) {
  std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  if (digits == "0") return "0";
  if (power >= 0) return power == 0 ? digits : digits + "E" + std::to_string(power);
  std::string out = "(" + digits;
  long left = -power;
  while (left > kMaxPowerOfTen) {
    out += "/1E" + std::to_string(kMaxPowerOfTen);
    left -= kMaxPowerOfTen;
  }
  return out + "/1E" + std::to_string(left) + ")";
}

// The number in the evaluator's form.
std::string Rewritten(const TypedNumber& n) {
  if (!n.has_exponent) return n.mantissa;  // the comma has become a point
  if (n.exponent >= 0 && n.exponent <= kMaxPlainExponent)
    return n.mantissa + "E" + std::to_string(n.exponent);
  std::string digits;
  long decimals = 0;
  bool after_point = false;
  for (char c : n.mantissa) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    digits.push_back(c);
    if (after_point) ++decimals;
  }
  return PowerForm(digits, n.exponent - decimals);
}

}  // namespace

bool TranslateNumbers(std::string_view typed, std::string& translated, std::string& message) {
  translated.clear();
  message.clear();
  std::size_t i = 0;
  while (i < typed.size()) {
    const char c = typed[i];
    if (IsDelimiter(c) || IsBlank(c)) {
      translated.push_back(c);
      ++i;
      continue;
    }
    if (!IsDigit(c)) {
      // A cell name, a function, or a word the evaluator refuses itself.
      std::size_t end = WordEnd(typed, i);
      if (end == i) end = i + 1;
      translated.append(typed.substr(i, end - i));
      i = end;
      continue;
    }
    const TypedNumber n = ReadNumber(typed, i);
    const std::size_t word_end = WordEnd(typed, i);
    const std::string shown(typed.substr(i, std::max(n.end, word_end) - i));
    if (n.end < typed.size() && !IsDelimiter(typed[n.end]) && n.end < word_end) {
      // More follows the number in the same word ("3A", "2.5.1"): the
      // evaluator refuses it as it stands.
      translated.append(typed.substr(i, word_end - i));
      i = word_end;
      continue;
    }
    if (n.exponent_missing) {
      message = "Esponente senza cifre in " + shown + ": scrivi 8.98E-5 oppure 8.98*10^-5";
      return false;
    }
    const double value = ValueOf(n);
    Real48 cell;
    if (!Real48::TryFromDouble(value, cell)) {
      message = "Numero troppo grande: " + shown + " (al massimo 1.7E38)";
      return false;
    }
    if (value != 0 && cell.IsZero()) {
      message = "Numero troppo piccolo: " + shown + " (al minimo 2.9E-39)";
      return false;
    }
    const bool as_typed =
        !n.comma && !n.exponent_sign && (!n.has_exponent || n.exponent <= kMaxPlainExponent);
    translated += as_typed ? std::string(typed.substr(i, n.end - i)) : Rewritten(n);
    i = n.end;
  }
  return true;
}
