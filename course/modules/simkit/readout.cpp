// Parsing and formatting of the simulations' numbers. The digits come from
// one rounding to the wanted significant digits; the exponent is taken
// after that rounding, so 999.96 at four digits becomes "1.000 k", never
// "1000 ".
#include "course/modules/simkit/readout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMiddleDot = static_cast<char>(250);  // CP437 "·"
constexpr char kMicro = static_cast<char>(230);      // CP437 "µ"

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value's digits: `digits` significant ones, and the decimal exponent
// of the first (value = mantissa · 10^exponent, 1 <= |mantissa| < 10).
void Round(double value, int digits, double& mantissa, int& exponent) {
  if (value == 0) {
    mantissa = 0;
    exponent = 0;
    return;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  char* e = std::strchr(buf, 'e');
  exponent = std::atoi(e + 1);
  *e = 0;
  mantissa = std::strtod(buf, nullptr);
}

// `mantissa`·10^shift written with `decimals` decimals, as plain digits.
std::string Fixed(double value, int decimals, bool trim) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, value);
  std::string s(buf);
  if (trim && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Sign(double value, const ReadoutStyle& style) {
  if (value < 0) return "-";
  if (style.plus_sign && value > 0) return "+";
  return "";
}

// |value| rounded, written as plain digits at exponent `exponent`.
std::string Plain(double mantissa, int exponent, const ReadoutStyle& style) {
  return Fixed(std::fabs(mantissa) * std::pow(10.0, exponent), style.digits - 1 - exponent,
               style.trim_zeros);
}

std::string Power(double mantissa, int exponent, const ReadoutStyle& style) {
  std::string s = Fixed(std::fabs(mantissa), style.digits - 1, style.trim_zeros);
  if (exponent != 0) {
    s += kMiddleDot;
    s += "10^" + std::to_string(exponent);
  }
  return s;
}

}  // namespace

bool ParseNumber(std::string_view text, double& value) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  std::string s;
  std::size_t i = a;
  if (i < b && (text[i] == '+' || text[i] == '-')) s += text[i++];
  int mantissa_digits = 0;
  bool point = false;
  for (; i < b; ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      s += c;
      ++mantissa_digits;
    } else if ((c == '.' || c == ',') && !point) {
      s += '.';
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < b && (text[i] == 'e' || text[i] == 'E')) {
    s += 'e';
    ++i;
    if (i < b && (text[i] == '+' || text[i] == '-')) s += text[i++];
    int exponent_digits = 0;
    for (; i < b && IsDigit(text[i]); ++i) {
      s += text[i];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  if (i != b) return false;
  double parsed = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::string FormatQuantity(double value, std::string_view unit, ReadoutStyle style) {
  if (style.digits < 1) style.digits = 1;
  if (style.digits > 8) style.digits = 8;
  std::string tail = unit.empty() ? std::string() : " " + std::string(unit);
  if (!std::isfinite(value)) return "---" + tail;
  double mantissa;
  int exponent;
  Round(value, style.digits, mantissa, exponent);
  std::string sign = Sign(mantissa, style);
  switch (style.form) {
    case ReadoutForm::kPrefix: {
      // Engineering groups of three, from pico to giga; outside them, and
      // without a unit to carry the prefix, the power of ten.
      static constexpr const char* kPrefixes[] = {"p", "n", "", "m", "", "k", "M", "G"};
      int group = exponent >= 0 ? exponent / 3 : -((-exponent + 2) / 3);
      if (mantissa == 0) group = 0;
      if (group < -4 || group > 3 || (unit.empty() && group != 0))
        return sign + Power(mantissa, exponent, style) + tail;
      std::string prefix = group == -2 ? std::string(1, kMicro) : kPrefixes[group + 4];
      std::string digits = Plain(mantissa, exponent - 3 * group, style);
      return sign + digits + (unit.empty() ? "" : " " + prefix + std::string(unit));
    }
    case ReadoutForm::kPower:
      if (mantissa != 0 && (exponent < -3 || exponent >= 5))
        return sign + Power(mantissa, exponent, style) + tail;
      return sign + Plain(mantissa, exponent, style) + tail;
    case ReadoutForm::kPlain:
      if (mantissa != 0 && (exponent < -3 || exponent >= 6))
        return sign + Power(mantissa, exponent, style) + tail;
      return sign + Plain(mantissa, exponent, style) + tail;
  }
  return tail;
}

std::string FormatReadout(std::string_view symbol, double value, std::string_view unit,
                          ReadoutStyle style) {
  return std::string(symbol) + " = " + FormatQuantity(value, unit, style);
}
