// Real48: the PC's 6-byte real number.
//
// Its values are exactly those of the 6-byte format: an exponent byte with
// bias 129 (0 means the value 0), a 39-bit fraction with a hidden leading 1,
// and a sign bit. So a value is 0 or +-(1.f) * 2^(e - 129) for e in 1..255:
// magnitudes from 2^-128 (about 2.9e-39) up to just below 2^127 (about
// 1.7e38), about 12 significant decimal digits.
//
// Every such value is exactly a double, so the type keeps one double whose
// value is always a Real48 value. Each arithmetic result is the exact result
// rounded once to the nearest Real48 (ties to the even fraction); results
// whose magnitude lies below 2^-128 become 0.
//
// Results beyond the range: the operators and the plain functions end the
// program with the run time's error (205 floating point overflow, 200
// division by zero, 207 invalid operation), as the PC's run time did; the
// Try... forms return false instead and leave `out` untouched, for callers
// that must handle the case themselves.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <string_view>

class Real48 {
 public:
  constexpr Real48() = default;

  // The nearest Real48 to `d`; beyond the range: run-time error 205 (207
  // for a NaN).
  static Real48 FromDouble(double d);
  static bool TryFromDouble(double d, Real48& out);
  // Exact conversion of a 32-bit integer (always in range; rounded when it
  // has more than 40 significant bits, which no 32-bit integer has).
  static Real48 FromInt(std::int64_t i);
  // The nearest Real48 to a decimal constant such as "0.1", computed exactly
  // from the decimal (not through a double). The text must convert (see
  // ValReal in convert.h); a bad constant is a programming error and ends
  // the program with run-time error 106.
  static Real48 FromDecimal(std::string_view text);

  // The exact value.
  constexpr double ToDouble() const { return v_; }

  // The six bytes as the PC stores them: byte 0 the exponent, bytes 1 to 5
  // the fraction from its lowest byte up, the sign in bit 7 of byte 5.
  std::array<std::uint8_t, 6> Pack() const;
  static Real48 Unpack(const std::array<std::uint8_t, 6>& bytes);

  friend Real48 operator+(Real48 a, Real48 b);
  friend Real48 operator-(Real48 a, Real48 b);
  friend Real48 operator*(Real48 a, Real48 b);
  friend Real48 operator/(Real48 a, Real48 b);
  friend constexpr Real48 operator-(Real48 a) { return Real48(-a.v_, Exact{}); }
  Real48& operator+=(Real48 b) { return *this = *this + b; }
  Real48& operator-=(Real48 b) { return *this = *this - b; }
  Real48& operator*=(Real48 b) { return *this = *this * b; }
  Real48& operator/=(Real48 b) { return *this = *this / b; }

  // Inline (below) for the common case, a result clear of the range's ends
  // and of a tie; the rest goes to the full rounding.
  static bool TryAdd(Real48 a, Real48 b, Real48& out);
  static bool TrySub(Real48 a, Real48 b, Real48& out);
  static bool TryMul(Real48 a, Real48 b, Real48& out);
  // False for a zero divisor too.
  static bool TryDiv(Real48 a, Real48 b, Real48& out);

  friend constexpr bool operator==(Real48 a, Real48 b) { return a.v_ == b.v_; }
  friend constexpr std::partial_ordering operator<=>(Real48 a, Real48 b) { return a.v_ <=> b.v_; }

  constexpr bool IsZero() const { return v_ == 0.0; }

 private:
  struct Exact {};
  constexpr Real48(double exact, Exact) : v_(exact) {}
  friend struct Real48Access;
  // Rounds the double nearest to an exact result to 40 significant bits
  // when that needs nothing more than the double: the 13 bits dropped are
  // not exactly a half (then the side the exact result lies on decides) and
  // the rounded value lies inside the range. False otherwise, `out` untouched.
  static bool QuickRound(double nearest, Real48& out) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(nearest);
    if ((bits & 0x1FFF) == 0x1000) return false;
    // Half a unit of the 40th bit added, then the 13 bits below it cleared:
    // a carry out of the fraction raises the exponent, as it should.
    bits = (bits + 0x1000) & ~std::uint64_t{0x1FFF};
    // Exponents 2^-128 to 2^126 (biased 895 to 1149); zero, infinities and
    // NaNs fall outside too.
    const std::uint64_t biased = (bits >> 52) & 0x7FF;
    if (biased - 895 > 1149 - 895) return false;
    out = Real48(std::bit_cast<double>(bits), Exact{});
    return true;
  }
  // The full rounding, every case.
  static bool AddRounded(Real48 a, Real48 b, Real48& out);
  static bool MulRounded(Real48 a, Real48 b, Real48& out);
  static bool DivRounded(Real48 a, Real48 b, Real48& out);
  double v_ = 0.0;
};

inline bool Real48::TryAdd(Real48 a, Real48 b, Real48& out) {
  return QuickRound(a.v_ + b.v_, out) || AddRounded(a, b, out);
}
inline bool Real48::TrySub(Real48 a, Real48 b, Real48& out) {
  return TryAdd(a, -b, out);
}
inline bool Real48::TryMul(Real48 a, Real48 b, Real48& out) {
  return QuickRound(a.v_ * b.v_, out) || MulRounded(a, b, out);
}
inline bool Real48::TryDiv(Real48 a, Real48 b, Real48& out) {
  if (b.v_ == 0.0) return false;
  return QuickRound(a.v_ / b.v_, out) || DivRounded(a, b, out);
}

// The integer part (fraction dropped, towards zero). Beyond the range of a
// 64-bit integer: run-time error 207 (TryTrunc: false).
std::int64_t Trunc(Real48 x);
bool TryTrunc(Real48 x, std::int64_t& out);
Real48 Abs(Real48 x);
Real48 Frac(Real48 x);

// The functions of the run time, each result rounded to the nearest Real48.
// Ln of a value not above 0 and Sqrt of a negative value: run-time error 207;
// Exp beyond the range: 205. The Try forms return false instead.
Real48 Sin(Real48 x);
Real48 Cos(Real48 x);
Real48 ArcTan(Real48 x);
Real48 Exp(Real48 x);
Real48 Ln(Real48 x);
Real48 Sqrt(Real48 x);
bool TryExp(Real48 x, Real48& out);
bool TryLn(Real48 x, Real48& out);
bool TrySqrt(Real48 x, Real48& out);

// Largest and smallest magnitudes.
Real48 Real48Max();
Real48 Real48MinPositive();
